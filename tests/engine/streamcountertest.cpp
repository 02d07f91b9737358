/*
 * Feeds classified engine lines to StreamCounter and checks its audio and subtitle counts. In the
 * rows, a stream is counted when its stream number rises and its -aid or -sid equals the count of
 * that kind so far. Audio after a subtitle is left out, and lines not classified as streams change
 * nothing. Each kind stops at MaxStreams, and reset clears both counts and the numbering.
 */
#include "engine/streamcounter.h"

#include <QTest>

using namespace engine;

namespace {

// Builds an announcement in the engine's form with the given stream number and ID, without the
// language or title parts.
QByteArray audio(int index, int id)
{
    return "[lavf] stream " + QByteArray::number(index) + ": audio (aac), -aid " + QByteArray::number(id);
}

QByteArray subtitle(int index, int id)
{
    return "[lavf] stream " + QByteArray::number(index) + ": subtitle (srt), -sid " + QByteArray::number(id);
}

} // namespace

class StreamCounterTest : public QObject
{
    Q_OBJECT
private slots:
    void counts_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<int>("audio");
        QTest::addColumn<int>("subtitles");

        QTest::newRow("as the engine prints them")
            << QList<QByteArray>{"[lavf] stream 0: video (h264), -vid 0",
                                 "[lavf] stream 1: audio (aac), -aid 0, -alang eng",
                                 "[lavf] stream 2: audio (aac), -aid 1, Commentary",
                                 "[lavf] stream 3: subtitle (srt), -sid 0"}
            << 2 << 1;
        // The second audio line follows a subtitle, so it is left out even though its ID 1 is
        // next.
        QTest::newRow("audio after a subtitle is not counted")
            << QList<QByteArray>{audio(1, 0), subtitle(2, 0), audio(3, 1), subtitle(4, 1)} << 1 << 2;
        QTest::newRow("numbering goes on past uncounted audio")
            << QList<QByteArray>{subtitle(1, 0), audio(2, 0), audio(3, 1), subtitle(4, 1)} << 0 << 2;
        QTest::newRow("a repeated line counts once")
            << QList<QByteArray>{audio(1, 0), audio(1, 0), audio(2, 0)} << 1 << 0;
        // ID 2 is skipped while ID 1 is still expected; the next line brings ID 1 and is counted.
        QTest::newRow("a gap in the numbering")
            << QList<QByteArray>{audio(1, 0), audio(2, 2), audio(3, 1)} << 2 << 0;
        // Stream 4 comes after stream 5 and is skipped, so stream 6 still takes ID 1.
        QTest::newRow("stream numbers must rise")
            << QList<QByteArray>{audio(5, 0), audio(4, 1), audio(6, 1)} << 2 << 0;
        // The bare ", -aid 0" forms are not stream lines, so the real line after them still starts
        // at ID 0.
        QTest::newRow("loose forms from tags")
            << QList<QByteArray>{", -aid 0", ", -sid 0", "x, -aid 1", audio(1, 0)} << 1 << 0;
        QTest::newRow("other kinds change nothing")
            << QList<QByteArray>{"VIDEO:  [H264]  forged", "Exiting... (Quit)", audio(1, 0)} << 1 << 0;
    }
    void counts()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(int, audio);
        QFETCH(int, subtitles);
        StreamCounter counter;
        for (const QByteArray &line : lines)
            counter.take(ClassifyEngineLine(line));
        QCOMPARE(counter.audioCount(), audio);
        QCOMPARE(counter.subtitleCount(), subtitles);
    }

    // The engine announces at most 256 of a kind (measured with MPlayer
    // 1.5: the 257th subtitle track gives "stream id overflow"), so no clip
    // can make more entries than that, whatever it prints.
    void capped()
    {
        StreamCounter counter;
        int counted = 0;
        for (int i = 0; i < 2000; ++i)
            counted += counter.take(ClassifyEngineLine(audio(i + 1, i)));
        QCOMPARE(counted, StreamCounter::MaxStreams);
        QCOMPARE(counter.audioCount(), 256);
        for (int i = 0; i < 2000; ++i)
            counter.take(ClassifyEngineLine(subtitle(3000 + i, i)));
        QCOMPARE(counter.subtitleCount(), 256);
        QCOMPARE(counter.audioCount(), 256);
    }

    void resetStartsTheNumberingAgain()
    {
        StreamCounter counter;
        counter.take(ClassifyEngineLine(audio(1, 0)));
        counter.take(ClassifyEngineLine(subtitle(2, 0)));
        counter.reset();
        QCOMPARE(counter.audioCount(), 0);
        QCOMPARE(counter.subtitleCount(), 0);
        // After reset, stream 1 with ID 0 counts again, even though stream 2 was seen before.
        QVERIFY(counter.take(ClassifyEngineLine(audio(1, 0))));
        QCOMPARE(counter.audioCount(), 1);
    }
};

QTEST_GUILESS_MAIN(StreamCounterTest)
#include "streamcountertest.moc"
