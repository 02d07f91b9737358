/*
 * Checks the pieces that prepare an engine start: the argument list built from an EngineLaunch,
 * the test for whether a path can be played, and the search for the engine program in a folder.
 * Launch() fills the fields every case shares, and each test changes only the source kind, the
 * title fields or the path. Results are compared either as a whole list or as a fixed head plus a
 * tail that depends on the source. Tests that change the working folder restore it before they
 * compare anything.
 */
#include "engine/enginearguments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace engine;

namespace {

// Ends in a slash and holds blanks; the screenshot filter argument is "screenshot=" followed by
// this text unchanged, and the blanks stay inside that one list element.
const QString DataFolder = QStringLiteral("/home/u/.local/share/Velmora BluRay Player/");

EngineLaunch Launch(int kind, const QString &path)
{
    EngineLaunch launch;
    // Shows up in the list as the decimal text "4194311" right after "-wid".
    launch.windowId = 4194311;
    launch.applicationDataFolder = DataFolder;
    launch.sourceKind = kind;
    launch.path = path;
    return launch;
}

} // namespace

class EngineArgumentsTest : public QObject
{
    Q_OBJECT
private slots:
    void fileCommandLine()
    {
        // Fixed options come first, then the screenshot filter and the audio option; a file source
        // adds only its path, and it is the last element.
        const QStringList expected{
            "-demuxer", "lavf", "-ni", "-slave", "-quiet",
            "-wid", "4194311",
            "-vo", "xv,x11,", "-zoom", "-lavdopts", "threads=4",
            "-vf", "screenshot=/home/u/.local/share/Velmora BluRay Player/",
            "-af", "channels=6,volume=5.1:1",
            "/videos/b.mkv",
        };
        QCOMPARE(EngineArguments(Launch(0, "/videos/b.mkv")), expected);
    }

    void sourceForms_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("explicitTitle");
        QTest::addColumn<int>("titleNumber"); // -1: the table has no entry
        QTest::addColumn<QStringList>("tail"); // everything after "-af" and its value

        const QString disc = "/media/disc";
        QTest::newRow("file") << 0 << false << -1 << QStringList{disc};
        // Kind 7 is neither disc kind, so it is handled like kind 0: the title fields are ignored
        // and only the folder is passed.
        QTest::newRow("other kind is a file") << 7 << true << 3 << QStringList{disc};
        QTest::newRow("dvd") << 1 << false << -1 << QStringList{"dvd://1", "-dvd-device", disc};
        QTest::newRow("dvd ignores the title flag")
            << 1 << true << 4 << QStringList{"dvd://1", "-dvd-device", disc};
        // Without the explicit flag a Blu-ray always plays title 0, even though the table holds 9
        // for it.
        QTest::newRow("blu-ray, title 0")
            << 2 << false << 9 << QStringList{"br://0", "-bluray-device", disc};
        QTest::newRow("blu-ray, explicit title")
            << 2 << true << 12 << QStringList{"br://12", "-bluray-device", disc};
        QTest::newRow("blu-ray, explicit title 0 from the table")
            << 2 << true << 0 << QStringList{"br://0", "-bluray-device", disc};
        QTest::newRow("blu-ray, explicit title without table entry")
            << 2 << true << -1 << QStringList{disc};
    }
    void sourceForms()
    {
        QFETCH(int, kind);
        QFETCH(bool, explicitTitle);
        QFETCH(int, titleNumber);
        QFETCH(QStringList, tail);

        EngineLaunch launch = Launch(kind, "/media/disc");
        launch.explicitTitle = explicitTitle;
        if (titleNumber >= 0)
            launch.titleNumber = titleNumber;
        const QStringList args = EngineArguments(launch);
        // 16 is the length of the file command line before its path: five fixed options, "-wid"
        // and its id, "-vo", its value and "-zoom", "-lavdopts" and its value, "-vf" and its
        // value, then "-af" and its value. Only what follows those 16 elements depends on the kind
        // and the title.
        const qsizetype common = 16;
        QCOMPARE(args.first(common), EngineArguments(Launch(0, "x")).first(common));
        QCOMPARE(args.mid(common), tail);
    }

    void relativePathIsAnchored_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("option") << 0 << "-include=evil.conf";
        QTest::newRow("protocol") << 0 << "http://127.0.0.1:18765/movie.mkv";
        QTest::newRow("dvd folder") << 1 << "DISC";
        QTest::newRow("blu-ray folder") << 2 << "-DISC";
    }
    void relativePathIsAnchored()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString last = EngineArguments(Launch(kind, path)).last();
        // Restored before QCOMPARE, because a failed compare returns from the slot and would
        // otherwise leave the process inside a folder that is deleted when dir goes out of scope.
        QDir::setCurrent(before);
        QCOMPARE(last, dir.path() + "/" + path);
        // An absolute path is passed byte for byte.
        QCOMPARE(EngineArguments(Launch(kind, "/v/./a b//c")).last(), QStringLiteral("/v/./a b//c"));
    }

    void playablePath()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.mkv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(IsPlayablePath(0, file));
        // A file source needs an existing regular file: a folder, a device, a missing name and an
        // empty string are all rejected.
        QVERIFY(!IsPlayablePath(0, dir.path()));
        QVERIFY(!IsPlayablePath(0, "/dev/zero"));
        QVERIFY(!IsPlayablePath(0, dir.filePath("missing.mkv")));
        QVERIFY(!IsPlayablePath(0, QString()));
        for (int disc : {DvdSource, BluRaySource}) {
            // Disc kinds accept a folder and also a regular file, which is taken as an image, but
            // they still reject a device.
            QVERIFY(IsPlayablePath(disc, dir.path()));
            QVERIFY(IsPlayablePath(disc, file)); // an image
            QVERIFY(!IsPlayablePath(disc, "/dev/zero"));
        }
    }

    void program_data()
    {
        QTest::addColumn<QString>("beside"); // what lies at <folder>/Player.exe
        QTest::addColumn<bool>("found");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("executable file") << "exe" << true;
        // The file is written in every non-empty row, but only the "exe" row sets ExeOwner, so the
        // run bit alone decides the outcome.
        QTest::newRow("file without run bit") << "plain" << false;
        QTest::newRow("folder named Player.exe") << "dir" << false;
    }
    void program()
    {
        QFETCH(QString, beside);
        QFETCH(bool, found);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString player = dir.filePath("Player.exe");
        if (beside == "dir") {
            // A folder with the program's name is not accepted as the program.
            QVERIFY(QDir(dir.path()).mkdir("Player.exe"));
        } else if (!beside.isEmpty()) {
            QFile file(player);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/false\n");
            file.close();
            QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
            if (beside == "exe")
                perms |= QFile::ExeOwner;
            QVERIFY(file.setPermissions(perms));
        }
        // When nothing usable lies in the folder, the bare name "mplayer" is returned in place of
        // a path.
        QCOMPARE(EngineProgramIn(dir.path()), found ? player : QStringLiteral("mplayer"));
    }

    void programWithoutFolder()
    {
        // An empty folder must not turn into the working folder, where
        // anybody's Player.exe could lie.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath("Player.exe"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // The working folder holds an executable Player.exe at this point, so a lookup relative to
        // it would find that file; the result must still be the bare name.
        const QString program = EngineProgramIn(QString());
        QDir::setCurrent(before);
        QCOMPARE(program, QStringLiteral("mplayer"));
    }
};

QTEST_GUILESS_MAIN(EngineArgumentsTest)
#include "engineargumentstest.moc"
