/*
 * Reads the lines the engine prints and sorts each into one kind, pulling out the stream index and
 * id, the length or the screenshot file name where the line carries them. ClassifyEngineLine
 * strips the line end first and hands the bare text to the narrower parsers, which match fixed
 * texts and read numbers byte by byte.
 */
#include "engine/engineoutput.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace engine {

namespace {

QByteArray WithoutLineEnd(const QByteArray &line)
{
    QByteArray text = line;
    // Every trailing "\n" and "\r" is removed, however many there are and in whatever order.
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text;
}

// Clamps to the int range before converting: 5400.9 becomes 5400, -0.5 becomes 0 and 1e12 becomes
// the int maximum.
int TruncatedToInt(double value)
{
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    if (value <= lo)
        return std::numeric_limits<int>::min();
    if (value >= hi)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value); // truncates toward zero
}

// 1 to 9 decimal digits at `at`, which moves past them; -1 for anything else.
int ReadNumber(QByteArrayView t, qsizetype &at)
{
    const qsizetype start = at;
    qint64 value = 0;
    // The loop lets a tenth digit be read so that too long a number is rejected rather than cut:
    // "1234567890" reads ten digits and gives -1. The qint64 holds ten digits without overflow.
    while (at < t.size() && at - start <= 9 && t[at] >= '0' && t[at] <= '9')
        value = value * 10 + (t[at++] - '0');
    const qsizetype digits = at - start;
    return digits >= 1 && digits <= 9 ? int(value) : -1;
}

bool Skip(QByteArrayView t, qsizetype &at, QByteArrayView literal)
{
    if (!t.sliced(at).startsWith(literal))
        return false;
    at += literal.size();
    return true;
}

bool IsCodecNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '+' || c == '-';
}

} // namespace

// Accepts only "[lavf] stream <n>: audio (<codec>), -aid <id>" or the subtitle form with -sid,
// optionally followed by ", " and anything. Example: "[lavf] stream 2: subtitle (pgssub), -sid 0"
// gives audio false, index 2, id 0. A null form only tests the line.
bool ParseStreamLine(QByteArrayView t, StreamLineForm *form)
{
    qsizetype at = 0;
    if (!Skip(t, at, "[lavf] stream "))
        return false;
    const int index = ReadNumber(t, at);
    if (index < 0 || !Skip(t, at, ": "))
        return false;
    bool audio = false;
    if (Skip(t, at, "audio ("))
        audio = true;
    else if (!Skip(t, at, "subtitle ("))
        return false;
    const qsizetype codec = at;
    // A codec name is 1 to 64 allowed bytes; the loop reads up to 65, so a longer one fails.
    while (at < t.size() && at - codec <= 64 && IsCodecNameByte(t[at]))
        ++at;
    if (at == codec || at - codec > 64)
        return false;
    if (!Skip(t, at, audio ? QByteArrayView("), -aid ") : QByteArrayView("), -sid ")))
        return false;
    const int id = ReadNumber(t, at);
    if (id < 0 || (at != t.size() && !Skip(t, at, ", ")))
        return false;
    if (form)
        *form = StreamLineForm{audio, index, id};
    return true;
}

double ParseLengthAnswer(const QByteArray &line)
{
    // Skips the 11 bytes of "ANS_LENGTH=": "ANS_LENGTH=5400.25" gives 5400.25, and anything
    // unreadable gives 0.
    QByteArray number = line.mid(11);
    number.replace('\n', QByteArray()).replace('\r', QByteArray());
    bool ok = false;
    // QByteArray::toDouble reads the C locale's form whatever the user's
    // locale; it also accepts "inf" and "nan", which are no length.
    const double value = number.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QByteArray ScreenshotNameBytes(const QByteArray &line)
{
    constexpr qsizetype start = 16; // strlen("*** screenshot '")
    constexpr qsizetype maxName = 511;
    if (line.size() <= start)
        return QByteArray();
    qsizetype end = line.indexOf('\'', start);
    if (end < 0)
        end = line.size();
    // The name runs from after the opening quote to the closing one, or to the line end when there
    // is none, capped at 511 bytes.
    return line.mid(start, qMin(end - start, maxName));
}

EngineLine ClassifyEngineLine(const QByteArray &line)
{
    EngineLine result;
    result.text = WithoutLineEnd(line);
    const QByteArray &t = result.text;

    StreamLineForm stream;
    // Stream lines are tried first and the tests run in this order, so a line that fits several
    // takes the first; a line fitting none keeps EngineLine's default kind.
    if (ParseStreamLine(t, &stream)) {
        result.kind = stream.audio ? EngineLineKind::AudioStream : EngineLineKind::SubtitleStream;
        result.streamIndex = stream.index;
        result.streamId = stream.id;
    } else if (t.startsWith("ANS_TIME_POSITION")) {
        result.kind = EngineLineKind::TimePosition;
    } else if (t.startsWith("ANS_LENGTH")) {
        result.kind = EngineLineKind::Length;
        result.length = ParseLengthAnswer(t);
        result.lengthSeconds = TruncatedToInt(result.length);
    } else if (t.startsWith("ANS_PERCENT_POSITION")) {
        result.kind = EngineLineKind::PercentPosition;
    } else if (t.contains("Playing ")) {
        result.kind = EngineLineKind::Playing;
    } else if (t.contains("(End of file)") || t.contains("(Quit)")) {
        result.kind = EngineLineKind::End;
    } else if (t.contains("*** screenshot ")) {
        result.kind = EngineLineKind::Screenshot;
        result.screenshotFile = QFile::decodeName(ScreenshotNameBytes(t));
    } else if (t.contains("VIDEO: ")) {
        result.kind = EngineLineKind::VideoStarted;
    }
    return result;
}

} // namespace engine
