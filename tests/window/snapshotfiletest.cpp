/*
 * Tests the snapshot helpers. SnapshotFilePath builds a dated name from a folder, a time and a
 * format. FreeSnapshotPath picks an unused name. FileSnapshot copies an engine picture into the
 * chosen folder and format. Other tests check engine prefixes, build the engine's own folder, and
 * read the chosen folder from OutputPath.txt. FileSnapshot is checked as one sequence: failures
 * first, each of which must leave the engine file in place, then a success that removes it. Tests
 * that set HOME or XDG_RUNTIME_DIR change process-wide state.
 */
#include "mainwindow/snapshotfile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class SnapshotFileTest : public QObject
{
    Q_OBJECT
private slots:
    // Each name is "Snapshot-" plus the date, a blank and the time with hyphens, then a dot and
    // the format exactly as given. Backslashes in the folder become slashes, and a missing final
    // separator is added.
    void filePath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("path");
        QTest::newRow("start-up format") << "/home/u/Documents/Velmora BluRay Player/" << "JPG"
                                         << "/home/u/Documents/Velmora BluRay Player/Snapshot-2024-03-05 07-08-09.JPG";
        QTest::newRow("PNG") << "/s/" << "PNG" << "/s/Snapshot-2024-03-05 07-08-09.PNG";
        QTest::newRow("backslashes") << "C:\\shots\\" << "BMP" << "C:/shots/Snapshot-2024-03-05 07-08-09.BMP";
        QTest::newRow("no trailing separator") << "/s" << "JPG" << "/s/Snapshot-2024-03-05 07-08-09.JPG";
        QTest::newRow("blanks, apostrophe, comma") << "/o'brien, a b/" << "JPG"
                                                   << "/o'brien, a b/Snapshot-2024-03-05 07-08-09.JPG";
    }
    void filePath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, format);
        QFETCH(QString, path);
        QCOMPARE(SnapshotFilePath(folder, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), format), path);
    }

    // A path nobody holds comes back unchanged. Otherwise " (n)" goes before the extension,
    // starting at 2 and counting past each name already taken: with both the plain name and " (2)"
    // present, the answer is " (3)".
    void freeNames()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath("Snapshot-2024-03-05 07-08-09.JPG");
        QCOMPARE(FreeSnapshotPath(first), first);
        // Opening for writing creates the empty file that makes this name taken.
        QFile(first).open(QIODevice::WriteOnly);
        const QString second = dir.filePath("Snapshot-2024-03-05 07-08-09 (2).JPG");
        QCOMPARE(FreeSnapshotPath(first), second);
        QFile(second).open(QIODevice::WriteOnly);
        QCOMPARE(FreeSnapshotPath(first), dir.filePath("Snapshot-2024-03-05 07-08-09 (3).JPG"));
        // A dot in a folder name is no extension.
        QCOMPARE(FreeSnapshotPath(dir.path()), dir.path() + " (2)");
    }

    void fileSnapshotKeepsTheEngineFileUntilTheCopyIsSafe()
    {
        QTemporaryDir dir;
        const QString engineFile = dir.filePath("engine/0001.png");
        QDir().mkpath(dir.filePath("engine"));
        QImage source(16, 9, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        QVERIFY(source.save(engineFile, "PNG"));
        const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));

        // A folder that cannot be made: nothing saved, the picture stays.
        QVERIFY(testfiles::write(dir.filePath("file"), "not a folder"));
        // "file" is a regular file, so "file/sub/" cannot be created. FileSnapshot reports any
        // failure as an empty string.
        QCOMPARE(FileSnapshot(engineFile, dir.filePath("file/sub/"), when, "JPG"), QString());
        QVERIFY(QFile::exists(engineFile));
        // Nor a relative one, which would land wherever the process stands.
        QCOMPARE(FileSnapshot(engineFile, "relative/", when, "JPG"), QString());
        QVERIFY(QFile::exists(engineFile));

        // A missing folder is made; the picture goes once it is copied.
        const QString saved = FileSnapshot(engineFile, dir.filePath("new/deeper"), when, "PNG");
        QCOMPARE(saved, dir.filePath("new/deeper/Snapshot-2024-03-05 07-08-09.PNG"));
        QVERIFY(!QFile::exists(engineFile));
        QCOMPARE(QImage(saved).pixel(0, 0), source.pixel(0, 0));
        // Hidden files are listed too, so a leftover temporary dot-file beside the snapshot would
        // fail this comparison.
        QCOMPARE(QDir(dir.filePath("new/deeper")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Snapshot-2024-03-05 07-08-09.PNG"}));

        // An unreadable picture: nothing saved, and it is not deleted.
        QVERIFY(testfiles::write(engineFile, "broken"));
        QCOMPARE(FileSnapshot(engineFile, dir.filePath("new/deeper"), when, "PNG"), QString());
        QVERIFY(QFile::exists(engineFile));
    }

    // The rows accept only absolute prefixes that end in a slash. A comma, apostrophe, colon,
    // equals sign, blank or non-ASCII character rejects a prefix, and so does the empty string.
    void safeEnginePrefixes_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("safe");
        QTest::newRow("runtime folder") << "/run/user/1000/velmora-snapshots-a1B2c3/" << true;
        QTest::newRow("tmp") << "/tmp/velmora-snapshots-x_y.z/" << true;
        QTest::newRow("comma") << "/home/u/d,ata/" << false;
        QTest::newRow("apostrophe") << "/home/o'brien/" << false;
        QTest::newRow("colon") << "/home/u/a:b/" << false;
        QTest::newRow("equals") << "/home/u/a=b/" << false;
        QTest::newRow("blank") << "/home/u/a b/" << false;
        QTest::newRow("non-ASCII") << "/home/u/é/" << false;
        QTest::newRow("relative") << "tmp/x/" << false;
        QTest::newRow("no trailing slash") << "/tmp/x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void safeEnginePrefixes()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeEnginePrefix(prefix), safe);
    }

    // In the first round, XDG_RUNTIME_DIR names a folder with a comma, blank and apostrophe, so
    // the prefix must start elsewhere. In the second round, the plain folder is used and the
    // prefix must start inside it.
    void engineFolderAvoidsAnUnsafeRuntimeFolder()
    {
        QTemporaryDir dir;
        const QString odd = dir.filePath("run, o'brien");
        QVERIFY(QDir().mkpath(odd));
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        QString made;
        for (const QString &runtime : {odd, dir.path()}) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
            // Each round builds a fresh folder object that is destroyed at the end of that round.
            // made keeps only the last prefix for the check after the loop.
            EngineSnapshotFolder folder;
            made = folder.Prefix();
            QVERIFY2(IsSafeEnginePrefix(made) && QFileInfo(made).isDir(), qPrintable(made));
            QCOMPARE(made.startsWith(dir.path() + "/velmora-snapshots-"), runtime == dir.path());
            // The mask 0x0777 keeps the user, group and other bits of QFile::Permissions and drops
            // the owner bits. The folder must therefore be readable, writable and searchable by
            // the user only.
            QCOMPARE(QFile::permissions(made) & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
            // A stray file in each folder shows that removal takes its contents too.
            QVERIFY(testfiles::write(made + "0001.png", "left over"));
        }
        // The saved value is put back before the last check, for later tests in this process.
        qputenv("XDG_RUNTIME_DIR", saved);
        QVERIFY(!QFileInfo::exists(made)); // gone with its object, left-overs too
    }

    void folderFromOutputPathOrDocuments()
    {
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        // With no OutputPath.txt in the given folder, the result must be the program's folder
        // under Documents in HOME, ending in a slash.
        const QString documents = ReadSnapshotFolder(home.filePath("nothing-here"));
        QVERIFY(documents.startsWith(home.path()));
        QVERIFY(documents.endsWith("/Velmora BluRay Player/"));
        QFile file(home.filePath("OutputPath.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An empty file falls back to the same Documents folder as a missing one.
        QCOMPARE(ReadSnapshotFolder(home.path()), documents); // empty file
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("/media/shots/");
        file.close();
        QCOMPARE(ReadSnapshotFolder(home.path()), QStringLiteral("/media/shots/"));
    }

    void writesTheChosenFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("magic");
        // Each row gives the leading bytes the written file must start with. "JPG" and "JPEG" must
        // both produce the same bytes.
        QTest::newRow("JPG means JPEG") << "JPG" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("JPEG") << "JPEG" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("PNG") << "PNG" << QByteArray("\x89PNG");
        QTest::newRow("BMP") << "BMP" << QByteArray("BM");
    }
    void writesTheChosenFormat()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        QImage source(16, 9, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        QVERIFY(source.save(dir.filePath("0001.png"), "PNG"));
        const QString target = dir.filePath("shot." + format);
        // The source is always a PNG, and only the format argument differs between rows. A source
        // that does not exist must make SaveSnapshot return false.
        QVERIFY(SaveSnapshot(dir.filePath("0001.png"), target, format));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(magic.size()), magic);
        QVERIFY(!SaveSnapshot(dir.filePath("missing.png"), dir.filePath("x.JPG"), "JPG"));
    }
};

QTEST_MAIN(SnapshotFileTest)
#include "snapshotfiletest.moc"
