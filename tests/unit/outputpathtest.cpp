// OutputPath.txt: what a snapshot and the preferences dialog read, and what
// the dialog writes.

#include "platform/platform.h"
#include "testfiles.h"
#include "ui/outputpath.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class OutputPathTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // The data folder under the fake home, ending in '/', which OutputPathFile and the read and
    // write functions take.
    QString m_data;

private slots:
    void initTestCase()
    {
        // HOME is changed before any test runs, so the default snapshot folder lands inside the
        // temporary home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        m_data = m_home.filePath("data") + "/";
        QVERIFY(QDir().mkpath(m_data));
    }

    void read_data()
    {
        QTest::addColumn<QByteArray>("content"); // "-" for no file
        QTest::addColumn<QString>("folder");     // "{default}" for the documents folder
        QTest::newRow("no file") << QByteArray("-") << "{default}";
        QTest::newRow("empty") << QByteArray("") << "{default}";
        QTest::newRow("as the dialog writes it") << QByteArray("/media/shots/") << "/media/shots/";
        QTest::newRow("line end of an editor") << QByteArray("/media/shots/\n") << "/media/shots/";
        // Every trailing CR and LF is removed, and no slash is added where the text had none.
        QTest::newRow("CR LF, twice") << QByteArray("/media/shots\r\n\r\n") << "/media/shots";
        // Blanks are not trimmed, not even at the ends.
        QTest::newRow("blanks are part of the name") << QByteArray("/media/my shots /") << "/media/my shots /";
        QTest::newRow("only a line end") << QByteArray("\n") << "{default}";
        QTest::newRow("UTF-8 under a UTF-8 locale") << QByteArray("/m/\xc3\xa9t\xc3\xa9/") << "/m/été/";
    }
    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, folder);
        // Each row starts with no file, so a file left by an earlier row cannot change the result.
        QFile::remove(OutputPathFile(m_data));
        if (content != "-")
            QVERIFY(testfiles::write(OutputPathFile(m_data), content));
        if (folder == "{default}")
            folder = m_home.path() + "/Documents/Velmora BluRay Player/";
        QCOMPARE(ReadSnapshotFolder(m_data), folder);
    }

    void hugeFileIsReadOnlyInPart()
    {
        // The file is 4 MiB plus one byte, but only the first 64 KiB of it is read back as the
        // folder.
        QVERIFY(testfiles::write(OutputPathFile(m_data), "/" + QByteArray(4 * 1024 * 1024, 'a')));
        QCOMPARE(ReadSnapshotFolder(m_data).size(), 64 * 1024);
    }

    void writeReplacesTheWholeFile()
    {
        QVERIFY(testfiles::write(OutputPathFile(m_data), "/a/much/longer/previous/folder/\n"));
        // The folder is stored as UTF-8 with no line end and replaces the whole longer text that
        // was there before.
        QVERIFY(WriteSnapshotFolder(m_data, "/b/é/"));
        QCOMPARE(testfiles::read(OutputPathFile(m_data)), QByteArray("/b/\xc3\xa9/"));
        QCOMPARE(ReadSnapshotFolder(m_data), QStringLiteral("/b/é/"));
        // Nothing left beside it from the atomic replace.
        QCOMPARE(QDir(m_data).entryList(QDir::Files), QStringList({"OutputPath.txt"}));
    }

    void writeToAMissingFolderFails()
    {
        // If the data folder is missing, writing fails and the folder is not created.
        QVERIFY(!WriteSnapshotFolder(m_home.filePath("nowhere/"), "/x/"));
        QVERIFY(!QFileInfo::exists(m_home.filePath("nowhere")));
    }
};

QTEST_GUILESS_MAIN(OutputPathTest)
#include "outputpathtest.moc"
