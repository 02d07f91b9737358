#include "util/loghandler.h"

#include "util/formatting.h"

#include <QFile>

void MessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        return;
    // Opened per message so that a line is on disk before the next one is
    // even made, whatever happens to the process afterwards.
    QFile file(QStringLiteral("Log.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(WideToAnsi(QStringLiteral("Debug: %1").arg(message)) + '\n');
}

void InstallLogHandler()
{
    qInstallMessageHandler(MessageHandler);
}
