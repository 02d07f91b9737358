/*
 * Checks that LineSplitter turns chunks of engine output into lines. Each line comes back without
 * its line feed and without one carriage return before it. A tail with no line feed is held until
 * takePartial. A line longer than the cap is cut to the cap, and the rest is counted in
 * droppedBytes. The same bytes must give the same lines however they are cut into chunks.
 */
#include "engine/linesplitter.h"

#include <QTest>

using namespace engine;
using Bytes = QList<QByteArray>;

namespace {

// Joins the lines from every feed call in order, so a line spread over chunks appears once, from
// the call that brings its line feed.
Bytes FeedAll(LineSplitter &splitter, const Bytes &chunks)
{
    Bytes lines;
    for (const QByteArray &chunk : chunks)
        lines += splitter.feed(chunk);
    return lines;
}

} // namespace

class LineSplitterTest : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<Bytes>("chunks");
        QTest::addColumn<Bytes>("lines");
        QTest::addColumn<QByteArray>("partial");

        QTest::newRow("one line") << Bytes{"ANS_LENGTH=8.02\n"} << Bytes{"ANS_LENGTH=8.02"} << QByteArray();
        QTest::newRow("two lines, one chunk")
            << Bytes{"Playing /v/b.mkv.\nVIDEO:  [H264]\n"}
            << Bytes{"Playing /v/b.mkv.", "VIDEO:  [H264]"} << QByteArray();
        QTest::newRow("line across chunks")
            << Bytes{"AN", "S_LENGTH=8.0", "2\nANS_TIME", "_POSITION=0.4\n"}
            << Bytes{"ANS_LENGTH=8.02", "ANS_TIME_POSITION=0.4"} << QByteArray();
        QTest::newRow("crlf") << Bytes{"a\r\nb\r\n"} << Bytes{"a", "b"} << QByteArray();
        // The CR is removed even though its LF only comes in the next chunk.
        QTest::newRow("cr and lf in different chunks") << Bytes{"a\r", "\n"} << Bytes{"a"} << QByteArray();
        QTest::newRow("only one cr removed") << Bytes{"a\r\r\n"} << Bytes{"a\r"} << QByteArray();
        QTest::newRow("lone cr stays inside") << Bytes{"a\rb\n"} << Bytes{"a\rb"} << QByteArray();
        QTest::newRow("empty lines") << Bytes{"\n\r\n", "\n"} << Bytes{"", "", ""} << QByteArray();
        QTest::newRow("unterminated tail held")
            << Bytes{"Exiting... (Quit)\nANS_LEN"} << Bytes{"Exiting... (Quit)"} << QByteArray("ANS_LEN");
        // A held tail loses its trailing CR when taken, as a finished line would.
        QTest::newRow("tail cr removed at the end") << Bytes{"abc\r"} << Bytes{} << QByteArray("abc");
        QTest::newRow("empty chunks") << Bytes{"", "x", "", "\n", ""} << Bytes{"x"} << QByteArray();
        QTest::newRow("nul bytes kept")
            << Bytes{QByteArray("a\0b\n", 4)} << Bytes{QByteArray("a\0b", 3)} << QByteArray();
    }
    void split()
    {
        QFETCH(Bytes, chunks);
        QFETCH(Bytes, lines);
        QFETCH(QByteArray, partial);
        LineSplitter splitter;
        QCOMPARE(FeedAll(splitter, chunks), lines);
        QCOMPARE(splitter.takePartial(), partial);
        // After takePartial nothing stays pending, whatever the row left held.
        QCOMPARE(splitter.pendingSize(), 0);
        QVERIFY(!splitter.hasPartial());
    }

    void chunkBoundariesDoNotMatter()
    {
        const QByteArray transcript =
            "Playing /videos/b.mkv.\r\n"
            "[lavf] stream 1: audio (aac), -aid 0, -alang eng, English audio\n"
            "\n"
            "VIDEO:  [H264]  640x360  24bpp  25.000 fps   80.9 kbps ( 9.9 kbyte/s)\r\n"
            "ANS_LENGTH=8.02\n"
            "Exiting... (End of file)\n";
        LineSplitter whole;
        const Bytes expected = whole.feed(transcript);
        // Six lines, the blank one included.
        QCOMPARE(expected.size(), 6);
        // Each cut point a, and b from a in steps of 7, splits the transcript into three chunks,
        // which are empty at the ends. Every split must match the single feed.
        for (qsizetype a = 0; a <= transcript.size(); ++a) {
            for (qsizetype b = a; b <= transcript.size(); b += 7) {
                LineSplitter splitter;
                const Bytes got = FeedAll(splitter, {transcript.left(a), transcript.mid(a, b - a),
                                                     transcript.mid(b)});
                QCOMPARE(got, expected);
                QVERIFY(!splitter.hasPartial());
            }
        }
    }

    void cap_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Bytes>("lines");
        QTest::addColumn<qint64>("dropped");
        // Cap of 8 bytes.
        QTest::newRow("exactly the cap") << QByteArray("12345678\nok\n") << Bytes{"12345678", "ok"} << qint64(0);
        QTest::newRow("one over") << QByteArray("123456789\nok\n") << Bytes{"12345678", "ok"} << qint64(1);
        QTest::newRow("cr fits") << QByteArray("1234567\r\n") << Bytes{"1234567"} << qint64(0);
        // "12345678\r" is nine bytes, so the CR falls past the cap of 8 and counts as one dropped
        // byte. In the row above, "1234567\r" fits and nothing is dropped.
        QTest::newRow("cr beyond the cap") << QByteArray("12345678\r\n") << Bytes{"12345678"} << qint64(1);
        // The first line has 32 bytes, so 24 are dropped; "ANS_LENGTH=9" has 12, so 4 more. The
        // cut on one line does not carry into the next.
        QTest::newRow("next line starts fresh")
            << QByteArray("ANS_LENGTH=8.02 and far too long\nANS_LENGTH=9\n")
            << Bytes{"ANS_LENG", "ANS_LENG"} << qint64(24 + 4);
    }
    void cap()
    {
        QFETCH(QByteArray, input);
        QFETCH(Bytes, lines);
        QFETCH(qint64, dropped);
        // Byte by byte, so the cap is hit inside a chunk and at its edge.
        LineSplitter splitter(8);
        Bytes got;
        for (char c : input) {
            got += splitter.feed(QByteArrayView(&c, 1));
            QVERIFY(splitter.pendingSize() <= 8);
        }
        QCOMPARE(got, lines);
        QCOMPARE(splitter.droppedBytes(), dropped);
    }

    void megabyteWithoutLineFeed()
    {
        LineSplitter splitter;
        // 256 chunks of 4096 bytes make 1,048,576 bytes with no LF. Only DefaultMaxLineLength of
        // them are kept, and the rest are counted as dropped.
        const QByteArray chunk(4096, 'x');
        for (int i = 0; i < 256; ++i) {
            QVERIFY(splitter.feed(chunk).isEmpty());
            QVERIFY(splitter.pendingSize() <= LineSplitter::DefaultMaxLineLength);
        }
        QCOMPARE(splitter.droppedBytes(), qint64(1024 * 1024 - LineSplitter::DefaultMaxLineLength));

        const Bytes lines = splitter.feed("\nANS_LENGTH=8.02\n");
        QCOMPARE(lines.size(), 2);
        // Once the LF arrives, the held part comes out as a line of exactly the cap.
        QCOMPARE(lines.at(0), QByteArray(LineSplitter::DefaultMaxLineLength, 'x'));
        QCOMPARE(lines.at(1), QByteArray("ANS_LENGTH=8.02"));
        QCOMPARE(splitter.pendingSize(), 0);
    }

    void overlongTailAtEnd()
    {
        LineSplitter splitter(8);
        // Twelve bytes against a cap of 8: four are dropped and the first eight stay as the
        // partial tail.
        QVERIFY(splitter.feed("abcdefghijkl").isEmpty());
        QVERIFY(splitter.hasPartial());
        QCOMPARE(splitter.takePartial(), QByteArray("abcdefgh"));
        QVERIFY(!splitter.hasPartial());
        // The overflow ended with the stream; the next line is whole again.
        QCOMPARE(splitter.feed("short\n"), Bytes{"short"});
    }
};

QTEST_GUILESS_MAIN(LineSplitterTest)
#include "linesplittertest.moc"
