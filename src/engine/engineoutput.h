#pragma once
// What one line of the engine's standard output means. The tests run in a
// fixed order and only the first match counts, so a line that satisfies
// several (a title holding "Playing " and ", -aid ") has one meaning only.
// The engine prints media tags, stream titles and file names unescaped:
// any of these lines may be forged by the content being played, and the
// fields below are only as trustworthy as that.

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace engine {

enum class EngineLineKind {
    Other,            // matches no test; the program ignores it
    TimePosition,     // starts with "ANS_TIME_POSITION"; only its arrival counts
    Length,           // starts with "ANS_LENGTH"; see EngineLine::length
    PercentPosition,  // starts with "ANS_PERCENT_POSITION"; ignored
    Playing,          // contains "Playing ": a new item opened
    End,              // contains "(End of file)" or "(Quit)": playback ended
    Screenshot,       // contains "*** screenshot ": see EngineLine::screenshotFile
    AudioStream,      // contains ", -aid ": one audio stream announced
    SubtitleStream,   // contains ", -sid ": one subtitle stream announced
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
};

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
