// The titles of a Blu-ray tree: numbers, duplicates, order, metadata, and
// whatever else a PLAYLIST folder may hold.

#include "media/titleanalysis.h"

#include "discfixtures.h"
#include "mplsbuilder.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace media;
using namespace mplsbuild;

namespace {

// A playlist of one item lasting `seconds`, made distinct by `clip`.
QByteArray playlist(int seconds, const QByteArray &clip = "00001", const QList<Stream> &audio = {})
{
    Item item;
    item.clip = clip;
    item.in = 0;
    item.out = quint32(seconds) * 45000;
    item.audio = audio;
    return build(Playlist{{item}, {Mark{1, 0, 0}}});
}

struct Tree {
    QTemporaryDir dir;
    QString disc() const { return dir.path(); }
    QString playlists() const { return dir.filePath("BDMV/PLAYLIST"); }
    bool add(const QString &name, const QByteArray &bytes) const
    {
        return testfiles::write(playlists() + u'/' + name, bytes);
    }
};

QStringList fileNames(const DiscAnalysis &a)
{
    QStringList out;
    for (const TitleInfo &t : a.titles)
        out << QFileInfo(t.playlist).fileName();
    return out;
}

QList<int> numbers(const DiscAnalysis &a)
{
    QList<int> out;
    for (const TitleInfo &t : a.titles)
        out << t.number;
    return out;
}

} // namespace

class TitleAnalysisTest : public QObject
{
    Q_OBJECT

private slots:
    void duplicatesAndNumbers();
    void rejectedFilesTakeNoNumber();
    void orderByDurationText();
    void titleContents();
    void listingOrder();
    void metadataAndThumbnail();
    void noPlaylists();
    void hostileEntries();
    void largePlaylists();
    void tenThousandEntries();
    void digests();
};

void TitleAnalysisTest::duplicatesAndNumbers()
{
    Tree tree;
    const QByteArray film = playlist(90 * 60);
    QVERIFY(tree.add("00000.mpls", film));
    QVERIFY(tree.add("00001.mpls", film));
    QVERIFY(tree.add("00002.mpls", playlist(130, "00002")));
    const DiscAnalysis a = AnalyseBlurayFolder(tree.disc());
    QCOMPARE(a.discFolder, tree.disc());
    QCOMPARE(fileNames(a), (QStringList{"00000.mpls", "00002.mpls"}));
    QCOMPARE(numbers(a), (QList<int>{1, 3}));
    QCOMPARE(a.titles[0].playlist, tree.disc() + "/BDMV/PLAYLIST/00000.mpls");
    // The dropped copy is remembered with the title it copies.
    QCOMPARE(a.titles[0].copies, QStringList{tree.disc() + "/BDMV/PLAYLIST/00001.mpls"});
    QVERIFY(a.titles[1].copies.isEmpty());
    QCOMPARE(a.titles[0].durationText, QString("01:30:00"));
    QCOMPARE(a.titles[1].durationText, QString("00:02:10"));
}

void TitleAnalysisTest::rejectedFilesTakeNoNumber()
{
    Tree tree;
    QVERIFY(tree.add("00000.mpls", playlist(60)));
    QVERIFY(tree.add("00001.mpls", "not a playlist at all"));
    QVERIFY(tree.add("00002.mpls", playlist(60).left(100))); // cut short
    QVERIFY(tree.add("00003.mpls", QByteArray()));
    Item a, b;
    b.clip = "00002";
    QVERIFY(tree.add("00004.mpls", build(Playlist{{a, b, b}, {}}))); // second and third clip equal
    QVERIFY(tree.add("00005.mpls", build(Playlist{{}, {}})));          // no items
    QVERIFY(tree.add("00006.mpls", playlist(30, "00006")));
    QVERIFY(tree.add("README.txt", playlist(10, "00007")));           // any name counts
    const DiscAnalysis a2 = AnalyseBlurayFolder(tree.disc());
    QCOMPARE(fileNames(a2), (QStringList{"00000.mpls", "00006.mpls", "README.txt"}));
    QCOMPARE(numbers(a2), (QList<int>{1, 2, 3}));
}

void TitleAnalysisTest::orderByDurationText()
{
    Tree tree;
    QVERIFY(tree.add("00001.mpls", playlist(59 * 60, "00001")));
    QVERIFY(tree.add("00002.mpls", playlist(125 * 60, "00002")));
    QVERIFY(tree.add("00003.mpls", playlist(45 * 60 + 10, "00003")));
    QVERIFY(tree.add("00004.mpls", playlist(59 * 60, "00004"))); // same text as 00001
    // 100 hours in four items of 25: "100:00:00" sorts by its text, first.
    Item quarter;
    quarter.out = 25 * 3600 * 45000u;
    QList<Item> quarters(4, quarter);
    for (int i = 0; i < 4; ++i)
        quarters[i].clip = QByteArray::number(50 + i).rightJustified(5, '0');
    QVERIFY(tree.add("00005.mpls", build(Playlist{quarters, {}})));
    QVERIFY(tree.add("00006.mpls", playlist(59 * 60, "00006")));
    const DiscAnalysis a = AnalyseBlurayFolder(tree.disc());
    // Equal texts keep the listing's order.
    QCOMPARE(fileNames(a), (QStringList{"00005.mpls", "00002.mpls", "00001.mpls", "00004.mpls", "00006.mpls",
                                        "00003.mpls"}));
    QCOMPARE(a.titles[0].durationText, QString("100:00:00"));
    QCOMPARE(numbers(a), (QList<int>{5, 2, 1, 4, 6, 3}));
}

void TitleAnalysisTest::titleContents()
{
    Tree tree;
    // Items of 1.5 s and 2.5 s last 3 s: each item is truncated to whole
    // seconds before the sum.
    Item a, b;
    a.in = 0;
    a.out = 45 * 1500;
    b.clip = "00002";
    b.in = 45 * 1000;
    b.out = 45 * 3500;
    b.audio = {Stream{1, 0x1100, 0x81, "eng"}};
    b.subtitles = {Stream{1, 0x1200, 0x90, "fra"}};
    QVERIFY(tree.add("00001.mpls", build(Playlist{{a, b}, {Mark{1, 1, 45 * 2000}, Mark{1, 0, 0}}})));
    const DiscAnalysis an = AnalyseBlurayFolder(tree.disc());
    QCOMPARE(an.titles.size(), 1);
    const TitleInfo &t = an.titles[0];
    QCOMPARE(t.seconds, 3);
    QCOMPARE(t.durationText, QString("00:00:03"));
    QCOMPARE(t.playItems.size(), 2);
    QCOMPARE(t.playItems[1].offsetMs, 1500u);
    QCOMPARE(t.chapters, (QList<qint32>{2500, 0}));
    QCOMPARE(t.audio.size(), 1);
    QCOMPARE(t.audio[0].name, QByteArray("English AC3"));
    QCOMPARE(t.subtitles.size(), 1);
    QCOMPARE(t.subtitles[0].pid, 0x1200);

    // Sums past 32 bits of milliseconds: items of 0xFFFFFFFF / 45 ms each.
    Item longItem;
    longItem.out = 0xFFFFFFFFu;
    QList<Item> items(40, longItem);
    for (int i = 0; i < items.size(); ++i)
        items[i].clip = QByteArray::number(10000 + i);
    QVERIFY(tree.add("00002.mpls", build(Playlist{items, {}})));
    const DiscAnalysis big = AnalyseBlurayFolder(tree.disc());
    QCOMPARE(big.titles[0].seconds, qint64(40) * (0xFFFFFFFFu / 45 / 1000));
}

void TitleAnalysisTest::listingOrder()
{
    // Numbers follow the NTFS-like order of the names (upper-cased), never
    // the file system's own; names that begin with a point and folders are
    // not part of it.
    Tree tree;
    QVERIFY(tree.add("b.mpls", playlist(10, "00002")));
    QVERIFY(tree.add("A.mpls", playlist(10, "00001")));
    QVERIFY(tree.add("_c.mpls", playlist(10, "00003")));
    QVERIFY(tree.add(".hidden.mpls", playlist(10, "00004")));
    QVERIFY(QDir().mkpath(tree.playlists() + "/0folder.mpls"));
    QVERIFY(tree.add("0folder.mpls/inner.mpls", playlist(10, "00005")));
    const DiscAnalysis a = AnalyseBlurayFolder(tree.disc());
    QCOMPARE(fileNames(a), (QStringList{"A.mpls", "b.mpls", "_c.mpls"}));
    QCOMPARE(numbers(a), (QList<int>{1, 2, 3}));
}

void TitleAnalysisTest::metadataAndThumbnail()
{
    Tree tree;
    QVERIFY(tree.add("00000.mpls", playlist(10)));
    const QString meta = tree.disc() + "/BDMV/META/DL/";
    QVERIFY(testfiles::write(meta + "bdmt_eng.xml",
                             "<di:name>The Disc</di:name>\n<di:thumbnail href=\"t_416.jpg\" size=\"416x240\" />\n"));
    DiscAnalysis a = AnalyseBlurayFolder(tree.disc());
    QCOMPARE(a.metadata.name, QByteArray("The Disc"));
    QCOMPARE(a.metadata.thumbnail, QByteArray("t_416.jpg"));
    QCOMPARE(a.thumbnailPath, meta + "t_416.jpg");

    QVERIFY(testfiles::write(meta + "bdmt_eng.xml", "<di:name>No Picture</di:name>\n"));
    a = AnalyseBlurayFolder(tree.disc());
    QCOMPARE(a.metadata.name, QByteArray("No Picture"));
    QVERIFY(a.thumbnailPath.isEmpty());

    // A FIFO in the metadata's place is not waited on.
    QVERIFY(QFile::remove(meta + "bdmt_eng.xml"));
    QVERIFY(discfixtures::makeFifo(meta + "bdmt_eng.xml"));
    QVERIFY(discfixtures::finishesWithoutWaitingOn(meta + "bdmt_eng.xml",
                                                   [&] { a = AnalyseBlurayFolder(tree.disc()); }));
    QVERIFY(a.metadata.name.isEmpty());
    QCOMPARE(a.titles.size(), 1);
}

void TitleAnalysisTest::noPlaylists()
{
    Tree tree;
    QVERIFY(QDir().mkpath(tree.disc() + "/BDMV/STREAM"));
    QVERIFY(testfiles::write(tree.disc() + "/BDMV/META/DL/bdmt_eng.xml", "<di:name>Empty</di:name>\n"));
    DiscAnalysis a = AnalyseBlurayFolder(tree.disc());
    QVERIFY(a.titles.isEmpty());
    QCOMPARE(a.metadata.name, QByteArray("Empty")); // the metadata is read first
    QVERIFY(QDir().mkpath(tree.playlists()));
    QVERIFY(AnalyseBlurayFolder(tree.disc()).titles.isEmpty());
    // PLAYLIST as a file
    QVERIFY(QDir(tree.playlists()).removeRecursively());
    QVERIFY(testfiles::write(tree.playlists(), playlist(10)));
    QVERIFY(AnalyseBlurayFolder(tree.disc()).titles.isEmpty());
}

void TitleAnalysisTest::hostileEntries()
{
    Tree tree;
    QVERIFY(tree.add("00001.mpls", playlist(10, "00001")));
    QVERIFY(discfixtures::makeFifo(tree.playlists() + "/00002.mpls"));
    QVERIFY(QFile::link(tree.playlists() + "/00003.mpls", tree.playlists() + "/00003.mpls")); // loop
    QVERIFY(QFile::link("00099.mpls", tree.playlists() + "/00004.mpls"));                    // dangling
    QVERIFY(QFile::link("00001.mpls", tree.playlists() + "/00005.mpls")); // a link to a kept file: a duplicate
    QVERIFY(QFile::link("/dev/null", tree.playlists() + "/00006.mpls"));   // a device
    QVERIFY(QFile::link("..", tree.playlists() + "/00007.mpls"));          // a folder loop
    QVERIFY(tree.add("00008.mpls", playlist(20, "00008")));
    const bool locked = tree.add("00009.mpls", playlist(30, "00009"))
                        && discfixtures::makeUnreadable(tree.playlists() + "/00009.mpls");
    DiscAnalysis a;
    QVERIFY(discfixtures::finishesWithoutWaitingOn(tree.playlists() + "/00002.mpls",
                                                   [&] { a = AnalyseBlurayFolder(tree.disc()); }));
    // 00005 is a duplicate of 00001 and takes number 2; an unreadable file
    // takes none (where this process cannot read it, it is a title).
    if (locked) {
        QCOMPARE(fileNames(a), (QStringList{"00008.mpls", "00001.mpls"}));
        QCOMPARE(numbers(a), (QList<int>{3, 1}));
    } else {
        QCOMPARE(fileNames(a), (QStringList{"00009.mpls", "00008.mpls", "00001.mpls"}));
        QCOMPARE(numbers(a), (QList<int>{4, 3, 1}));
    }
}

void TitleAnalysisTest::largePlaylists()
{
    // Above the reader's 10 MiB the digest covers the whole file: two files
    // equal in their first 10 MiB but not after are two titles; a byte-equal
    // copy is a duplicate.
    Tree tree;
    QByteArray big = playlist(600);
    big.resize(kMplsMaxBytes + 10, '\0');
    QVERIFY(tree.add("00001.mpls", big));
    QVERIFY(tree.add("00002.mpls", big));
    big[big.size() - 1] = 'x';
    QVERIFY(tree.add("00003.mpls", big));
    const DiscAnalysis a = AnalyseBlurayFolder(tree.disc());
    QCOMPARE(fileNames(a), (QStringList{"00001.mpls", "00003.mpls"}));
    QCOMPARE(numbers(a), (QList<int>{1, 3}));

    // Whole files of the buffer's size, more than the analysis remembers
    // byte for byte: copies are found whether remembered or only digested.
    Tree whole;
    QByteArray first = playlist(600, "00001");
    first.resize(kMplsMaxBytes, 'a');
    QByteArray second = playlist(700, "00002");
    second.resize(kMplsMaxBytes, 'b');
    QVERIFY(whole.add("00001.mpls", first));
    QVERIFY(whole.add("00002.mpls", second));
    QVERIFY(whole.add("00003.mpls", second));
    QVERIFY(whole.add("00004.mpls", first));
    QVERIFY(whole.add("00005.mpls", playlist(10, "00005")));
    const DiscAnalysis b = AnalyseBlurayFolder(whole.disc());
    QCOMPARE(fileNames(b), (QStringList{"00002.mpls", "00001.mpls", "00005.mpls"}));
    QCOMPARE(numbers(b), (QList<int>{2, 1, 5}));
}

void TitleAnalysisTest::tenThousandEntries()
{
    // 10 000 entries: every third a junk file, every other a duplicate of
    // the playlist before it; the rest distinct.
    Tree tree;
    QVERIFY(QDir().mkpath(tree.playlists()));
    int expectedTitles = 0;
    QByteArray previous;
    for (int i = 0; i < 10000; ++i) {
        QByteArray bytes;
        if (i % 3 == 0) {
            bytes = "junk";
        } else if (i % 3 == 2) {
            bytes = previous;
        } else {
            bytes = playlist(1 + i % 7000, QByteArray::number(10000 + i));
            ++expectedTitles;
        }
        previous = bytes;
        QVERIFY(tree.add(QStringLiteral("%1.mpls").arg(i, 5, 10, QLatin1Char('0')), bytes));
    }
    const DiscAnalysis a = AnalyseBlurayFolder(tree.disc());
    QCOMPARE(a.titles.size(), expectedTitles);
    // Each valid file takes a number, duplicates included: file i (i % 3 ==
    // 1) is the ((i - 1) / 3 * 2 + 1)-th valid one.
    for (const TitleInfo &t : a.titles) {
        const int i = QFileInfo(t.playlist).baseName().toInt();
        QCOMPARE(i % 3, 1);
        QCOMPARE(t.number, (i - 1) / 3 * 2 + 1);
    }
    for (int i = 1; i < a.titles.size(); ++i)
        QVERIFY(a.titles[i - 1].durationText >= a.titles[i].durationText);
}

void TitleAnalysisTest::digests()
{
    // The published SHA-512 test vector, in upper-case hex.
    QCOMPARE(DigestHex("abc"),
             QByteArray("DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                        "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes(3 * 64 * 1024 + 5, 'q');
    QVERIFY(testfiles::write(dir.filePath("f"), bytes));
    QCOMPARE(FileDigest(dir.filePath("f")), DigestHex(bytes));
    QVERIFY(testfiles::write(dir.filePath("empty"), QByteArray()));
    QCOMPARE(FileDigest(dir.filePath("empty")), QByteArray());
    QCOMPARE(FileDigest(dir.filePath("missing")), QByteArray());
    QCOMPARE(FileDigest(dir.path()), QByteArray());
    QVERIFY(discfixtures::makeFifo(dir.filePath("fifo")));
    QByteArray fifoDigest = "untouched";
    QVERIFY(discfixtures::finishesWithoutWaitingOn(dir.filePath("fifo"),
                                                   [&] { fifoDigest = FileDigest(dir.filePath("fifo")); }));
    QCOMPARE(fifoDigest, QByteArray());
}

QTEST_GUILESS_MAIN(TitleAnalysisTest)
#include "titleanalysistest.moc"
