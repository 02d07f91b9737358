/*
 * Covers four engine title functions: turning a child's raw output into a title order, running a
 * child program on a folder within a time limit, finding the real helper, and mapping a playlist
 * path to its 1-based place in an order. Children are shell scripts written into one temporary
 * directory that initTestCase checks first. Each query child records its own pid, so the test can
 * see afterwards that no process is left behind, whether it exited, crashed or was stopped for its
 * time.
 */
#include "media/enginetitles.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using OptionalOrder = std::optional<QList<int>>;
// Both optional types must be declared as metatypes before they can serve as QTest data columns
// and be fetched with QFETCH.
Q_DECLARE_METATYPE(OptionalOrder)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Stands for no order at all, which differs from an empty order: the "nothing" parse row expects
// an empty list, not kNone.
const OptionalOrder kNone = std::nullopt;

OptionalOrder order(std::initializer_list<int> numbers)
{
    return QList<int>(numbers);
}

} // namespace

class EngineTitlesTest : public QObject
{
    Q_OBJECT
private:
    // One directory serves every case. File names carry the data tag so that rows do not overwrite
    // each other's scripts and pid files.
    QTemporaryDir m_dir;

    // A child program: a shell script with the given body.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        // On a failed write the empty path is returned, and query() checks for it before running
        // anything.
        if (!testfiles::write(path, "#!/bin/sh\n" + body + "\n"))
            return QString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<OptionalOrder>("expected");
        QTest::newRow("lines with final line feed") << QByteArray("3\n1\n200\n") << order({3, 1, 200});
        QTest::newRow("no final line feed") << QByteArray("3\n1") << order({3, 1});
        QTest::newRow("one number") << QByteArray("7") << order({7});
        // Five digits is the upper bound and leading zeros are dropped, so "00042" gives 42.
        // "100000" in the six digits row is refused.
        QTest::newRow("leading zeros, five digits") << QByteArray("00042\n99999\n") << order({42, 99999});
        // Empty output parses to an empty list. The query test's "empty list" row shows that the
        // query still gives no value for it.
        QTest::newRow("nothing") << QByteArray() << OptionalOrder(QList<int>());
        QTest::newRow("only a line feed") << QByteArray("\n") << kNone;
        QTest::newRow("two final line feeds") << QByteArray("1\n\n") << kNone;
        QTest::newRow("empty line inside") << QByteArray("1\n\n2\n") << kNone;
        QTest::newRow("carriage return") << QByteArray("1\r\n2\r\n") << kNone;
        QTest::newRow("blank before") << QByteArray(" 1\n") << kNone;
        QTest::newRow("blank after") << QByteArray("1 \n") << kNone;
        QTest::newRow("two on a line") << QByteArray("1 2\n") << kNone;
        QTest::newRow("sign") << QByteArray("-1\n") << kNone;
        QTest::newRow("plus") << QByteArray("+1\n") << kNone;
        QTest::newRow("six digits") << QByteArray("100000\n") << kNone;
        QTest::newRow("overflowing number") << QByteArray("99999999999999999999\n") << kNone;
        QTest::newRow("a log line") << QByteArray("1\nbluray.c:123: error\n") << kNone;
        // The length is passed explicitly so that the NUL byte is kept. The literal alone would
        // end at it.
        QTest::newRow("nul byte") << QByteArray("1\0\n", 3) << kNone;
        QTest::newRow("hex") << QByteArray("0x10\n") << kNone;
    }
    void parse()
    {
        QFETCH(QByteArray, output);
        QFETCH(OptionalOrder, expected);
        QCOMPARE(media::ParseEngineTitleOrder(output), expected);
    }

    // The child's answer is taken only from a clean, timely exit with a
    // list; everything else gives no value, and a child past its time is
    // killed rather than waited for.
    void query_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<OptionalOrder>("expected");
        // The doubled backslashes leave \n in the script, for printf to turn into line feeds.
        QTest::newRow("list") << QByteArray("printf '5\\n12\\n3\\n'") << 10000 << order({5, 12, 3});
        QTest::newRow("log on stderr") << QByteArray("echo 'bluray.c: warning' >&2; echo 8") << 10000
                                       << order({8});
        QList<int> tenThousand;
        for (int i = 0; i < 10000; ++i)
            tenThousand.append(i);
        // About 50 KB: more than one read of the pipe.
        QTest::newRow("long list") << QByteArray("seq 0 9999") << 10000 << OptionalOrder(tenThousand);
        // A clean exit that prints nothing gives no value here, although parsing empty output
        // gives an empty list.
        QTest::newRow("empty list") << QByteArray("exit 0") << 10000 << kNone;
        QTest::newRow("non-zero exit") << QByteArray("printf '1\\n2\\n'; exit 3") << 10000 << kNone;
        QTest::newRow("crash") << QByteArray("printf '1\\n2\\n'; kill -SEGV $$") << 10000 << kNone;
        QTest::newRow("garbage") << QByteArray("echo 'Segmentation fault'") << 10000 << kNone;
        // exec makes sleep keep the pid that the script recorded, so the later /proc check looks
        // at the process that has to be killed.
        QTest::newRow("hangs") << QByteArray("exec /bin/sleep 60") << 500 << kNone;
        // A valid line already written does not count once the time has run out.
        QTest::newRow("answers, then hangs") << QByteArray("echo 1; exec /bin/sleep 60") << 500 << kNone;
        // yes keeps printing "1" lines forever. With 10000 ms allowed, the time bound checked
        // below forces the query to stop it for its size rather than its time.
        QTest::newRow("floods") << QByteArray("exec yes 1") << 10000 << kNone;
    }
    void query()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, timeoutMs);
        QFETCH(OptionalOrder, expected);
        const QString pidFile = m_dir.filePath(QStringLiteral("pid-%1").arg(QTest::currentDataTag()));
        const QString program = script(QStringLiteral("child-%1").arg(QTest::currentDataTag()),
                                       "echo $$ > '" + QFile::encodeName(pidFile) + "'\n" + body);
        QVERIFY(!program.isEmpty());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(media::QueryEngineTitleOrder(program, m_dir.path(), timeoutMs), expected);
        // A flood is cut off by size long before its time runs out.
        QVERIFY2(clock.elapsed() < qMin(timeoutMs, 5000) + 3000, qPrintable(QString::number(clock.elapsed())));
        const QByteArray pid = testfiles::read(pidFile).trimmed();
        QVERIFY(!pid.isEmpty());
        // A process that has exited but has not been reaped still has its /proc entry, so this
        // also requires the child to have been waited for.
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + QString::fromLatin1(pid)),
                 "the child is still alive");
    }

    void queryPassesTheFolderAsOneArgument()
    {
        // The leading dash, quotes, $HOME, semicolon, asterisk and non-ASCII letter must all reach
        // the child as one argument, unchanged and unexpanded.
        const QString folder = m_dir.filePath(QStringLiteral("-disc with 'quotes' \"and\" $HOME; * ü"));
        QVERIFY(QDir().mkpath(folder));
        const QString expectedFile = m_dir.filePath(QStringLiteral("expected-folder"));
        // The expected bytes go into a file so the script never has to quote the name in its own
        // text. The file has no line feed for $(cat) to strip.
        QVERIFY(testfiles::write(expectedFile, QFile::encodeName(folder)));
        const QString program = script(QStringLiteral("echo-folder"),
                                       "[ $# -eq 1 ] && [ \"$1\" = \"$(cat '"
                                           + QFile::encodeName(expectedFile) + "')\" ] && echo 4");
        // Called without a time limit argument, so whatever default the function has applies.
        QCOMPARE(media::QueryEngineTitleOrder(program, folder), order({4}));
    }

    void queryWithoutProgram()
    {
        QCOMPARE(media::QueryEngineTitleOrder(m_dir.filePath(QStringLiteral("no-such-program")), m_dir.path()),
                 kNone);
    }

    // The real helper stands beside this test as it stands beside the
    // player, and a folder that is no disc gives no list.
    void realHelperOnAFolderThatIsNoDisc()
    {
        const QString program = media::EngineTitlesProgram();
        // The helper is expected in the test binary's own directory.
        QCOMPARE(QFileInfo(program).absolutePath(), QCoreApplication::applicationDirPath());
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
        QTemporaryDir empty;
        // Both an existing empty folder and a path that does not exist give no value, not an empty
        // order.
        QCOMPARE(media::QueryEngineTitleOrder(program, empty.path()), kNone);
        QCOMPARE(media::QueryEngineTitleOrder(program, empty.filePath(QStringLiteral("missing"))), kNone);
    }

    void titleNumber_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("first") << QStringLiteral("/d/BDMV/PLAYLIST/00042.mpls") << std::optional<int>(1);
        QTest::newRow("upper case") << QStringLiteral("/d/BDMV/PLAYLIST/00007.MPLS") << std::optional<int>(2);
        QTest::newRow("mixed case, last") << QStringLiteral("00100.Mpls") << std::optional<int>(3);
        QTest::newRow("number zero") << QStringLiteral("/d/00000.mpls") << std::optional<int>(4);
        QTest::newRow("not listed") << QStringLiteral("/d/00001.mpls") << std::optional<int>();
        QTest::newRow("four digits") << QStringLiteral("/d/0042.mpls") << std::optional<int>();
        QTest::newRow("six digits") << QStringLiteral("/d/000042.mpls") << std::optional<int>();
        QTest::newRow("sign") << QStringLiteral("/d/+0042.mpls") << std::optional<int>();
        QTest::newRow("other extension") << QStringLiteral("/d/00042.m2ts") << std::optional<int>();
        QTest::newRow("extra suffix") << QStringLiteral("/d/00042.mpls.bak") << std::optional<int>();
        QTest::newRow("not digits") << QStringLiteral("/d/abcde.mpls") << std::optional<int>();
        QTest::newRow("wide digit") << QString::fromUtf8("/d/0004\xEF\xBC\x92.mpls") << std::optional<int>();
        QTest::newRow("number in the folder only") << QStringLiteral("/00042.mpls/x.mpls") << std::optional<int>();
    }
    // With the order {42, 7, 100, 0}, the places are 42→1, 7→2, 100→3 and 0→4. Only a file name of
    // exactly five digits with an mpls extension in any case counts, and folder names are ignored.
    void titleNumber()
    {
        QFETCH(QString, path);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(media::EngineTitleNumber({42, 7, 100, 0}, path), expected);
    }

    // With 00003 unlisted, its copies are tried in turn: 00009 is unlisted and 00007 is second,
    // giving 2.
    void titleNumberThroughACopy()
    {
        const QList<int> order{42, 7, 100};
        // The engine's list kept the copy 00007 of 00003.
        QCOMPARE(media::EngineTitleNumber(order, "/d/00003.mpls", {"/d/00009.mpls", "/d/00007.mpls"}),
                 std::optional<int>(2));
        // Its own place wins over a copy's.
        QCOMPARE(media::EngineTitleNumber(order, "/d/00100.mpls", {"/d/00042.mpls"}), std::optional<int>(3));
        // No place is found when neither the playlist nor any of its copies is listed.
        QCOMPARE(media::EngineTitleNumber(order, "/d/00003.mpls", {"/d/00009.mpls"}), std::optional<int>());
    }

    void titleNumberInAnEmptyList()
    {
        QCOMPARE(media::EngineTitleNumber({}, QStringLiteral("/d/00001.mpls")), std::optional<int>());
    }
};

// Runs the slots under a QCoreApplication, which applicationDirPath in
// realHelperOnAFolderThatIsNoDisc requires.
QTEST_GUILESS_MAIN(EngineTitlesTest)
#include "enginetitlestest.moc"
