/*
 * Checks ClassifyEngineLine, which turns one line of engine output into an EngineLine: a kind, the
 * text, and, depending on the kind, the parsed length and whole seconds, the stream index and id,
 * or the screenshot file name. When a line fits several forms, the rows fix which test wins:
 * answer prefixes win over Playing, the full stream form wins over Playing and the end markers,
 * and an end marker wins over the screenshot marker. Stream lines, lengths and screenshot names
 * each have their own data-driven slot. A German default locale makes sure that number parsing
 * does not follow the locale.
 */
#include "engine/engineoutput.h"

#include <QLocale>
#include <QTest>

#include <limits>

using namespace engine;
using Kind = EngineLineKind;

// Lets the enum serve as a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(engine::EngineLineKind)

class EngineOutputTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A decimal comma locale: "8.02" must still read as 8.02.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void classify_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Kind>("kind");

        // As the engine prints them.
        QTest::newRow("length") << QByteArray("ANS_LENGTH=8.02") << Kind::Length;
        QTest::newRow("position") << QByteArray("ANS_TIME_POSITION=0.4") << Kind::TimePosition;
        // A huge negative position still counts as a position answer; what it is worth is not
        // checked here.
        QTest::newRow("unknown position")
            << QByteArray("ANS_TIME_POSITION=-9223372036854775808.0") << Kind::TimePosition;
        // ANS_ERROR is none of the answer kinds, so a failed query stays Other.
        QTest::newRow("failed query") << QByteArray("ANS_ERROR=PROPERTY_UNAVAILABLE") << Kind::Other;
        QTest::newRow("percent") << QByteArray("ANS_PERCENT_POSITION=12") << Kind::PercentPosition;
        QTest::newRow("playing") << QByteArray("Playing /videos/b.mkv.") << Kind::Playing;
        QTest::newRow("audio stream")
            << QByteArray("[lavf] stream 1: audio (aac), -aid 0, -alang eng, English audio")
            << Kind::AudioStream;
        QTest::newRow("subtitle stream")
            << QByteArray("[lavf] stream 3: subtitle (srt), -sid 0, -slang eng") << Kind::SubtitleStream;
        QTest::newRow("video")
            << QByteArray("VIDEO:  [H264]  640x360  24bpp  25.000 fps   80.9 kbps ( 9.9 kbyte/s)")
            << Kind::VideoStarted;
        // The echo of the request is not a result; only the "*** screenshot " form counts.
        QTest::newRow("screenshot request echo") << QByteArray("sending VFCTRL_SCREENSHOT!") << Kind::Other;
        QTest::newRow("screenshot")
            << QByteArray("*** screenshot '/d/Velmora BluRay Player/0001.png' ***") << Kind::Screenshot;
        QTest::newRow("end of file") << QByteArray("Exiting... (End of file)") << Kind::End;
        QTest::newRow("quit") << QByteArray("Exiting... (Quit)") << Kind::End;
        QTest::newRow("empty") << QByteArray() << Kind::Other;

        // "starts with" means at the start, "contains" means anywhere.
        QTest::newRow("length not at start") << QByteArray(" ANS_LENGTH=8.02") << Kind::Other;
        // "Playing " is matched anywhere in the line, but only with its trailing blank: here it
        // sits in the middle of a tag, while "Now Playing" at the end of a line does not match.
        QTest::newRow("playing inside a tag")
            << QByteArray(" Title: Now Playing Live") << Kind::Playing;
        QTest::newRow("playing needs its blank") << QByteArray("Now Playing") << Kind::Other;
        QTest::newRow("video needs its blank") << QByteArray("VIDEO:") << Kind::Other;
        // A screenshot line is recognised by its form alone; the quoted path is not checked
        // against any folder.
        QTest::newRow("injected screenshot line")
            << QByteArray("*** screenshot '/home/user/notes.txt' ***") << Kind::Screenshot;

        // Only the first test in order counts.
        QTest::newRow("answer before playing")
            << QByteArray("ANS_LENGTH=Playing (Quit)") << Kind::Length;
        QTest::newRow("playing before -aid")
            << QByteArray("Playing /videos/x, -aid 3.mkv.") << Kind::Playing;
        QTest::newRow("playing before end") << QByteArray("Playing (Quit).avi.") << Kind::Playing;
        QTest::newRow("end before screenshot")
            << QByteArray("*** screenshot '/a/0001.png' (End of file)") << Kind::End;
        QTest::newRow("screenshot before -aid")
            << QByteArray("*** screenshot ', -aid 1'") << Kind::Screenshot;
        // Stream lines count by their whole form only (streamLine below).
        QTest::newRow("loose -aid is no stream") << QByteArray("x, -sid 1, -aid 2") << Kind::Other;
        // A loose -sid is not a stream, so the VIDEO test still decides this line.
        QTest::newRow("loose -sid is no stream") << QByteArray("VIDEO: , -sid 0") << Kind::VideoStarted;
        // Because the stream form is tested first, a track title containing "(Quit)" or "Playing "
        // does not end playback or restart it.
        QTest::newRow("stream form before end")
            << QByteArray("[lavf] stream 2: audio (aac), -aid 1, Live at the Apollo (Quit)") << Kind::AudioStream;
        QTest::newRow("stream form before playing")
            << QByteArray("[lavf] stream 2: audio (aac), -aid 1, Now Playing VIDEO: x") << Kind::AudioStream;
    }

    // As MPlayer 1.5 prints them (-demuxer lavf, a clip with two audio
    // tracks and a subtitle track), then near misses.
    void streamLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("id");
        const Kind A = Kind::AudioStream, S = Kind::SubtitleStream, O = Kind::Other;
        // The index is the number after "stream", the id the one after -aid or -sid; every
        // non-stream row expects -1 for both.
        QTest::newRow("audio with language") << QByteArray("[lavf] stream 1: audio (aac), -aid 0, -alang eng") << A << 1 << 0;
        QTest::newRow("audio with title") << QByteArray("[lavf] stream 2: audio (aac), -aid 1, Commentary") << A << 2 << 1;
        QTest::newRow("subtitle") << QByteArray("[lavf] stream 3: subtitle (srt), -sid 0") << S << 3 << 0;
        // The id is taken from the flag that belongs to the stream type, so a later "-aid 9" in a
        // subtitle's title leaves the id at 0.
        QTest::newRow("subtitle whose title holds -aid")
            << QByteArray("[lavf] stream 3: subtitle (srt), -sid 0, -slang ger, Forced, -aid 9") << S << 3 << 0;
        QTest::newRow("last one the engine announces")
            << QByteArray("[lavf] stream 255: subtitle (srt), -sid 254") << S << 255 << 254;
        // The codec in parentheses must be 1 to 64 characters without blanks: 64 passes, while 65
        // characters, an empty codec and a codec with a blank all fail.
        QTest::newRow("codec of 64 characters")
            << QByteArray("[lavf] stream 1: audio (" + QByteArray(64, 'c') + "), -aid 0") << A << 1 << 0;
        // Video streams are not reported and stay Other.
        QTest::newRow("video stream") << QByteArray("[lavf] stream 0: video (h264), -vid 0") << O << -1 << -1;
        QTest::newRow("bare -aid from a tag") << QByteArray(", -aid 1") << O << -1 << -1;
        QTest::newRow("not at the start") << QByteArray(" [lavf] stream 1: audio (aac), -aid 0") << O << -1 << -1;
        // The flag has to match the stream type: audio needs -aid and subtitle needs -sid.
        QTest::newRow("audio with -sid") << QByteArray("[lavf] stream 1: audio (aac), -sid 0") << O << -1 << -1;
        QTest::newRow("subtitle with -aid") << QByteArray("[lavf] stream 1: subtitle (srt), -aid 0") << O << -1 << -1;
        QTest::newRow("no stream number") << QByteArray("[lavf] stream : audio (aac), -aid 0") << O << -1 << -1;
        QTest::newRow("no codec") << QByteArray("[lavf] stream 1: audio (), -aid 0") << O << -1 << -1;
        QTest::newRow("codec of 65 characters")
            << QByteArray("[lavf] stream 1: audio (" + QByteArray(65, 'c') + "), -aid 0") << O << -1 << -1;
        QTest::newRow("blank in the codec") << QByteArray("[lavf] stream 1: audio (a a), -aid 0") << O << -1 << -1;
        QTest::newRow("no id") << QByteArray("[lavf] stream 1: audio (aac), -aid ") << O << -1 << -1;
        // The id is digits only, and after them comes either the end of the line or a comma, as in
        // "-aid 0, -alang eng"; "-aid 0x" and a minus sign both fail.
        QTest::newRow("negative id") << QByteArray("[lavf] stream 1: audio (aac), -aid -1") << O << -1 << -1;
        QTest::newRow("id with a tail") << QByteArray("[lavf] stream 1: audio (aac), -aid 0x") << O << -1 << -1;
        // Index and id allow at most 9 digits: 1234567890 fails, while 999999999, which is still
        // below 2147483647, passes.
        QTest::newRow("id of 10 digits")
            << QByteArray("[lavf] stream 1: audio (aac), -aid 1234567890") << O << -1 << -1;
        QTest::newRow("index of 10 digits")
            << QByteArray("[lavf] stream 9999999999: audio (aac), -aid 0") << O << -1 << -1;
        QTest::newRow("largest numbers")
            << QByteArray("[lavf] stream 999999999: audio (aac), -aid 999999999") << A << 999999999 << 999999999;
    }
    void streamLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(Kind, kind);
        QFETCH(int, index);
        QFETCH(int, id);
        // This slot reads the stream fields, and classify() below reads kind and text from its own
        // table.
        const EngineLine result = ClassifyEngineLine(line);
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.streamIndex, index);
        QCOMPARE(result.streamId, id);
    }
    void classify()
    {
        QFETCH(QByteArray, line);
        QFETCH(Kind, kind);
        const EngineLine result = ClassifyEngineLine(line);
        QCOMPARE(result.kind, kind);
        // The text is the line as given; a trailing line end is the only thing removed, as the
        // next test shows.
        QCOMPARE(result.text, line);
    }

    void lineEndIsNotPartOfTheLine()
    {
        // Both CR and LF are stripped before parsing, so the text and the value 7200.5 are clean.
        const EngineLine line = ClassifyEngineLine("ANS_LENGTH=7200.5\r\n");
        QCOMPARE(line.kind, Kind::Length);
        QCOMPARE(line.text, QByteArray("ANS_LENGTH=7200.5"));
        QCOMPARE(line.length, 7200.5);
    }

    void length_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("seconds");
        const int intMax = std::numeric_limits<int>::max();
        QTest::newRow("engine form") << QByteArray("ANS_LENGTH=8.02") << 8.02 << 8;
        // lengthSeconds truncates toward zero: 5399.99 gives 5399, and -3.7 gives -3.
        QTest::newRow("truncated, not rounded") << QByteArray("ANS_LENGTH=5399.99") << 5399.99 << 5399;
        QTest::newRow("whole") << QByteArray("ANS_LENGTH=3600") << 3600.0 << 3600;
        QTest::newRow("negative truncates toward zero") << QByteArray("ANS_LENGTH=-3.7") << -3.7 << -3;
        // Blanks around the number are accepted; trailing characters, a decimal comma, an empty
        // value, a missing '=', nan and inf all give 0 and 0, and the kind stays Length.
        QTest::newRow("blanks around") << QByteArray("ANS_LENGTH= 8.02 ") << 8.02 << 8;
        QTest::newRow("garbage") << QByteArray("ANS_LENGTH=abc") << 0.0 << 0;
        QTest::newRow("number then garbage") << QByteArray("ANS_LENGTH=8.02s") << 0.0 << 0;
        QTest::newRow("decimal comma") << QByteArray("ANS_LENGTH=8,02") << 0.0 << 0;
        QTest::newRow("nothing after =") << QByteArray("ANS_LENGTH=") << 0.0 << 0;
        QTest::newRow("no separator") << QByteArray("ANS_LENGTH") << 0.0 << 0;
        QTest::newRow("nan") << QByteArray("ANS_LENGTH=nan") << 0.0 << 0;
        QTest::newRow("inf") << QByteArray("ANS_LENGTH=inf") << 0.0 << 0;
        // Finite values outside the int range are clamped in lengthSeconds: 1e300 gives INT_MAX
        // and -9223372036854775808 gives INT_MIN, while length keeps the full double.
        QTest::newRow("beyond int") << QByteArray("ANS_LENGTH=1e300") << 1e300 << intMax;
        QTest::newRow("far below int")
            << QByteArray("ANS_LENGTH=-9223372036854775808.0") << -9223372036854775808.0
            << std::numeric_limits<int>::min();
    }
    void length()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, length);
        QFETCH(int, seconds);
        const EngineLine result = ClassifyEngineLine(line);
        QCOMPARE(result.kind, Kind::Length);
        QCOMPARE(result.length, length);
        QCOMPARE(result.lengthSeconds, seconds);
    }

    void screenshotName_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("file");
        QTest::newRow("engine form")
            << QByteArray("*** screenshot '/d/Velmora BluRay Player/0001.png' ***")
            << "/d/Velmora BluRay Player/0001.png";
        // The name runs from just after the opening quote to the next quote, or to the end of the
        // line when there is none.
        QTest::newRow("no closing quote")
            << QByteArray("*** screenshot '/d/0002.png") << "/d/0002.png";
        // An apostrophe inside the name counts as the closing quote, so "it's" is cut back to
        // "/d/it".
        QTest::newRow("stops at the first quote")
            << QByteArray("*** screenshot '/d/it's.png' ***") << "/d/it";
        // The name bytes are decoded as UTF-8.
        QTest::newRow("utf-8 name")
            << QByteArray("*** screenshot '/d/Vid\xc3\xa9os/0001.png' ***")
            << QString::fromUtf8("/d/Vid\xc3\xa9os/0001.png");
        // A marker with no quote still counts as Screenshot, with an empty name.
        QTest::newRow("marker only") << QByteArray("*** screenshot ") << "";
        // Of "/" plus 600 'a', only the first 511 bytes are kept: the slash and 510 'a'.
        QTest::newRow("capped at 511 bytes")
            << QByteArray("*** screenshot '/") + QByteArray(600, 'a') + "'"
            << "/" + QString(510, 'a');
    }
    void screenshotName()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, file);
        const EngineLine result = ClassifyEngineLine(line);
        QCOMPARE(result.kind, Kind::Screenshot);
        QCOMPARE(result.screenshotFile, file);
    }
};

QTEST_GUILESS_MAIN(EngineOutputTest)
#include "engineoutputtest.moc"
