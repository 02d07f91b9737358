#pragma once
// What one line of the engine's standard output means. The tests run in a
// fixed order and only the first match counts, so a line that satisfies
// several (a title holding "Playing " and ", -aid ") has one meaning only.
// A stream line is recognised by its whole form, first: the engine appends
// the stream's title to it, and no title may turn it into something else.
// The engine prints media tags, stream titles and file names unescaped:
// any of these lines may be forged by the content being played, and the
// fields below are only as trustworthy as that.

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>

namespace engine {

enum class EngineLineKind {
    Other,            // matches no test; the program ignores it
    TimePosition,     // starts with "ANS_TIME_POSITION"; only its arrival counts
    Length,           // starts with "ANS_LENGTH"; see EngineLine::length
    PercentPosition,  // starts with "ANS_PERCENT_POSITION"; ignored
    Playing,          // contains "Playing ": a new item opened
    End,              // contains "(End of file)" or "(Quit)"; since tags can
                      // forge it, only the engine process's end is the end
    Screenshot,       // contains "*** screenshot ": see EngineLine::screenshotFile
    AudioStream,      // "[lavf] stream N: audio (codec), -aid I": see ParseStreamLine
    SubtitleStream,   // "[lavf] stream N: subtitle (codec), -sid I"
    VideoStarted,     // contains "VIDEO: ": video output has begun
};

struct EngineLine {
    EngineLineKind kind = EngineLineKind::Other;
    // The line as received, without its line feed.
    QByteArray text;
    // Length only: seconds, always finite; 0 when the answer is no number.
    double length = 0;
    // Length only: `length` truncated toward zero, held inside int's range.
    int lengthSeconds = 0;
    // Screenshot only: the name the line announces, decoded the way Qt
    // encodes file names for the engine's arguments (QFile::decodeName).
    // Unchecked: pass it through IsEngineSnapshotName before touching it.
    QString screenshotFile;
    // Stream lines only: the container's stream number N and the engine's
    // number I of the stream among those of its kind.
    int streamIndex = -1;
    int streamId = -1;
};

// The exact form in which MPlayer announces an audio or subtitle stream:
//   "[lavf] stream <N>: audio (<codec>), -aid <I>"
//   "[lavf] stream <N>: subtitle (<codec>), -sid <I>"
// at the start of the line, N and I of 1 to 9 decimal digits, the codec
// name of 1 to 64 letters, digits or "_.+-", then the end of the line or
// ", " and whatever the engine adds (language, title). Anything else, such
// as a bare ", -aid " inside a tag, is no stream line. The form is settled
// within the first 117 bytes, far below LineSplitter's cap, so the kept head
// of an overlong line reads as the whole line would.
struct StreamLineForm {
    bool audio = false;
    int index = -1;
    int id = -1;
};
bool ParseStreamLine(QByteArrayView line, StreamLineForm *form);

EngineLine ClassifyEngineLine(const QByteArray &line);

// The number after "ANS_LENGTH=" (the first 11 characters are skipped, line
// feeds and carriage returns removed), read in the C locale. Anything that
// is not a finite number gives 0.
double ParseLengthAnswer(const QByteArray &line);

// The bytes from the 17th character of the line (just past
// "*** screenshot '") up to the next single quote, or to the end of the
// line when none follows; at most 511 bytes.
QByteArray ScreenshotNameBytes(const QByteArray &line);

} // namespace engine

Q_DECLARE_METATYPE(engine::EngineLine)
