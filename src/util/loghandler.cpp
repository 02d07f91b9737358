#include "util/loghandler.h"

#include "util/formatting.h"

#include <QFile>

#include <atomic>

namespace {

const char kLimitNote[] = "Debug: Log limit reached; further messages are dropped until the next playback\n";

// Bytes written (or promised to a writer) since the last restart. Messages
// may come from any thread: each writer reserves its bytes before writing.
std::atomic<qint64> g_used{0};
std::atomic<bool> g_noted{false};

bool Append(const QByteArray &bytes)
{
    // Opened per message so that a line is on disk before the next one is
    // even made, whatever happens to the process afterwards.
    QFile file(QStringLiteral("Log.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace

void MessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        return;
    const QByteArray line = WideToAnsi(QStringLiteral("Debug: %1").arg(message)) + '\n';
    // Room for the note is kept back, so the note always fits.
    constexpr qint64 room = LogAllowanceBytes - qint64(sizeof kLimitNote - 1);
    if (g_used.fetch_add(line.size()) + line.size() <= room) {
        Append(line);
        return;
    }
    if (!g_noted.exchange(true))
        Append(QByteArray(kLimitNote));
}

void InstallLogHandler()
{
    qInstallMessageHandler(MessageHandler);
}

void RestartLogAllowance()
{
    g_used = 0;
    g_noted = false;
}
