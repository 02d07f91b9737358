// Which kind of disc tree a folder is.

#include "media/discfolder.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace media;

// Needed so that DiscKind can be a column of the data table below.
Q_DECLARE_METATYPE(media::DiscKind)

class DiscFolderTest : public QObject
{
    Q_OBJECT

private slots:
    void classify_data();
    void classify();
    void markerAnywhereInThePath();
    void emptyPath();
};

void DiscFolderTest::classify_data()
{
    // Entries to make below the folder: a trailing slash makes a folder,
    // "name>target" a symbolic link, anything else an empty file.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<DiscKind>("kind");
    QTest::newRow("Blu-ray") << QStringList{"BDMV/STREAM/", "BDMV/PLAYLIST/"} << DiscKind::BluRay;
    QTest::newRow("Blu-ray without PLAYLIST") << QStringList{"BDMV/STREAM/"} << DiscKind::BluRay;
    QTest::newRow("Blu-ray wins over DVD") << QStringList{"BDMV/STREAM/", "VIDEO_TS/"} << DiscKind::BluRay;
    // A BDMV folder without STREAM yields None even with VIDEO_TS beside it, so the mere presence
    // of BDMV rules out the DVD answer.
    QTest::newRow("BDMV without STREAM hides a DVD") << QStringList{"BDMV/PLAYLIST/", "VIDEO_TS/"} << DiscKind::None;
    QTest::newRow("STREAM is a file") << QStringList{"BDMV/STREAM"} << DiscKind::None;
    QTest::newRow("stream in lower case") << QStringList{"BDMV/stream/"} << DiscKind::None;
    // The name only has to contain STREAM, but case counts (the row above) and a leading dot hides
    // it (the row below).
    QTest::newRow("a name that contains STREAM") << QStringList{"BDMV/XSTREAMS/"} << DiscKind::BluRay;
    QTest::newRow("hidden STREAM") << QStringList{"BDMV/.STREAM/"} << DiscKind::None;
    // The link sits in BDMV and points at root/real, which is a folder, so a linked STREAM counts.
    QTest::newRow("STREAM through a link") << QStringList{"real/", "BDMV/STREAM>../real"} << DiscKind::BluRay;
    // When BDMV is a plain file, the DVD check is reached.
    QTest::newRow("BDMV is a file") << QStringList{"BDMV", "VIDEO_TS/"} << DiscKind::Dvd;
    QTest::newRow("DVD without AUDIO_TS") << QStringList{"VIDEO_TS/"} << DiscKind::Dvd;
    QTest::newRow("DVD with AUDIO_TS") << QStringList{"VIDEO_TS/", "AUDIO_TS/"} << DiscKind::Dvd;
    QTest::newRow("VIDEO_TS is a file") << QStringList{"VIDEO_TS"} << DiscKind::None;
    QTest::newRow("video_ts in lower case") << QStringList{"video_ts/"} << DiscKind::None;
    QTest::newRow("plain folder") << QStringList{"movie.mkv", "extras/"} << DiscKind::None;
    QTest::newRow("empty folder") << QStringList{} << DiscKind::None;
}

void DiscFolderTest::classify()
{
    QFETCH(QStringList, entries);
    QFETCH(DiscKind, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath("disc");
    QVERIFY(QDir().mkpath(root));
    for (const QString &entry : entries) {
        const QString path = root + u'/' + entry;
        // For "name>target" the link's parent folder is made first. The target is stored as
        // written, so it resolves relative to the link's own folder.
        if (entry.contains(u'>')) {
            const QStringList parts = entry.split(u'>');
            QVERIFY(QDir().mkpath(QFileInfo(root + u'/' + parts[0]).path()));
            QVERIFY(QFile::link(parts[1], root + u'/' + parts[0]));
        } else if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QVERIFY(testfiles::write(path, "x"));
        }
    }
    QCOMPARE(ClassifyDiscFolder(root), kind);
    // A trailing separator on the folder changes nothing.
    QCOMPARE(ClassifyDiscFolder(root + u'/'), kind);
}

void DiscFolderTest::markerAnywhereInThePath()
{
    // The marker is searched in the whole path, the disc folder's own name
    // included: any sub-folder of BDMV then does.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // STREAMS lies above the disc folder, and with a BDMV folder that holds only PLAYLIST this is
    // expected to give a Blu-ray tree.
    const QString disc = dir.filePath("STREAMS/disc");
    QVERIFY(QDir().mkpath(disc + "/BDMV/PLAYLIST"));
    QCOMPARE(ClassifyDiscFolder(disc), DiscKind::BluRay);
    const QString dvd = dir.filePath("VIDEO_TS_COPY");
    QVERIFY(QDir().mkpath(dvd + "/VIDEO_TS"));
    QCOMPARE(ClassifyDiscFolder(dvd), DiscKind::Dvd);
    // Without any BDMV folder, STREAM in the path is not enough.
    const QString plain = dir.filePath("STREAM_ONLY");
    QVERIFY(QDir().mkpath(plain + "/files"));
    QCOMPARE(ClassifyDiscFolder(plain), DiscKind::None);
}

void DiscFolderTest::emptyPath()
{
    // A null, an empty and a missing path all give None.
    QCOMPARE(ClassifyDiscFolder(QString()), DiscKind::None);
    QCOMPARE(ClassifyDiscFolder(QStringLiteral("")), DiscKind::None);
    QCOMPARE(ClassifyDiscFolder(QStringLiteral("/no/such/folder")), DiscKind::None);
}

QTEST_GUILESS_MAIN(DiscFolderTest)
#include "discfoldertest.moc"
