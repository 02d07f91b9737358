// The movie playlist reader: the pure parse over built bytes (times, names,
// streams, marks, every way a file can lie about its own layout) and the
// file reader around it (filters, regular files only, the 10 MiB buffer).

#include "media/mplsreader.h"

#include "discfixtures.h"
#include "mplsbuilder.h"
#include "testfiles.h"

#include <QDir>
#include <QHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace media;
using namespace mplsbuild;

// Registers MplsContent with Qt's meta-type system, so that values of it can be held in a
// QVariant.
Q_DECLARE_METATYPE(MplsContent)

namespace {

// Turns each stream's byte-string name into a QString read as Latin-1, keeping the order, so a
// whole list can be checked with one QCOMPARE against a QStringList.
QStringList names(const QList<StreamInfo> &streams)
{
    QStringList out;
    for (const StreamInfo &s : streams)
        out << QString::fromLatin1(s.name);
    return out;
}

// One item with the default clip, codec and streams (one video stream, no audio or subtitles) and
// no marks; only its IN and OUT stamps vary.
QByteArray singleItem(quint32 in, quint32 out)
{
    Item item;
    item.in = in;
    item.out = out;
    return build(Playlist{{item}, {}});
}

// True only when all five lists of the parse output are empty. The tests use it to check that a
// failed parse leaves nothing behind.
bool isEmpty(const MplsContent &c)
{
    return c.playItems.isEmpty() && c.audio.isEmpty() && c.graphicsSubtitles.isEmpty()
           && c.textSubtitles.isEmpty() && c.chapters.isEmpty();
}

// Offset of the first play item and of its stream number table, in a file
// made by build() with items without multi-angle.
constexpr int kFirstItem = kPlayListAt + 10;
// Worked offsets: the play list at 58 opens with 10 bytes (length 4, reserved 2, item count 2,
// sub-path count 2), so the first item starts at 68. Inside it come the 2-byte length, the 5-byte
// clip, the 4-byte codec, three single bytes, IN and OUT of 4 bytes each, the 8-byte mask and 4
// more bytes: 34 in all, so its table starts at 102.
constexpr int kFirstTable = kFirstItem + 34;

} // namespace

// Each slot builds playlist bytes with the mplsbuild helpers. It then either calls ParseMpls on
// those bytes or writes them into m_dir and calls MplsReader::Read, and compares the result codes
// and lists.
class MplsReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void itemTimes();
    void itemOffsetsAndClipNames();
    void audioNames_data();
    void audioNames();
    void languageNames_data();
    void languageNames();
    void streamsByKindAndPid();
    void streamsOfLastItemOnly();
    void videoStreamLimit_data();
    void videoStreamLimit();
    void multiAngleTable_data();
    void multiAngleTable();
    void marks();
    void sizeAndSignature_data();
    void sizeAndSignature();
    void noItemsNoMarks_data();
    void noItemsNoMarks();
    void truncatedAtEveryOffset();
    void lyingLayout_data();
    void lyingLayout();

    void readAppendsAndFilters();
    void readPrefersGraphicsSubtitles();
    void readFailuresTouchNothing_data();
    void readFailuresTouchNothing();
    void readDoesNotWaitOnFifo();
    void readUnreadableFile();
    void readLargeFile();
    void bufferReused();

    void fuzzRegressions();

private:
    // Made with the test object and, by QTemporaryDir's default, removed with all its contents
    // when the object is destroyed. Files written by one slot, including those written in a _data
    // function, stay until then.
    QTemporaryDir m_dir;
};

void MplsReaderTest::itemTimes()
{
    // Stamps are 45 kHz ticks, so dividing by 45 gives milliseconds: IN 45000 is 1000 ms and OUT
    // 450000 is 10000 ms, a 9000 ms duration. A lone item starts at offset 0.
    MplsContent c;
    QCOMPARE(ParseMpls(singleItem(45000, 450000), c), int(MplsOk));
    QCOMPARE(c.playItems.size(), 1);
    QCOMPARE(c.playItems[0].inTimeMs, 1000u);
    QCOMPARE(c.playItems[0].offsetMs, 0u);
    QCOMPARE(c.playItems[0].durationMs, 9000u);

    // Each time is divided before the difference: 90/45 - 44/45 = 2 - 0.
    QCOMPARE(ParseMpls(singleItem(44, 90), c), int(MplsOk));
    // Integer division gives 90/45 = 2 and 44/45 = 0, so the duration is 2 ms; dividing the
    // difference, (90-44)/45, would give 1.
    QCOMPARE(c.playItems[0].durationMs, 2u);
    // An OUT before IN wraps in unsigned 32 bits.
    QCOMPARE(ParseMpls(singleItem(450000, 45000), c), int(MplsOk));
    QCOMPARE(c.playItems[0].durationMs, quint32(1000u - 10000u));
    // The largest stamps do not overflow the division.
    QCOMPARE(ParseMpls(singleItem(0, 0xFFFFFFFFu), c), int(MplsOk));
    QCOMPARE(c.playItems[0].durationMs, 0xFFFFFFFFu / 45);
}

// Offsets are running sums of the earlier items' durations: a lasts 10 s and b 5 s, so the items
// start at 0, 10000 and 15000 ms, and c's own length plays no part. A clip name is the five clip
// characters, a dot and the four codec characters.
void MplsReaderTest::itemOffsetsAndClipNames()
{
    Playlist p;
    Item a, b, c;
    a.clip = "00007";
    a.in = 45000;
    a.out = 45000 * 11; // 10 s
    b.clip = "12345";
    b.codec = "FMTS";
    b.in = 0;
    b.out = 45000 * 5;
    c.out = 45000 * 2;
    p.items = {a, b, c};
    MplsContent out;
    QCOMPARE(ParseMpls(build(p), out), int(MplsOk));
    QCOMPARE(out.playItems.size(), 3);
    QCOMPARE(out.playItems[0].clipName, QByteArray("00007.M2TS"));
    QCOMPARE(out.playItems[1].clipName, QByteArray("12345.FMTS"));
    QCOMPARE(out.playItems[0].offsetMs, 0u);
    QCOMPARE(out.playItems[1].offsetMs, 10000u);
    QCOMPARE(out.playItems[2].offsetMs, 15000u);
}

// Each row gives a language code, an audio coding type and the expected name: the language's name
// (or the upper-cased code) and then a suffix chosen by the coding. 0xA1 shares E-AC3's suffix,
// and 0xA2 gets none.
void MplsReaderTest::audioNames_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::addColumn<int>("coding");
    QTest::addColumn<QString>("name");
    QTest::newRow("LPCM") << QByteArray("eng") << 0x80 << "English LPCM";
    QTest::newRow("AC3") << QByteArray("deu") << 0x81 << "DEU AC3";
    QTest::newRow("DTS") << QByteArray("fra") << 0x82 << "French DTS";
    QTest::newRow("TrueHD") << QByteArray("spa") << 0x83 << "Spanish TRUEHD";
    QTest::newRow("E-AC3") << QByteArray("kor") << 0x84 << "Korean EAC3";
    QTest::newRow("DTS-HD") << QByteArray("tha") << 0x85 << "Thai DTS HD";
    QTest::newRow("DTS-HD XLL") << QByteArray("jpn") << 0x86 << "Japanese DTS HD XLL";
    QTest::newRow("secondary E-AC3") << QByteArray("por") << 0xA1 << "Portugal EAC3";
    QTest::newRow("secondary DTS-HD: no suffix") << QByteArray("eng") << 0xA2 << "English";
}

void MplsReaderTest::audioNames()
{
    QFETCH(QByteArray, language);
    QFETCH(int, coding);
    QFETCH(QString, name);
    Item item;
    // A single audio stream with entry type 1, carrying the row's coding and language.
    item.audio = {Stream{1, 0x1100, quint8(coding), language}};
    MplsContent c;
    QCOMPARE(ParseMpls(build(Playlist{{item}, {}}), c), int(MplsOk));
    QCOMPARE(names(c.audio), QStringList{name});
}

// The ten listed codes map to fixed names and match byte for byte. Any other code comes back
// upper-cased, with only its ASCII letters changed, as the digit and the high byte in the last row
// show.
void MplsReaderTest::languageNames_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("name");
    const char *table[][2] = {{"eng", "English"}, {"msa", "Malay"},    {"zho", "Chinese"}, {"spa", "Spanish"},
                              {"fra", "French"},  {"hin", "Hindi"},    {"jpn", "Japanese"}, {"kor", "Korean"},
                              {"tha", "Thai"},    {"por", "Portugal"}};
    for (const auto &row : table)
        QTest::newRow(row[0]) << QByteArray(row[0]) << QByteArray(row[1]);
    QTest::newRow("other code") << QByteArray("deu") << QByteArray("DEU");
    QTest::newRow("compared exactly: upper case") << QByteArray("ENG") << QByteArray("ENG");
    QTest::newRow("mixed case") << QByteArray("eNg") << QByteArray("ENG");
    QTest::newRow("not letters") << QByteArray("a1\xE9") << QByteArray("A1\xE9");
}

void MplsReaderTest::languageNames()
{
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, name);
    QCOMPARE(LanguageName(code), name);
}

void MplsReaderTest::streamsByKindAndPid()
{
    Item item;
    // The kind follows the coding type, not the section of the table: a
    // graphics coding among the audio streams is a graphics subtitle.
    item.audio = {Stream{1, 0x1100, 0x81, "eng"}, Stream{2, 0x1101, 0x82, "fra"},
                  Stream{3, 0x1102, 0x83, "spa"}, Stream{5, 0x1103, 0x84, "hin"},
                  Stream{1, 0x1234, 0x90, "msa"}};
    // Of these three, 0x91 becomes a graphics subtitle, 0x92 a text subtitle, and 0x1B is dropped.
    item.subtitles = {Stream{1, 0x1200, 0x91, "zho"}, Stream{1, 0x1800, 0x92, "jpn"},
                      Stream{1, 0x1B00, 0x1B, "eng"}}; // a video coding here is skipped
    MplsContent c;
    QCOMPARE(ParseMpls(build(Playlist{{item}, {}}), c), int(MplsOk));
    // The entry-type-5 stream is still named and listed; only its PID comes back as 0.
    QCOMPARE(names(c.audio), (QStringList{"English AC3", "French DTS", "Spanish TRUEHD", "Hindi EAC3"}));
    QList<qint32> pids;
    for (const StreamInfo &s : c.audio)
        pids << s.pid;
    // Entry type 1, 2 and 3 carry the PID at +2, +4, +3; other types none.
    QCOMPARE(pids, (QList<qint32>{0x1100, 0x1101, 0x1102, 0}));
    // The graphics list keeps table order: the 0x90 stream from the audio section comes before the
    // 0x91 one from the subtitle section.
    QCOMPARE(names(c.graphicsSubtitles), (QStringList{"Malay", "Chinese"}));
    QCOMPARE(c.graphicsSubtitles[0].pid, 0x1234);
    QCOMPARE(names(c.textSubtitles), QStringList{"Japanese"});
    QCOMPARE(c.textSubtitles[0].pid, 0x1800);

    // Video streams are only skipped, whatever coding they claim.
    QByteArray bytes = build(Playlist{{Item{}}, {}});
    // The table starts with a 16-byte header (length, reserved, three counts, nine zero bytes).
    // The first video entry follows as a length byte and 9 bytes (10), then the attributes' length
    // byte (1), so this offset is the first video stream's coding byte.
    const int videoAttributesCoding = kFirstTable + 16 + 10 + 1;
    bytes[videoAttributesCoding] = char(0x81);
    QCOMPARE(ParseMpls(bytes, c), int(MplsOk));
    QVERIFY(c.audio.isEmpty());
}

// With two items, only the last item's table feeds the stream lists. The first item's audio and
// subtitles are not kept, so both subtitle lists stay empty.
void MplsReaderTest::streamsOfLastItemOnly()
{
    Item first, last;
    first.audio = {Stream{1, 0x1100, 0x81, "eng"}};
    first.subtitles = {Stream{1, 0x1200, 0x90, "eng"}, Stream{1, 0x1800, 0x92, "eng"}};
    last.audio = {Stream{1, 0x1100, 0x82, "fra"}};
    MplsContent c;
    QCOMPARE(ParseMpls(build(Playlist{{first, last}, {}}), c), int(MplsOk));
    QCOMPARE(names(c.audio), QStringList{"French DTS"});
    QVERIFY(c.graphicsSubtitles.isEmpty());
    QVERIFY(c.textSubtitles.isEmpty());
}

// Rows give the video stream count of each of the two items. Three per item is allowed; four in
// either item fails the whole parse.
void MplsReaderTest::videoStreamLimit_data()
{
    QTest::addColumn<int>("firstVideo");
    QTest::addColumn<int>("secondVideo");
    QTest::addColumn<int>("code");
    QTest::newRow("three") << 3 << 1 << int(MplsOk);
    QTest::newRow("four") << 4 << 1 << int(MplsTooManyVideo);
    QTest::newRow("four in a later item") << 1 << 4 << int(MplsTooManyVideo);
    QTest::newRow("none") << 0 << 0 << int(MplsOk);
}

void MplsReaderTest::videoStreamLimit()
{
    QFETCH(int, firstVideo);
    QFETCH(int, secondVideo);
    QFETCH(int, code);
    Item a, b;
    a.videoStreams = firstVideo;
    b.videoStreams = secondVideo;
    a.audio = b.audio = {Stream{}};
    MplsContent c;
    // The mark and the audio streams make the emptiness check cover chapters and audio as well,
    // not only play items. isEmpty must hold exactly when the code is not MplsOk.
    QCOMPARE(ParseMpls(build(Playlist{{a, b}, {Mark{1, 0, 0}}}), c), code);
    QCOMPARE(isEmpty(c), code != MplsOk);
}

void MplsReaderTest::multiAngleTable_data()
{
    QTest::addColumn<int>("angles");
    QTest::addColumn<int>("tableAt"); // from the item's start
    // Worked offsets: 34 fixed bytes, then 2 bytes (angle count and a flag byte), then 10 bytes
    // (clip 5, codec 4, one byte) for each angle after the first. Three angles give 34 + 2 + 20 =
    // 56; a count of 0 adds no entries, the same as 1.
    QTest::newRow("3 angles") << 3 << 56;
    QTest::newRow("2 angles") << 2 << 46;
    QTest::newRow("1 angle") << 1 << 36;
    QTest::newRow("count 0") << 0 << 36;
}

void MplsReaderTest::multiAngleTable()
{
    QFETCH(int, angles);
    QFETCH(int, tableAt);
    Item item;
    item.angles = angles;
    item.audio = {Stream{1, 0x1100, 0x81, "kor"}};
    const QByteArray bytes = build(Playlist{{item, Item{}}, {}});
    // tableAt + 4 holds the table's three count bytes: one video stream, one audio stream, no
    // subtitles.
    QCOMPARE(bytes.mid(kFirstItem + tableAt + 4, 3), QByteArray("\x01\x01\x00", 3)); // the builder agrees
    MplsContent c;
    QCOMPARE(ParseMpls(bytes, c), int(MplsOk));
    QCOMPARE(c.playItems.size(), 2); // the next item is found after the angles too
    // The streams are found where the angles end.
    QCOMPARE(ParseMpls(build(Playlist{{item}, {}}), c), int(MplsOk));
    QCOMPARE(names(c.audio), QStringList{"Korean AC3"});
}

// Chapters come only from type-1 marks whose item index is below the item count. Each is the
// item's offset, plus the stamp in ms, minus the item's IN in ms. Here a lasts 10 s, so b sits at
// offset 10000, and b's IN is 20000 ms.
void MplsReaderTest::marks()
{
    Playlist p;
    Item a, b, c;
    a.in = 0;
    a.out = 450000; // 10 s
    b.in = 900000;  // 20 s
    b.out = 900000 + 45000 * 60;
    c.out = 45000;
    p.items = {a, b, c};
    p.marks = {
        Mark{1, 1, 1350000}, // 10,000 + 30,000 - 20,000
        Mark{2, 0, 45000},   // a link point is no chapter
        Mark{1, 5, 45000},   // refers past the items: dropped
        Mark{1, 3, 45000},   // refers to the item count itself: dropped
        Mark{1, 0, 90000},
        Mark{1, 1, 0},       // before the item's IN: wraps in unsigned 32 bits
        Mark{0, 0, 45000},
    };
    MplsContent out;
    QCOMPARE(ParseMpls(build(p), out), int(MplsOk));
    // Three of the seven marks remain, in file order: 20000, then 2000 (0 + 90000/45 - 0), then
    // the wrapped value.
    QCOMPARE(out.chapters, (QList<qint32>{20000, 2000, qint32(10000u - 20000u)}));

    // Without play items every mark is dropped.
    QCOMPARE(ParseMpls(build(Playlist{{}, {Mark{1, 0, 45000}}}), out), int(MplsOk));
    QVERIFY(out.chapters.isEmpty());
}

// Size is checked before the signature. Fewer than 20 bytes, or more than kMplsMaxBytes, is
// MplsBadSize whatever the content, while 20 bytes of junk reach the signature check. The
// signature is the first four bytes, compared case-sensitively, and zero padding after a valid
// playlist up to exactly kMplsMaxBytes still parses.
void MplsReaderTest::sizeAndSignature_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    const QByteArray valid = singleItem(0, 45000);
    QTest::newRow("empty") << QByteArray() << int(MplsBadSize);
    QTest::newRow("19 bytes") << valid.left(19) << int(MplsBadSize);
    QTest::newRow("other letters") << QByteArray("MPLX").append(valid.mid(4)) << int(MplsNotMpls);
    QTest::newRow("lower case") << QByteArray("mpls").append(valid.mid(4)) << int(MplsNotMpls);
    QTest::newRow("20 bytes of junk") << QByteArray(20, 'x') << int(MplsNotMpls);
    QByteArray padded = valid;
    padded.resize(kMplsMaxBytes, '\0');
    QTest::newRow("exactly 10 MiB") << padded << int(MplsOk);
    padded.append('\0');
    QTest::newRow("10 MiB + 1") << padded << int(MplsBadSize);
}

void MplsReaderTest::sizeAndSignature()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    MplsContent c;
    c.chapters = {1}; // the parse empties its output, even on failure
    QCOMPARE(ParseMpls(bytes, c), code);
    // A successful parse yields the single built item; every failure yields none.
    QCOMPARE(c.playItems.size(), code == MplsOk ? 1 : 0);
    QVERIFY(c.chapters.isEmpty());
}

// Counts are read as signed 16-bit values. 0x8000, 0x8001 and 0xFFFF are negative, so they mean no
// items or no marks, not huge counts that run past the end as 0x7FFF does in lyingLayout.
void MplsReaderTest::noItemsNoMarks_data()
{
    QTest::addColumn<quint16>("itemCount");
    QTest::addColumn<quint16>("markCount");
    QTest::newRow("zero") << quint16(0) << quint16(0);
    QTest::newRow("top bit set") << quint16(0x8000) << quint16(0x8001);
    QTest::newRow("all bits set") << quint16(0xFFFF) << quint16(0xFFFF);
}

void MplsReaderTest::noItemsNoMarks()
{
    QFETCH(quint16, itemCount);
    QFETCH(quint16, markCount);
    QByteArray bytes = build(Playlist{{Item{}}, {Mark{1, 0, 0}}});
    set16(bytes, kPlayListAt + 6, itemCount);
    // The mark section closes the file: a 4-byte length, a 2-byte count and one 14-byte mark. It
    // therefore starts 20 bytes before the end, and its count sits at +4.
    const qsizetype marks = bytes.size() - 6 - 14;
    set16(bytes, marks + 4, markCount);
    MplsContent c;
    QCOMPARE(ParseMpls(bytes, c), int(MplsOk));
    QVERIFY(isEmpty(c));
}

void MplsReaderTest::truncatedAtEveryOffset()
{
    // The rich playlist ends with its last mark: every shorter prefix cuts a
    // structure the reader walks, and fails whole.
    const QByteArray bytes = build(richPlaylist());
    MplsContent full;
    QCOMPARE(ParseMpls(bytes, full), int(MplsOk));
    QCOMPARE(full.playItems.size(), 3);
    QCOMPARE(full.chapters.size(), 3);
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        MplsContent c;
        const int code = ParseMpls(QByteArrayView(bytes).first(size), c);
        // Prefixes under 20 bytes fail the size check. Every longer one passes size and signature
        // and then fails as truncated, never as a partial success.
        QVERIFY2(code == (size < 20 ? MplsBadSize : MplsTruncated), qPrintable(QString::number(size)));
        QVERIFY2(isEmpty(c), qPrintable(QString::number(size)));
    }
}

// Each row patches one field of a valid file with two items and one mark, so that an address,
// count or length reaches past the held bytes or wraps around them. Such rows expect
// MplsTruncated; the rows expecting MplsOk are layouts that still fit.
void MplsReaderTest::lyingLayout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    const QByteArray base = build(Playlist{{Item{}, Item{}}, {Mark{1, 0, 0}}});
    const int size = int(base.size());
    const int marks = size - 6 - 14;
    auto patched32 = [&](int at, quint32 v) { QByteArray b = base; set32(b, at, v); return b; };
    auto patched16 = [&](int at, quint16 v) { QByteArray b = base; set16(b, at, v); return b; };
    auto patched8 = [&](int at, quint8 v) { QByteArray b = base; b[at] = char(v); return b; };

    QTest::newRow("play list at the end") << patched32(kPlayListAddressAt, quint32(size)) << int(MplsTruncated);
    // The play list header needs 10 bytes, and starting 9 bytes before the end leaves it one byte
    // short.
    QTest::newRow("play list header cut") << patched32(kPlayListAddressAt, quint32(size - 9)) << int(MplsTruncated);
    QTest::newRow("play list far past") << patched32(kPlayListAddressAt, 0x7FFFFFFFu) << int(MplsTruncated);
    // 0xFFFFFFF8 + 10 is 2 in 32 bits: a wrap must not land inside the file.
    QTest::newRow("play list wraps") << patched32(kPlayListAddressAt, 0xFFFFFFF8u) << int(MplsTruncated);
    QTest::newRow("play list at max") << patched32(kPlayListAddressAt, 0xFFFFFFFFu) << int(MplsTruncated);
    QTest::newRow("marks at the end") << patched32(kMarkAddressAt, quint32(size)) << int(MplsTruncated);
    // 0xFFFFFFFC plus the 6-byte mark header is 2 in 32 bits, so a wrapped check would land inside
    // the file.
    QTest::newRow("marks wrap") << patched32(kMarkAddressAt, 0xFFFFFFFCu) << int(MplsTruncated);
    // The mark header is 6 bytes (length and count), so 5 remaining bytes are too few.
    QTest::newRow("marks header cut") << patched32(kMarkAddressAt, quint32(size - 5)) << int(MplsTruncated);
    QTest::newRow("huge item count") << patched16(kPlayListAt + 6, 0x7FFF) << int(MplsTruncated);
    // The count claims one item more than the two the file holds.
    QTest::newRow("one item too many") << patched16(kPlayListAt + 6, 3) << int(MplsTruncated);
    QTest::newRow("huge mark count") << patched16(marks + 4, 0x7FFF) << int(MplsTruncated);
    QTest::newRow("one mark too many") << patched16(marks + 4, 2) << int(MplsTruncated);
    QTest::newRow("item length past the end") << patched16(kFirstItem, 0x7FFF) << int(MplsTruncated);
    QTest::newRow("last item's length past the end") << [&] {
        QByteArray b = build(Playlist{{Item{}}, {Mark{1, 0, 0}}});
        // An item ends 2 + length bytes after its start. Here that is one byte past the file's
        // end, which fails even though no item follows.
        set16(b, kFirstItem, quint16(b.size() - kFirstItem - 1)); // one byte more than the file holds
        return b;
    }() << int(MplsTruncated);
    // 0x8000 is read as a negative length. With no item after it the result is still MplsOk; the
    // next row shows it fails once another item must be read there.
    QTest::newRow("negative length of the last item") << [&] {
        QByteArray b = build(Playlist{{Item{}}, {Mark{1, 0, 0}}});
        set16(b, kFirstItem, 0x8000); // the next item would begin before the file
        return b;
    }() << int(MplsOk);
    QTest::newRow("negative length of an item that has a next one") << [&] {
        QByteArray b = build(Playlist{{Item{}, Item{}}, {Mark{1, 0, 0}}});
        set16(b, kFirstItem, 0x8000);
        return b;
    }() << int(MplsTruncated);
    QTest::newRow("last item's length to the very end") << [&] {
        QByteArray b = build(Playlist{{Item{}}, {Mark{1, 0, 0}}});
        // Here the item ends exactly at the file's end, which is allowed.
        set16(b, kFirstItem, quint16(b.size() - kFirstItem - 2));
        return b;
    }() << int(MplsOk);
    QTest::newRow("huge stream counts") << [&] {
        QByteArray b = base;
        // Three video streams stay within the limit, so the 127 + 127 claimed audio and subtitle
        // entries are what run past the end.
        b[kFirstTable + 4] = 3;
        b[kFirstTable + 5] = 127;
        b[kFirstTable + 6] = 127;
        return b;
    }() << int(MplsTruncated);
    // The first entry, the video stream, gets a length byte of 255; skipping that far from offset
    // 118 leaves the file.
    QTest::newRow("stream entry past the end") << patched8(kFirstTable + 16, 0xFF) << int(MplsTruncated);
    // The same for the first attributes' length byte.
    QTest::newRow("attributes past the end") << patched8(kFirstTable + 16 + 10, 0xFF) << int(MplsTruncated);
    // Negative counts of a signed byte read as no streams.
    QTest::newRow("negative stream counts") << [&] {
        QByteArray b = base;
        // 0x80 is -128 video streams and 0xFF is -1 audio streams. Both read as none, and the
        // subtitle count stays 0.
        b[kFirstTable + 4] = char(0x80);
        b[kFirstTable + 5] = char(0xFF);
        return b;
    }() << int(MplsOk);
    // A negative angle count puts the table before the file's start.
    QTest::newRow("angle count -128") << [&] {
        QByteArray b = base;
        // 0x11 at item offset 12 sets the multi-angle flag. Item offset 34, normally the table's
        // length high byte, then becomes the angle count, here 0x80, which is read as -128.
        b[kFirstItem + 12] = 0x11;
        b[kFirstItem + 34] = char(0x80);
        return b;
    }() << int(MplsTruncated);
}

void MplsReaderTest::lyingLayout()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    MplsContent c;
    QCOMPARE(ParseMpls(bytes, c), code);
    // Rows that fail must also leave the output empty.
    if (code != MplsOk)
        QVERIFY(isEmpty(c));
}

// ---- reading files ------------------------------------------------------------

void MplsReaderTest::readAppendsAndFilters()
{
    // Read appends to the caller's lists instead of replacing them. Each list starts with one
    // placeholder, which stays first.
    QVERIFY(m_dir.isValid());
    Playlist p = richPlaylist();
    const QString path = m_dir.filePath("rich.mpls");
    QVERIFY(testfiles::write(path, build(p)));
    MplsReader reader;
    QList<PlayItem> items{PlayItem{}};
    QList<StreamInfo> subtitles{StreamInfo{}}, audio{StreamInfo{}};
    QList<qint32> chapters{-1};
    QCOMPARE(reader.Read(path, items, subtitles, audio, chapters), int(MplsOk));
    QCOMPARE(items.size(), 4);
    QCOMPARE(items[1].clipName, QByteArray("00001.M2TS"));
    // Audio and subtitles come only from the last item, c. Its audio is copied from a, and of its
    // two subtitles only the graphics one, Chinese, is returned.
    QCOMPARE(names(audio), (QStringList{"", "English AC3", "Japanese DTS HD XLL", "DEU"}));
    QCOMPARE(names(subtitles), (QStringList{"", "Chinese"}));
    // Three type-1 marks, after the -1 placeholder.
    QCOMPARE(chapters.size(), 4);
    QCOMPARE(chapters.first(), -1);

    // Second and third clip equal: only the marks come back.
    p.items[2].clip = p.items[1].clip;
    // When the third clip repeats the second, Read returns MplsOk but appends only chapters,
    // nothing to items, audio or subtitles.
    QVERIFY(testfiles::write(path, build(p)));
    items.clear();
    subtitles.clear();
    audio.clear();
    chapters.clear();
    QCOMPARE(reader.Read(path, items, subtitles, audio, chapters), int(MplsOk));
    QVERIFY(items.isEmpty());
    QVERIFY(audio.isEmpty());
    QVERIFY(subtitles.isEmpty());
    QCOMPARE(chapters.size(), 3);

    // Equal first and second, or only two items: kept.
    p.items[2].clip = "00009";
    p.items[1].clip = p.items[0].clip;
    QVERIFY(testfiles::write(path, build(p)));
    // items is empty from the previous Read, so all three items are back.
    QCOMPARE(reader.Read(path, items, subtitles, audio, chapters), int(MplsOk));
    QCOMPARE(items.size(), 3);
    p.items.removeLast();
    p.marks.clear();
    QVERIFY(testfiles::write(path, build(p)));
    items.clear();
    QCOMPARE(reader.Read(path, items, subtitles, audio, chapters), int(MplsOk));
    QCOMPARE(items.size(), 2);
}

// When the last item has graphics subtitles, Read returns only those (English and French, passing
// over the Spanish text one between them). With none, it falls back to the text ones.
void MplsReaderTest::readPrefersGraphicsSubtitles()
{
    Item item;
    item.subtitles = {Stream{1, 0x1200, 0x90, "eng"}, Stream{1, 0x1800, 0x92, "spa"},
                      Stream{1, 0x1201, 0x90, "fra"}};
    const QString path = m_dir.filePath("subs.mpls");
    QVERIFY(testfiles::write(path, build(Playlist{{item}, {}})));
    MplsReader reader;
    QList<PlayItem> items;
    QList<StreamInfo> subtitles, audio;
    QList<qint32> chapters;
    QCOMPARE(reader.Read(path, items, subtitles, audio, chapters), int(MplsOk));
    QCOMPARE(names(subtitles), (QStringList{"English", "French"}));

    item.subtitles = {Stream{1, 0x1800, 0x92, "spa"}};
    QVERIFY(testfiles::write(path, build(Playlist{{item}, {}})));
    subtitles.clear();
    QCOMPARE(reader.Read(path, items, subtitles, audio, chapters), int(MplsOk));
    QCOMPARE(names(subtitles), QStringList{"Spanish"});
}

void MplsReaderTest::readFailuresTouchNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    // The _data function also writes the files, each failing in one way. Rows expect an errno
    // value for file-system failures and an Mpls code for parse failures.
    QVERIFY(m_dir.isValid());
    const QByteArray valid = build(richPlaylist());
    QVERIFY(testfiles::write(m_dir.filePath("empty.mpls"), QByteArray()));
    QVERIFY(testfiles::write(m_dir.filePath("junk.mpls"), QByteArray(4000, 'j')));
    QVERIFY(testfiles::write(m_dir.filePath("cut.mpls"), valid.left(valid.size() - 1)));
    QByteArray fourVideo = build(Playlist{{Item{}}, {Mark{1, 0, 0}}});
    fourVideo[kFirstTable + 4] = 4;
    QVERIFY(testfiles::write(m_dir.filePath("video.mpls"), fourVideo));
    QVERIFY(QDir(m_dir.path()).mkpath("folder.mpls"));
    // A link pointing to itself makes opening it fail with ELOOP.
    QVERIFY(QFile::link(m_dir.filePath("loop.mpls"), m_dir.filePath("loop.mpls")));
    // The target "nowhere" is never created, so the link dangles.
    QVERIFY(QFile::link(m_dir.filePath("nowhere"), m_dir.filePath("dangling.mpls")));
    QTest::newRow("missing") << "missing.mpls" << ENOENT;
    QTest::newRow("zero length") << "empty.mpls" << int(MplsBadSize);
    QTest::newRow("not MPLS") << "junk.mpls" << int(MplsNotMpls);
    QTest::newRow("one byte short") << "cut.mpls" << int(MplsTruncated);
    QTest::newRow("four video streams") << "video.mpls" << int(MplsTooManyVideo);
    QTest::newRow("folder") << "folder.mpls" << EISDIR;
    QTest::newRow("symlink loop") << "loop.mpls" << ELOOP;
    QTest::newRow("dangling link") << "dangling.mpls" << ENOENT;
}

void MplsReaderTest::readFailuresTouchNothing()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    MplsReader reader;
    // Each list holds one entry beforehand and must hold exactly that after any failure, so Read
    // appends nothing unless the whole parse succeeds.
    QList<PlayItem> items{PlayItem{}};
    QList<StreamInfo> subtitles{StreamInfo{}}, audio{StreamInfo{}};
    QList<qint32> chapters{7};
    QCOMPARE(reader.Read(m_dir.filePath(name), items, subtitles, audio, chapters), code);
    QCOMPARE(items.size(), 1);
    QCOMPARE(subtitles.size(), 1);
    QCOMPARE(audio.size(), 1);
    QCOMPARE(chapters, QList<qint32>{7});
}

// Opening a FIFO for reading normally blocks until a writer appears. The helper checks that Read
// returns without that wait, and the expected answer is EINVAL.
void MplsReaderTest::readDoesNotWaitOnFifo()
{
    const QString fifo = m_dir.filePath("fifo.mpls");
    QVERIFY(discfixtures::makeFifo(fifo));
    int code = -1;
    QVERIFY(discfixtures::finishesWithoutWaitingOn(fifo, [&] {
        MplsReader reader;
        QList<PlayItem> items;
        QList<StreamInfo> subtitles, audio;
        QList<qint32> chapters;
        code = reader.Read(fifo, items, subtitles, audio, chapters);
    }));
    QCOMPARE(code, EINVAL);
}

void MplsReaderTest::readUnreadableFile()
{
    const QString path = m_dir.filePath("locked.mpls");
    QVERIFY(testfiles::write(path, build(richPlaylist())));
    // A process that can still read the file after its mode changes, such as root, cannot test
    // this.
    if (!discfixtures::makeUnreadable(path))
        QSKIP("this process reads files whatever their mode (root)");
    MplsReader reader;
    QList<PlayItem> items;
    QList<StreamInfo> subtitles, audio;
    QList<qint32> chapters;
    QCOMPARE(reader.Read(path, items, subtitles, audio, chapters), EACCES);
    QVERIFY(items.isEmpty() && chapters.isEmpty());
}

void MplsReaderTest::readLargeFile()
{
    // A valid playlist padded past the buffer: the first 10 MiB parse, and
    // the reader says it does not hold the whole file.
    QByteArray bytes = build(richPlaylist());
    // The bytes after the last mark are padding that the parse passes over; the 'p' bytes push the
    // file one byte past the buffer.
    bytes.resize(kMplsMaxBytes + 1, 'p');
    const QString path = m_dir.filePath("large.mpls");
    QVERIFY(testfiles::write(path, bytes));
    MplsReader reader;
    QList<PlayItem> items;
    QList<StreamInfo> subtitles, audio;
    QList<qint32> chapters;
    QCOMPARE(reader.Read(path, items, subtitles, audio, chapters), int(MplsOk));
    QCOMPARE(items.size(), 3);
    // LastBytes holds exactly the bytes that were parsed, cut at kMplsMaxBytes.
    QCOMPARE(reader.LastBytes().size(), kMplsMaxBytes);
    QVERIFY(!reader.LastReadWasWholeFile());
    QVERIFY(reader.LastBytes() == QByteArrayView(bytes).first(kMplsMaxBytes));

    // Exactly the buffer's size is the whole file.
    bytes.chop(1);
    QVERIFY(testfiles::write(path, bytes));
    QCOMPARE(reader.Read(path, items, subtitles, audio, chapters), int(MplsOk));
    QVERIFY(reader.LastReadWasWholeFile());
    QVERIFY(reader.LastBytes() == bytes);
    // Removes the 10 MiB file at once rather than leaving it for m_dir's cleanup.
    QFile::remove(path);
}

// After a larger file, a smaller one is read: LastBytes shows only the new bytes yet starts at the
// same address, so the reader keeps one buffer across calls.
void MplsReaderTest::bufferReused()
{
    const QByteArray a = build(richPlaylist());
    const QByteArray b = singleItem(0, 45000);
    QVERIFY(testfiles::write(m_dir.filePath("a.mpls"), a));
    QVERIFY(testfiles::write(m_dir.filePath("b.mpls"), b));
    MplsReader reader;
    QList<PlayItem> items;
    QList<StreamInfo> subtitles, audio;
    QList<qint32> chapters;
    QCOMPARE(reader.Read(m_dir.filePath("a.mpls"), items, subtitles, audio, chapters), int(MplsOk));
    QVERIFY(reader.LastReadWasWholeFile());
    QVERIFY(reader.LastBytes() == a);
    const char *buffer = reader.LastBytes().data();
    QCOMPARE(reader.Read(m_dir.filePath("b.mpls"), items, subtitles, audio, chapters), int(MplsOk));
    QVERIFY(reader.LastBytes() == b);
    QCOMPARE(reader.LastBytes().data(), buffer);
    // A file that cannot be opened leaves no bytes behind from the last one.
    QCOMPARE(reader.Read(m_dir.filePath("none.mpls"), items, subtitles, audio, chapters), ENOENT);
    QVERIFY(reader.LastBytes().isEmpty());
    QVERIFY(!reader.LastReadWasWholeFile());
}

void MplsReaderTest::fuzzRegressions()
{
    // Inputs the fuzzer made: each file's name begins with the result it
    // must give. Failures leave nothing behind; successes have items whose
    // offsets add up (the sanitizer build checks that no read leaves them).
    const QHash<QString, int> codes{{"ok", MplsOk},         {"badsize", MplsBadSize},
                                    {"notmpls", MplsNotMpls}, {"video", MplsTooManyVideo},
                                    {"truncated", MplsTruncated}};
    // The corpus path comes from the VELMORA_FUZZ_CORPUS macro, in its mpls subfolder, and only
    // plain files are taken.
    const QDir corpus(QStringLiteral(VELMORA_FUZZ_CORPUS "/mpls"));
    const QStringList files = corpus.entryList(QDir::Files);
    // An empty corpus fails rather than passing with nothing checked.
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        // The text before the first '-' names the expected result. A name without '-' is taken
        // whole and must still be one of the keys.
        const QString kind = name.section(u'-', 0, 0);
        QVERIFY2(codes.contains(kind), qPrintable(name));
        MplsContent c;
        const int code = ParseMpls(testfiles::read(corpus.filePath(name)), c);
        QVERIFY2(code == codes.value(kind), qPrintable(name + ": " + QString::number(code)));
        QVERIFY2(isEmpty(c) == (code != MplsOk), qPrintable(name));
        // Offsets must start at 0 and each must equal the sum of the earlier durations, summed in
        // quint32 like offsetMs. Clip names must be 10 bytes: 5, a dot and 4.
        quint32 offset = 0;
        for (const PlayItem &item : c.playItems) {
            QVERIFY2(item.offsetMs == offset && item.clipName.size() == 10, qPrintable(name));
            offset += item.durationMs;
        }
    }
}

// QTEST_GUILESS_MAIN supplies main() with a QCoreApplication and runs the slots; the moc include
// supplies the meta-object code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(MplsReaderTest)
#include "mplsreadertest.moc"
