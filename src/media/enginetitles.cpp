#include "media/enginetitles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

namespace media {

namespace {

// A playlist file name carries five digits; a longer number names no file.
const int kMaxDigits = 5;

// The list of a disc of 10 000 playlists is about 60 KB; a child that
// prints far more is not answering the question.
const qsizetype kMaxOutputBytes = 1024 * 1024;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<QList<int>> ParseEngineTitleOrder(QByteArrayView output)
{
    QList<int> order;
    qsizetype at = 0;
    const qsizetype size = output.size();
    while (at < size) {
        int value = 0;
        int digits = 0;
        while (at < size && isDigit(output[at])) {
            if (++digits > kMaxDigits)
                return std::nullopt;
            value = value * 10 + (output[at] - '0');
            ++at;
        }
        // Every line is digits and nothing else, and every line but the last
        // ends in a line feed; the last may end there too.
        if (digits == 0)
            return std::nullopt;
        if (at < size) {
            if (output[at] != '\n')
                return std::nullopt;
            ++at;
        }
        order.append(value);
    }
    return order;
}

std::optional<QList<int>> QueryEngineTitleOrder(const QString &program, const QString &discFolder,
                                                int timeoutMs)
{
    QProcess child;
    child.setProgram(program);
    child.setArguments({discFolder});
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QIODevice::ReadOnly);
    if (!child.waitForStarted(timeoutMs))
        return std::nullopt;

    // Read as it comes, so that the time limit covers the whole run and a
    // flooding child is stopped before it eats our memory.
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray output;
    bool finished = false;
    for (;;) {
        if (child.state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
        if (deadline.hasExpired())
            break;
        child.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 100)));
        output += child.readAllStandardOutput();
        if (output.size() > kMaxOutputBytes)
            break;
    }
    if (!finished) {
        child.kill();
        child.waitForFinished(-1);
        return std::nullopt;
    }
    output += child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    std::optional<QList<int>> order = ParseEngineTitleOrder(output);
    if (!order || order->isEmpty())
        return std::nullopt;
    return order;
}

QString EngineTitlesProgram()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/velmora-bdtitles");
}

std::optional<int> EngineTitleNumber(const QList<int> &order, const QString &playlistPath)
{
    const QString name = QFileInfo(playlistPath).fileName();
    static const QLatin1String suffix(".mpls");
    if (name.size() != kMaxDigits + suffix.size() || !name.endsWith(suffix, Qt::CaseInsensitive))
        return std::nullopt;
    int number = 0;
    for (int i = 0; i < kMaxDigits; ++i) {
        const QChar c = name.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        number = number * 10 + (c.unicode() - '0');
    }
    const qsizetype at = order.indexOf(number);
    if (at < 0)
        return std::nullopt;
    return int(at + 1);
}

std::optional<int> EngineTitleNumber(const QList<int> &order, const QString &playlistPath,
                                     const QStringList &copies)
{
    if (const std::optional<int> own = EngineTitleNumber(order, playlistPath))
        return own;
    for (const QString &copy : copies) {
        if (const std::optional<int> number = EngineTitleNumber(order, copy))
            return number;
    }
    return std::nullopt;
}

} // namespace media
