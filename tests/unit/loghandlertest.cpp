/*
 * Tests the message handler set up by InstallLogHandler, which appends to Log.txt in the current
 * directory. Each test moves the current directory into a QTemporaryDir and installs the handler.
 * It then sends messages, removes the handler with qInstallMessageHandler(nullptr) and moves back
 * to the previous directory before reading the file. RestartLogAllowance begins a new allowance of
 * LogAllowanceBytes for one playback.
 */
#include "util/loghandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
            // Earlier content is left in the file, so the check below also proves the handler
            // appends instead of truncating.
            QFile existing("Log.txt");
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("Debug: earlier run\n");
        }
        InstallLogHandler();
        qDebug("first %d", 1);
        // Warning, critical and info messages are all expected to leave no trace in the file.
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

    // One playback may add at most LogAllowanceBytes, the last line saying
    // that the rest was dropped; the next playback may write again.
    void allowanceBoundsWhatIsAdded()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            QFile existing("Log.txt");
            QVERIFY(existing.open(QIODevice::WriteOnly));
            // 3000 bytes plus a newline, so the later size minus 3001 is exactly what the handler
            // added.
            existing.write(QByteArray(3000, 'e') + '\n');
        }
        InstallLogHandler();
        RestartLogAllowance();
        // 92 characters plus the 7 of "Debug: " and the newline make 100 bytes, so 20000 lines
        // offer 2000000 bytes in all.
        const QString message(92, QLatin1Char('m')); // 100 bytes with "Debug: " and '\n'
        for (int i = 0; i < 20000; ++i)
            qDebug("%s", qPrintable(message));
        // The size is read before the second restart, so it holds only what the flood added.
        const qint64 afterFlood = QFileInfo("Log.txt").size();
        RestartLogAllowance();
        qDebug("next playback");
        qInstallMessageHandler(nullptr);
        QDir::setCurrent(previous);

        QFile log(dir.filePath("Log.txt"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray all = log.readAll();
        const qint64 added = afterFlood - 3001;
        // The lower bound leaves 200 bytes of room below the allowance for the last line that did
        // not fit and for the notice line.
        QVERIFY2(added <= LogAllowanceBytes && added > LogAllowanceBytes - 200, qPrintable(QString::number(added)));
        QVERIFY(all.startsWith(QByteArray(3000, 'e') + '\n'));
        // The notice is written once, however many messages are dropped after it.
        QCOMPARE(all.count("Log limit reached"), 1);
        QVERIFY(all.endsWith("Debug: Log limit reached; further messages are dropped until the next playback\n"
                             "Debug: next playback\n"));
    }

    void unwritableFolderLosesTheMessageQuietly()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // A folder named Log.txt means the file cannot be opened. The test passes if nothing
        // crashes and the folder is still there.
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
