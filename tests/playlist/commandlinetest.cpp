// What "Open with" and the command line hand to the window.

#include "playlist/commandline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <unistd.h>

using playlist::OpenablePaths;

class CommandLineTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString at(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(at("work/sub")));
        QVERIFY(QDir().mkpath(at("disc/BDMV")));
        for (const char *name : {"work/a b.mkv", "work/sub/c.mkv", "work/line\nfeed.mkv", "locked.mkv", "é.mkv"}) {
            QFile f(at(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir().mkpath(at("closed")));
        QFile::setPermissions(at("locked.mkv"), QFile::WriteOwner);
        QFile::setPermissions(at("closed"), QFile::ReadOwner | QFile::WriteOwner);
    }
    void cleanupTestCase()
    {
        QFile::setPermissions(at("closed"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void paths_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened");  // relative to the temporary folder
        QTest::addColumn<QStringList>("ignored"); // as given
        QTest::newRow("relative file against the working folder") << QStringList{"a b.mkv"}
                                                                   << QStringList{"work/a b.mkv"} << QStringList();
        QTest::newRow("relative with dots") << QStringList{"./sub/../sub/c.mkv"} << QStringList{"work/sub/c.mkv"}
                                            << QStringList();
        QTest::newRow("parent folder") << QStringList{"../disc"} << QStringList{"disc"} << QStringList();
        QTest::newRow("absolute stays") << QStringList{"@disc/"} << QStringList{"disc"} << QStringList();
        QTest::newRow("line feed in a name") << QStringList{"line\nfeed.mkv"} << QStringList{"work/line\nfeed.mkv"}
                                             << QStringList();
        QTest::newRow("file URL") << QStringList{"url:é.mkv"} << QStringList{"é.mkv"} << QStringList();
        QTest::newRow("missing relative") << QStringList{"gone.mkv", "a b.mkv"} << QStringList{"work/a b.mkv"}
                                          << QStringList{"gone.mkv"};
        QTest::newRow("empty argument") << QStringList{""} << QStringList() << QStringList{""};
        QTest::newRow("remote URL") << QStringList{"file://elsewhere.example/x.mkv"} << QStringList()
                                    << QStringList{"file://elsewhere.example/x.mkv"};
        QTest::newRow("order kept") << QStringList{"sub/c.mkv", "a b.mkv"}
                                    << QStringList{"work/sub/c.mkv", "work/a b.mkv"} << QStringList();
    }
    void paths()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, ignored);
        for (QString &a : arguments) {
            if (a.startsWith('@'))
                a = at(a.mid(1));
            else if (a.startsWith("url:"))
                a = QUrl::fromLocalFile(at(a.mid(4))).toString();
        }
        for (QString &o : opened)
            o = at(o);
        QStringList seenIgnored;
        QCOMPARE(OpenablePaths(arguments, at("work"), &seenIgnored), opened);
        QCOMPARE(seenIgnored, ignored);
    }

    void unreadableIsIgnored()
    {
        if (::geteuid() == 0)
            QSKIP("root reads everything");
        QStringList ignored;
        QCOMPARE(OpenablePaths({at("locked.mkv"), at("closed")}, at("work"), &ignored), QStringList());
        QCOMPARE(ignored, QStringList({at("locked.mkv"), at("closed")}));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandlinetest.moc"
