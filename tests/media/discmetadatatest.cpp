// The disc metadata scan: the name and thumbnail markers line by line,
// pieces of long lines, binary junk, and files that are no regular files.

#include "media/discmetadata.h"

#include "discfixtures.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace media;

namespace {

// The bytes are taken by value because QBuffer needs a non-const array, which it reads in place.
DiscMetadata scan(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ScanDiscMetadata(buffer);
}

} // namespace

class DiscMetadataTest : public QObject
{
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void longLinesInPieces();
    void binaryData();
    void readFile();
    void readFileRefusesOtherKinds();
    void fuzzRegressions();

private:
    // One folder serves every test function, so files made in one stay for the others.
    QTemporaryDir m_dir;
};

void DiscMetadataTest::scan_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("thumbnail");

    // The markers matched are the exact texts "<di:name>" and "<di:thumbnail href=\"", not the XML
    // structure, so this opening only adds lines without markers.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                            "<disclib xmlns=\"urn:BDA:bdmv;disclib\" xmlns:di=\"urn:BDA:bdmv;discinfo\">\n"
                            "  <di:discinfo>\n";
    QTest::newRow("name and thumbnail")
        << head + "    <di:title>\n      <di:name>My Disc</di:name>\n    </di:title>\n"
                  "    <di:description>\n      <di:thumbnail href=\"thumb_416.jpg\" />\n"
        << QByteArray("My Disc") << QByteArray("thumb_416.jpg");
    QTest::newRow("thumbnail with a size after the href")
        << QByteArray("<di:thumbnail href=\"x_416.jpg\" size=\"416x240\" />\n") << QByteArray()
        << QByteArray("x_416.jpg");
    QTest::newRow("two thumbnails: the second wins")
        << QByteArray("<di:thumbnail href=\"a.jpg\" />\n<di:thumbnail href=\"b.png\" size=\"640x360\"/>\n")
        << QByteArray() << QByteArray("b.png");
    QTest::newRow("two names: the last wins")
        << QByteArray("<di:name>First</di:name>\n<di:name>Second</di:name>\n") << QByteArray("Second")
        << QByteArray();
    // Without "</di:name>" the value runs to the end of the line, the '\n' included.
    QTest::newRow("name without closing tag keeps the line break")
        << QByteArray("<di:name>Open Name\n<other/>\n") << QByteArray("Open Name\n") << QByteArray();
    QTest::newRow("name at the file's end without line break")
        << QByteArray("<di:name>Last") << QByteArray("Last") << QByteArray();
    // Only the first marker of a line is used, so B is never seen.
    QTest::newRow("the first marker of a line counts")
        << QByteArray("<di:name>A</di:name><di:name>B</di:name>\n") << QByteArray("A") << QByteArray();
    QTest::newRow("name and thumbnail on one line: the name only")
        << QByteArray("<di:name>N</di:name><di:thumbnail href=\"t.jpg\" />\n") << QByteArray("N")
        << QByteArray();
    // Each name found overwrites the previous one, including an empty name.
    QTest::newRow("empty name replaces an earlier one")
        << QByteArray("<di:name>Old</di:name>\n<di:name></di:name>\n") << QByteArray() << QByteArray();
    QTest::newRow("href without closing quote runs to the line's end")
        << QByteArray("<di:thumbnail href=\"open.jpg\n") << QByteArray() << QByteArray("open.jpg\n");
    // The first line has no quote after "href=", and the second has two spaces before href, so
    // neither matches the marker's exact text.
    QTest::newRow("href without quote is no thumbnail")
        << QByteArray("<di:thumbnail href=t.jpg />\n<di:thumbnail  href=\"u.jpg\" />\n") << QByteArray()
        << QByteArray();
    QTest::newRow("markers are case-sensitive")
        << QByteArray("<DI:NAME>X</DI:NAME>\n<di:Thumbnail href=\"t.jpg\" />\n") << QByteArray() << QByteArray();
    QTest::newRow("name of 255 bytes is taken")
        << "<di:name>" + QByteArray(255, 'n') + "</di:name>\n" << QByteArray(255, 'n') << QByteArray();
    // A 256-byte value is over the limit, so that line is skipped as a whole and the earlier
    // "Kept" stays.
    QTest::newRow("name of 256 bytes is ignored")
        << "<di:name>Kept</di:name>\n<di:name>" + QByteArray(256, 'n') + "</di:name>\n" << QByteArray("Kept")
        << QByteArray();
    QTest::newRow("thumbnail of 256 bytes is ignored")
        << "<di:thumbnail href=\"k.jpg\" />\n<di:thumbnail href=\"" + QByteArray(256, 't') + "\" />\n"
        << QByteArray() << QByteArray("k.jpg");
    QTest::newRow("CR LF ends a line as LF")
        << QByteArray("<di:name>Windows\r\n") << QByteArray("Windows\n") << QByteArray();
    // The CR inside "<di:t\rhumbnail" breaks the marker, and the CR between A and B stays in the
    // name.
    QTest::newRow("a lone CR is part of the line")
        << QByteArray("<di:name>A\rB\n<di:t\rhumbnail href=\"t.jpg\" />\r\n") << QByteArray("A\rB\n")
        << QByteArray();
    QTest::newRow("no markers") << QByteArray("<disclib/>\n") << QByteArray() << QByteArray();
    QTest::newRow("empty file") << QByteArray() << QByteArray() << QByteArray();
}

void DiscMetadataTest::scan()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, thumbnail);
    const DiscMetadata m = ::scan(file);
    QCOMPARE(m.name, name);
    QCOMPARE(m.thumbnail, thumbnail);
}

void DiscMetadataTest::longLinesInPieces()
{
    // A line longer than 2047 bytes is taken in pieces of 2047, each a line
    // of its own: a marker inside a later piece is found, one cut by a
    // piece boundary is not, and a value runs only to its piece's end.
    const QByteArray filler(2047, 'x');
    QCOMPARE(::scan(filler + "<di:name>Second Piece</di:name>\n").name, QByteArray("Second Piece"));
    // The marker starts at byte 2042 and ends at byte 2050, past the first piece's 2047 bytes, so
    // neither piece holds it whole.
    QCOMPARE(::scan(filler.left(2042) + "<di:name>Cut</di:name>\n").name, QByteArray());
    const QByteArray tail = ::scan(filler.left(2000) + "<di:name>" + QByteArray(100, 'v') + "</di:name>\n").name;
    // The name starts at byte 2000 + 9 = 2009, which leaves 2047 - 2009 = 38 bytes of 'v' in the
    // first piece. The rest falls into the next piece and carries no marker.
    QCOMPARE(tail, QByteArray(2047 - 2000 - 9, 'v'));
    // A CR LF split by the piece limit is still one line end.
    const DiscMetadata split =
        ::scan(filler.left(2000) + "<di:name>" + QByteArray(37, 'w') + "\r\n<di:thumbnail href=\"s.jpg\" />\n");
    QCOMPARE(split.name, QByteArray(37, 'w') + '\n');
    QCOMPARE(split.thumbnail, QByteArray("s.jpg"));

    // A megabyte on one line: harmless, and the lines after it still count.
    QByteArray big(1024 * 1024, 'y');
    // A '<' every 997 bytes gives many places where a marker could begin, and none of them
    // completes one.
    for (qsizetype i = 0; i < big.size(); i += 997)
        big[i] = '<';
    const DiscMetadata m = ::scan(big + "\n<di:name>After</di:name>\n<di:thumbnail href=\"a.jpg\" />\n");
    QCOMPARE(m.name, QByteArray("After"));
    QCOMPARE(m.thumbnail, QByteArray("a.jpg"));
}

void DiscMetadataTest::binaryData()
{
    // Every byte value, again and again: no marker, no crash.
    QByteArray junk;
    for (int i = 0; i < 64 * 1024; ++i)
        junk.append(char((i * 7 + i / 256) & 0xFF));
    const DiscMetadata m = ::scan(junk);
    QVERIFY(m.name.isEmpty() && m.thumbnail.isEmpty());

    // A line is text up to a zero byte: a marker behind one is not seen,
    // and a value ends at one.
    QCOMPARE(::scan(QByteArray("junk\0<di:name>Hidden</di:name>\n", 32)).name, QByteArray());
    QCOMPARE(::scan(QByteArray("<di:name>Half\0Name</di:name>\n", 29)).name, QByteArray("Half"));
    // Non-ASCII bytes on a line between junk come back unchanged.
    QCOMPARE(::scan(junk + "\n<di:name>\xC3\xA9t\xC3\xA9</di:name>\n" + junk).name, QByteArray("\xC3\xA9t\xC3\xA9"));
}

void DiscMetadataTest::readFile()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath("bdmt_eng.xml");
    // Written on Windows: the file is read in text mode, so the line break
    // a name keeps is a plain line feed.
    QVERIFY(testfiles::write(path, "<di:name>Disc\r\n<di:thumbnail href=\"t_640.jpg\" size=\"640x360\" />\r\n"));
    const DiscMetadata m = ReadDiscMetadata(path);
    QCOMPARE(m.name, QByteArray("Disc\n"));
    QCOMPARE(m.thumbnail, QByteArray("t_640.jpg"));

    // A missing file gives the empty result.
    const DiscMetadata missing = ReadDiscMetadata(m_dir.filePath("none.xml"));
    QVERIFY(missing.name.isEmpty() && missing.thumbnail.isEmpty());
}

void DiscMetadataTest::readFileRefusesOtherKinds()
{
    const QString fifo = m_dir.filePath("fifo.xml");
    QVERIFY(discfixtures::makeFifo(fifo));
    // The result starts non-empty, so the check below shows that the call replaced it with an
    // empty one.
    DiscMetadata m{"untouched", "untouched"};
    // This fails instead of hanging when opening the FIFO waits for a writer.
    QVERIFY(discfixtures::finishesWithoutWaitingOn(fifo, [&] { m = ReadDiscMetadata(fifo); }));
    QVERIFY(m.name.isEmpty() && m.thumbnail.isEmpty());

    QVERIFY(QDir(m_dir.path()).mkpath("folder.xml"));
    QVERIFY(ReadDiscMetadata(m_dir.filePath("folder.xml")).name.isEmpty());
    // A link to itself cannot be resolved, and reading it must still give an empty result.
    QVERIFY(QFile::link(m_dir.filePath("loop.xml"), m_dir.filePath("loop.xml")));
    QVERIFY(ReadDiscMetadata(m_dir.filePath("loop.xml")).name.isEmpty());

    const QString locked = m_dir.filePath("locked.xml");
    QVERIFY(testfiles::write(locked, "<di:name>Locked</di:name>\n"));
    // When the file stays readable, as it does for root, the check below would prove nothing.
    if (!discfixtures::makeUnreadable(locked))
        QSKIP("this process reads files whatever their mode (root)");
    QVERIFY(ReadDiscMetadata(locked).name.isEmpty());
}

void DiscMetadataTest::fuzzRegressions()
{
    const QDir corpus(QStringLiteral(VELMORA_FUZZ_CORPUS "/discmetadata"));
    const QStringList files = corpus.entryList(QDir::Files);
    // An empty corpus fails the test, so a missing corpus folder does not pass unnoticed.
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        const QByteArray bytes = testfiles::read(corpus.filePath(name));
        const DiscMetadata m = ::scan(bytes);
        // These hold for any input: both values are under 256 bytes, and a value is non-empty only
        // when its marker text occurs somewhere in the input.
        QVERIFY2(m.name.size() < 256 && m.thumbnail.size() < 256, qPrintable(name));
        QVERIFY2(m.name.isEmpty() || bytes.contains("<di:name>"), qPrintable(name));
        QVERIFY2(m.thumbnail.isEmpty() || bytes.contains("<di:thumbnail href=\""), qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(DiscMetadataTest)
#include "discmetadatatest.moc"
