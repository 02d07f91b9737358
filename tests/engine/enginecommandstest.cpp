/*
 * Fixes the exact bytes of every command the engine layer sends: each row pairs a command builder
 * from cmd with its expected text, and the single test slot compares the two. Each command is one
 * line that ends in a single line feed. initTestCase sets a German default locale once, so numbers
 * must still come out as plain digits with no grouping or locale signs.
 */
#include "engine/enginecommands.h"

#include <QLocale>
#include <QTest>

using namespace engine;

class EngineCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Group separators and decimal commas must never reach the engine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void text_data()
    {
        QTest::addColumn<QByteArray>("actual");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("volume at start") << cmd::Volume(80) << QByteArray("volume 80 2\n");
        QTest::newRow("volume 0") << cmd::Volume(0) << QByteArray("volume 0 2\n");
        QTest::newRow("seek") << cmd::Seek(125) << QByteArray("seek 125 2\n");
        QTest::newRow("seek, no grouping") << cmd::Seek(7200) << QByteArray("seek 7200 2\n");
        // 5000000000 is beyond the 32-bit range; Seek keeps a 64-bit value and prints every digit
        // of it.
        QTest::newRow("seek beyond 32 bits")
            << cmd::Seek(5000000000LL) << QByteArray("seek 5000000000 2\n");
        QTest::newRow("length poll") << cmd::GetTimeLength() << QByteArray("get_time_length\n");
        QTest::newRow("position poll") << cmd::GetTimePos() << QByteArray("get_time_pos\n");
        QTest::newRow("pause") << cmd::Pause() << QByteArray("pause\n");
        QTest::newRow("quit") << cmd::Quit() << QByteArray("q\n");
        QTest::newRow("screenshot") << cmd::Screenshot() << QByteArray("screenshot 0\n");
        // Mute on and mute off set fixed levels, 0 and 50, rather than toggling, so unmuting
        // always returns to 50 whatever the slider shows.
        QTest::newRow("mute on") << cmd::MuteOn() << QByteArray("volume 0 100\n");
        QTest::newRow("mute off") << cmd::MuteOff() << QByteArray("volume 50 100\n");
        QTest::newRow("volume slider")
            << cmd::PausingKeepVolume(37) << QByteArray("pausing_keep volume 37 100\n");
        QTest::newRow("switch audio") << cmd::SwitchAudio(2) << QByteArray("switch_audio 2\n");
        QTest::newRow("sub demux") << cmd::SubDemux(0) << QByteArray("sub_demux 0\n");
        // Negative ids pass through with their sign, as -2 and -1 here.
        QTest::newRow("audio menu, disable")
            << cmd::PausingKeepSwitchAudio(-2) << QByteArray("pausing_keep switch_audio -2\n");
        QTest::newRow("audio menu, rebuilt")
            << cmd::PausingKeepSwitchAudio(0) << QByteArray("pausing_keep switch_audio 0\n");
        QTest::newRow("subtitle menu, disable")
            << cmd::PausingKeepSubDemux(-1) << QByteArray("pausing_keep sub_demux -1\n");
        QTest::newRow("subtitle menu, stream 3")
            << cmd::PausingKeepSubDemux(2) << QByteArray("pausing_keep sub_demux 2\n");
        // Balance takes only the values -1, 0 and 1, and each form carries the pausing_keep
        // prefix.
        QTest::newRow("balance left") << cmd::BalanceLeft() << QByteArray("pausing_keep balance -1 1\n");
        QTest::newRow("balance stereo") << cmd::BalanceStereo() << QByteArray("pausing_keep balance 0 1\n");
        QTest::newRow("balance right") << cmd::BalanceRight() << QByteArray("pausing_keep balance 1 1\n");
    }
    void text()
    {
        QFETCH(QByteArray, actual);
        QFETCH(QByteArray, expected);
        QCOMPARE(actual, expected);
    }
};

QTEST_GUILESS_MAIN(EngineCommandsTest)
#include "enginecommandstest.moc"
