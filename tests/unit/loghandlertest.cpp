#include "util/loghandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class LogHandlerTest : public QObject
{
    Q_OBJECT
private slots:
    void onlyDebugMessagesAreAppended()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            QFile existing("Log.txt");
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("Debug: earlier run\n");
        }
        InstallLogHandler();
        qDebug("first %d", 1);
        qWarning("a warning");
        qCritical("a critical");
        qInfo("an info");
        qDebug() << "second";
        qInstallMessageHandler(nullptr);
        QDir::setCurrent(previous);

        QFile log(dir.filePath("Log.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("Debug: earlier run\nDebug: first 1\nDebug: second\n"));
    }

    void unwritableFolderLosesTheMessageQuietly()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir().mkdir(dir.filePath("Log.txt"))); // a folder where the file would go
        QVERIFY(QDir::setCurrent(dir.path()));
        InstallLogHandler();
        qDebug("nowhere to go");
        qInstallMessageHandler(nullptr);
        QDir::setCurrent(previous);
        QVERIFY(QFileInfo(dir.filePath("Log.txt")).isDir());
    }
};

QTEST_GUILESS_MAIN(LogHandlerTest)
#include "loghandlertest.moc"
