// Asking the engine's title list without blocking: the answer arrives by
// itself, a hanging or failing child gives none within the time limit.

#include "media/enginetitlequery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each case writes a shell script as the child and builds a query on it; the whole answer, a list
// of numbers or no value, is compared against the expected one.
class EngineTitleQueryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes a shell script that only the owner may execute. When the file cannot be created it
    // returns an empty path, which the query then meets as a missing program.
    QString script(const char *name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void answersWithoutBeingWaitedFor()
    {
        // The 10000 ms limit is twice the spy's 5000 ms wait, so finished must come from the child
        // exiting and not from the limit running out.
        media::EngineTitleQuery query(script("list", "echo 3; echo 1"), "/disc", 10000);
        QSignalSpy done(&query, &media::EngineTitleQuery::finished);
        QVERIFY(done.wait(5000));
        QVERIFY(query.IsFinished());
        QCOMPARE(query.Result(), std::optional<QList<int>>(QList<int>{3, 1}));
    }

    void theFolderIsOneArgument()
    {
        // The script counts the bytes of its first argument. "/a b;c" plus a line feed is seven
        // bytes, so the blank, semicolon and line feed must reach it unsplit.
        media::EngineTitleQuery query(script("echo", "printf '%s' \"$1\" | wc -c"), "/a b;c\n", 10000);
        QCOMPARE(query.Result(), std::optional<QList<int>>(QList<int>{7}));
    }

    void failuresGiveNoOrder_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("hangs") << QByteArray("echo 1; exec sleep 60");
        QTest::newRow("crashes") << QByteArray("echo 1; kill -SEGV $$");
        QTest::newRow("fails") << QByteArray("echo 1; exit 1");
        // A line that is not a bare number spoils the answer even though the exit is clean.
        QTest::newRow("garbage") << QByteArray("echo 'title 1'");
    }

    void failuresGiveNoOrder()
    {
        QFETCH(QByteArray, body);
        QElapsedTimer clock;
        clock.start();
        media::EngineTitleQuery query(script("bad", body), "/disc", 1500);
        QCOMPARE(query.Result(), std::optional<QList<int>>());
        // With a 1500 ms limit, the 60 s sleep in the "hangs" row must be cut short well inside
        // 5000 ms.
        QVERIFY(clock.elapsed() < 5000);
    }

    void aMissingProgramGivesNoOrder()
    {
        media::EngineTitleQuery query(m_dir.filePath("missing"), "/disc", 1500);
        QCOMPARE(query.Result(), std::optional<QList<int>>());
    }
};

QTEST_MAIN(EngineTitleQueryTest)
#include "enginetitlequerytest.moc"
