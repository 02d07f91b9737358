#include "engine/engineoutput.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace engine {

namespace {

QByteArray WithoutLineEnd(const QByteArray &line)
{
    QByteArray text = line;
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text;
}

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

} // namespace

double ParseLengthAnswer(const QByteArray &line)
{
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
    return line.mid(start, qMin(end - start, maxName));
}

EngineLine ClassifyEngineLine(const QByteArray &line)
{
    EngineLine result;
    result.text = WithoutLineEnd(line);
    const QByteArray &t = result.text;

    if (t.startsWith("ANS_TIME_POSITION")) {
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
    } else if (t.contains(", -aid ")) {
        result.kind = EngineLineKind::AudioStream;
    } else if (t.contains(", -sid ")) {
        result.kind = EngineLineKind::SubtitleStream;
    } else if (t.contains("VIDEO: ")) {
        result.kind = EngineLineKind::VideoStarted;
    }
    return result;
}

} // namespace engine
