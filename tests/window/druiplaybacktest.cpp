// Playback as the window drives it, against the fake engine: what the
// engine is started with and told, and how the window follows its output.

#include "engine/engineprocess.h"
#include "fakeenginescript.h"
#include "mainwindow/drui.h"
#include "mainwindow/snapshotfile.h"
#include "util/loghandler.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

namespace {

// Renders the button's icon at its own icon size and converts it to ARGB32, so that comparing it
// with picture() depends on the pixels and not on the format each image happened to be loaded in.
QImage iconImage(const QPushButton *button)
{
    return button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Loads an image, here always a ":/" resource path, in the same ARGB32 format that iconImage()
// uses; a path that cannot be loaded gives a null image, and the comparison then fails.
QImage picture(const char *name)
{
    return QImage(QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Each test writes a script for the fake engine, starts playback in a real DRUI window and then
// checks two things: the record the engine wrote back (its arguments, the stdin lines it received
// with their times, how it ended and its pid) and the state the window shows.
class DruiPlaybackTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Path of the empty media file created once in initTestCase and shared by every test.
    QString m_media;
    // The script file is rewritten by start() for each playback; the fake engine writes the record
    // file, and init() removes it before every test.
    QString m_script;
    QString m_record;
    // Each test gets a fresh window: init() creates it and cleanup() deletes it.
    DRUI *m_window = nullptr;

    // Looks up a child by type and object name; it returns nullptr when no child of that type has
    // that name.
    template <typename T> T *child(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }
    QSlider *seekBar() { return child<QSlider>("seekBar"); }
    QLabel *elapsed() { return child<QLabel>("elapsedLabel"); }
    QLabel *total() { return child<QLabel>("totalLabel"); }

    // Loads the record file again on every call, so the QTRY_ macros that call these accessors see
    // whatever the engine has written since the last poll.
    FakeEngineRecord record() { return LoadFakeEngineRecord(m_record); }
    QList<QByteArray> commands() { return record().commands(); }
    // Counts only exact whole-line matches, so "pausing_keep volume 0 100" does not count as
    // "volume 0 100".
    int count(const QByteArray &command)
    {
        return int(commands().count(command));
    }

    // The default length of 8 is what later checks rely on: a seek bar maximum of 8 and a total
    // label of " 00:00:08". A sourceKind of 2 is used only for the disc-menu case. The final wait
    // ensures that a new record exists, so the arguments can be read as soon as this returns.
    void start(const QList<QByteArray> &script, qint64 length = 8, int sourceKind = 0)
    {
        QVERIFY(WriteFakeEngineScript(m_script, script));
        m_window->SetCurrentMedia(m_media, length, sourceKind);
        m_window->VideoPlay();
        QTRY_VERIFY(record().valid);
    }

private slots:
    void initTestCase()
    {
        // HOME and XDG_DATA_HOME point into the temporary folder, so files the window reads and
        // writes under the data folder, such as the snapshot output path, land there.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
        // The name starts with "-a" and contains quotes, a newline and a non-ASCII letter. The
        // first test expects it unchanged as the last argument, so it must reach the engine as a
        // single argument and must not be read as an option.
        m_media = m_home.filePath("-a \"b\"\nc é.mkv");
        QFile media(m_media);
        QVERIFY(media.open(QIODevice::WriteOnly));
        m_script = m_home.filePath("script.txt");
        m_record = m_home.filePath("record.json");
        // Set once for every test: where the fake engine reads its script and where it writes its
        // record.
        SetFakeEngineFiles(m_script, m_record);
    }

    void init()
    {
        // If the previous record were left in place, record().valid in start() could be true
        // before the new engine has run.
        QFile::remove(m_record);
        m_window = new DRUI;
        m_window->InitWindow();
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void startsWithTheFullArgumentListThenVolumeAndSeek()
    {
        // 125 seconds: the test then expects "seek 125 2" right after the volume command, and a
        // clock of at least 125000 ms.
        m_window->SetStartPosition(125);
        start({});
        // The engine writes its pictures into a private folder of ours whose
        // name it can parse, whatever the user's folders are called.
        QStringList arguments = record().arguments;
        // If "-vf" were missing, indexOf would return -1 and vf would be 0. The prefix would then
        // come from "-demuxer" and the checks below would fail.
        const int vf = int(arguments.indexOf("-vf")) + 1;
        // Strips the "screenshot=" part, leaving the folder path the engine was given.
        const QString prefix = arguments.value(vf).mid(int(strlen("screenshot=")));
        QVERIFY2(IsSafeEnginePrefix(prefix) && QFileInfo(prefix).isDir(), qPrintable(prefix));
        // The mask keeps the user, group and other bits of Qt's permission flags, so the folder
        // must give its user read, write and execute access and give no one else anything.
        QCOMPARE(QFile::permissions(prefix) & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        // The folder name differs on each run, so it is replaced with a fixed placeholder before
        // the whole list is compared as a literal.
        arguments[vf] = "screenshot=<prefix>";
        QCOMPARE(arguments,
                 QStringList({"-demuxer", "lavf", "-ni", "-slave", "-quiet", "-wid",
                              QString::number(m_window->VideoSurface()->winId()), "-vo", "xv,x11,", "-zoom",
                              "-lavdopts", "threads=4", "-vf", "screenshot=<prefix>", "-af",
                              "channels=6,volume=5.1:1", m_media}));
        // Volume comes first and the start seek second, as the first two commands sent after
        // launch.
        QTRY_COMPARE(commands().mid(0, 2), QList<QByteArray>({"volume 50 2", "seek 125 2"}));
        QVERIFY(m_window->ElapsedMs() >= 125000);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::VideoPage));
        QVERIFY(seekBar()->isEnabled());
        QCOMPARE(seekBar()->maximum(), 8);
    }

    void pollsTwiceASecondAndAdvancesTheClockBy507()
    {
        // Every get_time_length the window sends is expected to be followed directly by
        // get_time_pos; the send time of each such pair is taken as one poll.
        start({"on get_time_length ANS_LENGTH=8.02", "on get_time_pos ANS_TIME_POSITION={n}.0"});
        QTRY_VERIFY_WITH_TIMEOUT(count("get_time_pos") >= 4, 5000);
        const FakeEngineRecord r = record();
        QList<qint64> polls;
        for (int i = 0; i < r.stdinLines.size(); ++i) {
            if (r.stdinLines[i].second == "get_time_length") {
                QCOMPARE(r.stdinLines.value(i + 1).second, QByteArray("get_time_pos"));
                polls << r.stdinLines[i].first;
            }
        }
        // Gaps between 350 and 1000 ms allow for timer slack around a poll every half second.
        for (int i = 1; i < polls.size(); ++i)
            QVERIFY2(polls[i] - polls[i - 1] > 350 && polls[i] - polls[i - 1] < 1000,
                     qPrintable(QString::number(polls[i] - polls[i - 1])));
        // The clock moves in whole steps of 507 ms, at least one step per poll. For example, 4
        // polls need at least 2028 ms.
        QCOMPARE(m_window->ElapsedMs() % 507, 0);
        QVERIFY(m_window->ElapsedMs() / 507 >= polls.size());
        // The label shows the window's clock of the previous tick.
        QTRY_VERIFY(elapsed()->text().startsWith("00:00:0"));
        QCOMPARE(total()->text(), QStringLiteral(" 00:00:08"));
    }

    void pauseHoldsClockAndOutputAndResumeContinues()
    {
        // The fake answers only when it receives pause, so its length line arrives while the
        // window is paused.
        start({"on pause ANS_LENGTH=99"});
        QTRY_VERIFY(count("get_time_pos") >= 1);
        // Called while playing, VideoPlay pauses.
        m_window->VideoPlay(); // the playing path again: pause
        QTRY_COMPARE(count("pause"), 1);
        QVERIFY(!m_window->IsPlaying());
        QCOMPARE(iconImage(child<QPushButton>("playButton")), picture(":/image/play.png"));
        const qint64 clock = m_window->ElapsedMs();
        const int polls = count("get_time_pos");
        // While paused, the window holds the engine's answer unread, and the total shows
        // "--:--:--" rather than 99.
        QTRY_VERIFY(m_window->EngineProcess()->heldLineCount() == 1);
        QCOMPARE(total()->text().trimmed(), QStringLiteral("--:--:--"));
        // 1200 ms covers more than two poll intervals.
        QTest::qWait(1200); // a paused window must not poll
        QCOMPARE(count("get_time_pos"), polls);
        QCOMPARE(m_window->ElapsedMs(), clock);

        // Resuming sends no second pause. The count stays at 1, and once the held line is
        // delivered the total shows the 8 seconds given to start(), not 99.
        m_window->VideoPlay(); // resume: no command, the held answer arrives
        QVERIFY(m_window->IsPlaying());
        QTRY_COMPARE(total()->text(), QStringLiteral(" 00:00:08"));
        QCOMPARE(iconImage(child<QPushButton>("playButton")), picture(":/image/pause.png"));
        QTRY_VERIFY(count("get_time_pos") > polls);
        QCOMPARE(count("pause"), 1);
    }

    void seekBarSeeksOnReleaseAndByClick()
    {
        // With a length of 3600 the bar runs from 0 to 3600, so a click at a quarter of its width
        // maps to 900.
        start({}, 3600);
        // Waiting for the startup volume command ensures the engine is running before the bar is
        // used.
        QTRY_VERIFY(count("volume 50 2") == 1);
        m_window->SliderPress();
        m_window->SliderSeek(30);
        m_window->SliderSeek(40);
        // While the slider is pressed, drag values only move the handle.
        QCOMPARE(count("seek 40 2"), 0); // nothing while dragging
        m_window->SliderRelease();
        QTRY_COMPARE(count("seek 40 2"), 1);
        // Release seeks to the last dragged value, 40, and sets the clock to 40 × 1000 ms at once.
        QCOMPARE(m_window->ElapsedMs(), 40000);
        QCOMPARE(elapsed()->text(), QStringLiteral("00:00:40"));

        m_window->VideoPlay(); // pause, then a click resumes
        QVERIFY(!m_window->IsPlaying());
        // Mouse clicks need the window shown and exposed so the bar has real geometry.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QSlider *bar = seekBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, bar->height() / 2));
        QTRY_COMPARE(count("seek 900 2"), 1);
        QVERIFY(m_window->ElapsedMs() >= 900000);
        // A click seek while paused also resumes playback.
        QVERIFY(m_window->IsPlaying());
        QCOMPARE(bar->value(), 900);

        // A click where the handle already is sends nothing more.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, bar->height() / 2));
        // The engine records "quit" as its end. Any command the second click sent would have
        // reached it before that, so the count can be checked after the wait.
        m_window->StopBtn();
        QTRY_COMPARE(record().end, QStringLiteral("quit"));
        QCOMPARE(count("seek 900 2"), 1);
    }

    void volumeAndMute()
    {
        start({});
        // The slider sends "pausing_keep volume 80 100". Mute then sends "volume 0 100", and
        // unmute sends "volume 50 100" and sets the slider to 50, not 80.
        m_window->VolumeSliderSeek(80);
        m_window->VolumeBtn();
        m_window->VolumeBtn();
        QTRY_VERIFY(count("volume 50 100") == 1);
        const QList<QByteArray> sent = commands();
        // The slice starts at the slider's command, so the startup "volume 50 2" is left out.
        QCOMPARE(sent.mid(sent.indexOf("pausing_keep volume 80 100")),
                 QList<QByteArray>({"pausing_keep volume 80 100", "volume 0 100", "volume 50 100"}));
        QCOMPARE(child<QSlider>("volumeSlider")->value(), 50);
        m_window->VolumeSliderSeek(0);
        QCOMPARE(iconImage(child<QPushButton>("volumeButton")), picture(":/image/no-volume.png"));
        // A negative value is sent as 0, so "pausing_keep volume 0 100" appears twice.
        m_window->VolumeSliderSeek(-3); // treated as 0
        QTRY_VERIFY(count("pausing_keep volume 0 100") == 2);
    }

    // Pending choices saved by RememberStreams are sent before the switch that follows from the
    // engine's stream lines.
    void streamMenusFollowTheEngine_data()
    {
        QTest::addColumn<int>("pendingAudio");
        QTest::addColumn<int>("pendingSubtitle");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("no pending choice")
            << -1 << -1 << QList<QByteArray>({"pausing_keep switch_audio 0"});
        QTest::newRow("pending choices come first")
            << 1 << 0 << QList<QByteArray>({"sub_demux 0", "switch_audio 1", "pausing_keep switch_audio 0"});
    }
    void streamMenusFollowTheEngine()
    {
        QFETCH(int, pendingAudio);
        QFETCH(int, pendingSubtitle);
        QFETCH(QList<QByteArray>, expected);
        QMenu *audio = child<QMenu>("audioTrackMenu");
        QMenu *subtitles = child<QMenu>("subtitleTrackMenu");
        // The menu is filled first with four stale entries, to check that the engine's stream
        // lines replace the contents rather than add to them.
        for (const char *old : {"Disable", "Audio 1", "Audio 2", "Audio 3"})
            audio->addAction(QString::fromLatin1(old));
        m_window->SetCurrentPlaylist("00001.mpls", false);
        // RememberStreams uses the same playlist name as the one just set, so the pending choice
        // belongs to this playback.
        if (pendingAudio >= 0)
            m_window->RememberStreams("00001.mpls", pendingAudio, pendingSubtitle);
        // Two audio lines come before the subtitle line, giving Disable, Audio 1 and Audio 2. The
        // audio line after the subtitle is not counted.
        start({"@50 Playing /videos/b.mkv.",
               "@60 [lavf] stream 1: audio (aac), -aid 0, -alang eng, English audio",
               "@70 [lavf] stream 2: audio (aac), -aid 1, -alang deu, Deutsch",
               "@80 [lavf] stream 3: subtitle (srt), -sid 0, -slang eng",
               "@90 [lavf] stream 4: audio (aac), -aid 2, after the subtitle: not counted",
               "@100 VIDEO:  [H264]  640x360  24bpp  25.000 fps   80.9 kbps ( 9.9 kbyte/s)"});
        QTRY_COMPARE(audio->actions().size(), 3);
        QStringList texts;
        for (QAction *a : audio->actions())
            texts << a->text() + (a->isChecked() ? "*" : "");
        // The first audio stream is checked, and the window tells the engine so with "pausing_keep
        // switch_audio 0".
        QCOMPARE(texts, QStringList({"Disable", "Audio 1*", "Audio 2"}));
        // The subtitle menu ends up with two entries, the first of them checked.
        QCOMPARE(subtitles->actions().size(), 2);
        QVERIFY(subtitles->actions().at(0)->isChecked());
        QTRY_VERIFY(commands().contains("pausing_keep switch_audio 0"));
        QList<QByteArray> streamCommands;
        for (const QByteArray &c : commands())
            if (c.contains("switch_audio") || c.contains("sub_demux"))
                streamCommands << c;
        QCOMPARE(streamCommands, expected);
    }

    void fullScreenOnlyWhilePlaying()
    {
        auto *table = m_window->findChild<QWidget *>("playListTable");
        // The seek bar's parent stands for the whole control bar, which full screen hides.
        QWidget *strip = seekBar()->parentWidget(); // the control bar
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        start({});
        table->show();
        // Double-clicking the video surface while playing enters full screen, which hides both the
        // control bar and the playlist table.
        QTest::mouseDClick(m_window->VideoSurface(), Qt::LeftButton);
        QVERIFY(m_window->IsFullScreenMode());
        QVERIFY(!strip->isVisible());
        QVERIFY(!table->isVisible());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(!m_window->IsFullScreenMode());
        QVERIFY(strip->isVisible());
        // The table was hidden by entering full screen and stays hidden afterwards.
        QVERIFY(!table->isVisible()); // leaving full screen does not bring the list back
        // The now-playing label names the file on the video page.
        QTRY_COMPARE(m_window->findChild<QLabel *>("nowPlaying")->text(),
                     "    " + QFileInfo(m_media).fileName());

        m_window->StopBtn();
        // Once playback has stopped, a double-click leaves full screen off.
        QTest::mouseDClick(m_window->VideoSurface(), Qt::LeftButton);
        QVERIFY(!m_window->IsFullScreenMode());
    }

    void leavingTheVideoPageLeavesFullScreen_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("page");
        // "stop" and "navigation" name the window call used to leave the page; an empty value
        // means the engine's own output or exit ends playback.
        QTest::newRow("stop") << QByteArray() << "stop" << int(DRUI::StartPage);
        // The engine prints its end line and exits right after; the exit ends.
        QTest::newRow("end of file") << QByteArray("@300 Exiting... (End of file)\n@310 !exit 0") << ""
                                     << int(DRUI::StartPage);
        QTest::newRow("engine fails") << QByteArray("@300 !exit 1") << "" << int(DRUI::StartPage);
        QTest::newRow("disc menu") << QByteArray() << "navigation" << int(DRUI::DiscMenuPage);
    }
    void leavingTheVideoPageLeavesFullScreen()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, how);
        QFETCH(int, page);
        QWidget *controls = seekBar()->parentWidget();
        // Two separate bars are checked: the seek bar's parent and menuButton1's parent, and full
        // screen hides both.
        QWidget *strip = child<QWidget>("menuButton1")->parentWidget();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // The script is split at newlines into separate script lines; the disc-menu row starts
        // with sourceKind 2.
        start(script.isEmpty() ? QList<QByteArray>() : script.split('\n'), 8,
              page == int(DRUI::DiscMenuPage) ? 2 : 0);
        // The mode flag changes at once, but the top-level window's full-screen state follows
        // through the window system, hence the QTRY.
        m_window->FullScreenBtn();
        QVERIFY(m_window->IsFullScreenMode());
        QTRY_VERIFY(m_window->isFullScreen());
        QVERIFY(!controls->isVisible() && !strip->isVisible());
        if (how == "stop")
            m_window->StopBtn();
        else if (how == "navigation")
            m_window->Navigation();
        // In the end-of-file and failure rows nothing is called here; the engine's output or exit
        // alone moves the page.
        QTRY_COMPARE(m_window->CurrentPage(), page);
        QVERIFY(!m_window->IsFullScreenMode());
        QTRY_VERIFY(!m_window->isFullScreen());
        QVERIFY(controls->isVisible() && strip->isVisible());
        // The button works again with the next playback.
        QFile::remove(m_record);
        start({});
        m_window->FullScreenBtn();
        QVERIFY(m_window->IsFullScreenMode());
    }

    void endOfFileReturnsToTheStartPage()
    {
        // The end line and the exit come together; the page changes only once the process has
        // exited.
        start({"@300 Exiting... (End of file)", "@300 !exit 0"});
        QTRY_COMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        QVERIFY(m_window->IsStopped());
        QVERIFY(!m_window->IsPlaying());
        QVERIFY(m_window->PlayingPath().isEmpty());
        QVERIFY(!seekBar()->isEnabled());
        // Elapsed resets to zero with a trailing space, and the total keeps the media's 8 seconds.
        QCOMPARE(elapsed()->text(), QStringLiteral("00:00:00 "));
        QCOMPARE(total()->text(), QStringLiteral(" 00:00:08"));
        QCOMPARE(iconImage(child<QPushButton>("playButton")), picture(":/image/play.png"));
        QCOMPARE(record().end, QStringLiteral("exit 0"));
        // Play again starts afresh from the beginning.
        m_window->VideoPlay();
        // From the start page, VideoPlay switches to the video page at once, with no wait.
        QCOMPARE(m_window->CurrentPage(), int(DRUI::VideoPage));
    }

    // The media can print the engine's end words: a title tag, or a file
    // name that MPlayer echoes in its "Playing" line. Only the engine's own
    // end counts, and that is its process ending, whatever it printed.
    void forgedEndLinesChangeNothing()
    {
        // The fake engine exits only when it receives a screenshot command, and it prints no end
        // line before doing so.
        start({"@20 Playing clip",
               "@20 Exiting... (End of file).mkv.",
               "@20 Clip info:",
               "@20  title: Live at the Apollo (Quit)",
               "@20 Exiting... (Quit)",
               "on get_time_length ANS_LENGTH=8.02",
               "on screenshot !exit 0"});
        // Lines arrive in order: once the answer is shown, the forged lines
        // have all been read.
        QTRY_COMPARE(total()->text(), QStringLiteral(" 00:00:08"));
        QCOMPARE(m_window->CurrentPage(), int(DRUI::VideoPage));
        QVERIFY(m_window->IsPlaying());
        QVERIFY(!m_window->IsStopped());
        // "q" would mean the window had taken a forged line as the end and told the engine to
        // quit.
        QVERIFY(!commands().contains("q"));

        // The process ends without a word: that is the end.
        m_window->Snapshot();
        QTRY_COMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        QVERIFY(m_window->IsStopped());
        QVERIFY(!m_window->IsPlaying());
        QCOMPARE(iconImage(child<QPushButton>("playButton")), picture(":/image/play.png"));
    }

    // A paused window whose engine is made to play on by a command without
    // "pausing_keep" plays on too.
    void unpausingCommandResumesTheWindow_data()
    {
        // Both rows pick a command sent without "pausing_keep": 0 is mute, 1 is snapshot.
        QTest::addColumn<int>("action");
        QTest::newRow("mute") << 0;
        QTest::newRow("snapshot") << 1;
    }
    void unpausingCommandResumesTheWindow()
    {
        QFETCH(int, action);
        start({"on get_time_length ANS_LENGTH=8.02", "on get_time_pos ANS_TIME_POSITION={n}.0"});
        QTRY_VERIFY(count("get_time_pos") >= 1);
        m_window->VideoPlay(); // pause
        QVERIFY(!m_window->IsPlaying());
        const int polls = count("get_time_pos");
        const qint64 clock = m_window->ElapsedMs();

        // A pausing_keep command leaves it paused.
        m_window->VolumeSliderSeek(30);
        // Pending events are processed so that any reaction to the volume command has happened
        // before the check.
        QCoreApplication::processEvents();
        QVERIFY(!m_window->IsPlaying());

        if (action == 0)
            m_window->VolumeBtn();
        else
            m_window->Snapshot();
        QTRY_VERIFY(m_window->IsPlaying());
        QCOMPARE(iconImage(child<QPushButton>("playButton")), picture(":/image/pause.png"));
        QTRY_VERIFY(count("get_time_pos") > polls);
        QTRY_VERIFY(m_window->ElapsedMs() > clock);
        // The window resumes without sending a second pause.
        QCOMPARE(count("pause"), 1);
    }

    // The engine may end while the window is paused; the window still sees
    // the end and leaves the video page.
    void endWhilePausedIsDelivered()
    {
        // All three replies are sent only once pause arrives, so the end reaches a window that is
        // already paused.
        start({"on pause ANS_LENGTH=99", "on pause Exiting... (End of file)", "on pause !exit 0"});
        QTRY_VERIFY(count("get_time_pos") >= 1);
        m_window->VideoPlay(); // pause
        QTRY_COMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        QVERIFY(m_window->IsStopped());
        QVERIFY(!m_window->IsPlaying());
        QCOMPARE(record().end, QStringLiteral("exit 0"));
    }

    // However many stream lines a clip forges, the menus stay within what
    // the engine can announce, and loose ", -aid " lines count for nothing.
    void streamMenusAreCapped()
    {
        QMenu *audio = child<QMenu>("audioTrackMenu");
        start({"@10 Playing /videos/b.mkv.",
               "@10 [lavf] stream 0: audio (aac), -aid 0",
               "@10 !flood 2000 [lavf] stream {i}: audio (aac), -aid {i}",
               "@10 !flood 2000 , -aid {i}",
               "@20 VIDEO:  [H264]  forged"});
        // Over four thousand forged stream lines produce Disable plus 256 audio entries, the last
        // one named "Audio 256".
        QTRY_COMPARE(audio->actions().size(), 257);
        QCOMPARE(audio->actions().last()->text(), QStringLiteral("Audio 256"));
    }

    // A clip can print thousands of forged screenshot lines: the log says
    // so once per playback.
    void ignoredLinesAreLoggedOncePerPlayback()
    {
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        // The log file is read from the current folder, so the test switches into a temporary one.
        // The guard restores the message handler and the folder even if a check returns early.
        QVERIFY(QDir::setCurrent(work.path()));
        InstallLogHandler();
        auto restore = qScopeGuard([&] {
            qInstallMessageHandler(nullptr);
            QDir::setCurrent(previous);
        });
        const QList<QByteArray> script{"@10 !flood 5000 *** screenshot '/tmp/forged{i}.png' ***",
                                       "on get_time_length ANS_LENGTH=8.02"};
        // After the first playback the log holds one line and after the second two, despite 5000
        // forged lines each time.
        for (int playback = 1; playback <= 2; ++playback) {
            start(script);
            QTRY_COMPARE(total()->text(), QStringLiteral(" 00:00:08"));
            m_window->StopBtn();
            // The label is cleared so the next playback's wait must see a fresh answer, not the
            // text left from the one before.
            total()->clear();
            QFile log(work.filePath("Log.txt"));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QCOMPARE(log.readAll().count("Ignored a screenshot line"), playback);
            // Removing the record makes the next start() wait for the new engine.
            QFile::remove(m_record);
        }
    }

    void engineThatDiesIsTreatedAsTheEnd_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("killFromOutside");
        // Three ways the engine can die: a kill from outside, a crash, and an immediate exit with
        // status 1.
        QTest::newRow("killed mid-play") << QByteArray() << true;
        QTest::newRow("crashes") << QByteArray("@200 !crash") << false;
        QTest::newRow("gives up at once") << QByteArray("@0 !exit 1") << false;
    }
    void engineThatDiesIsTreatedAsTheEnd()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, killFromOutside);
        start(script.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{script});
        if (killFromOutside) {
            // The pid is known only once the engine has written it to the record.
            QTRY_VERIFY(record().pid > 0);
            ::kill(pid_t(record().pid), SIGKILL);
        }
        QTRY_COMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        QVERIFY(m_window->IsStopped());
        QVERIFY(!m_window->IsPlaying());
        QVERIFY(!seekBar()->isEnabled());
    }

    void floodsAndHugeLinesLeaveTheWindowResponsive()
    {
        // The script sends a 200000-line flood, a 1 MiB line, and a length answer split across two
        // lines.
        start({"@10 !flood 200000", "@20 !long 1048576", "@30 \nANS_LENGTH=42.0",
               "on get_time_length ANS_LENGTH=42.0"});
        // As in the other tests, the total shows the 8 seconds given to start(), not the 42 the
        // answers claim. The longer timeout allows time for the flood to be read first.
        QTRY_VERIFY_WITH_TIMEOUT(total()->text() == QStringLiteral(" 00:00:08"), 10000);
        // The process buffer stays under 2 MiB even though a single line is 1 MiB.
        QVERIFY(m_window->EngineProcess()->bufferedBytes() < 2 * 1024 * 1024);
        m_window->StopBtn();
        // Stop switches pages at once, so no QTRY is needed.
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
    }

    void snapshotTakeover()
    {
        QTemporaryDir shots;
        // The output path file names the folder for snapshots, with a trailing slash.
        const QString appData = m_home.filePath("data") + "/Velmora BluRay Player/";
        QDir().mkpath(appData);
        {
            QFile out(appData + "OutputPath.txt");
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QFile::encodeName(shots.path() + "/"));
        }
        // A file outside every snapshot folder, whose name a forged screenshot line uses; it must
        // survive.
        const QString bystander = m_home.filePath("notes.txt");
        {
            QFile notes(bystander);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("my notes");
        }
        // Two screenshot lines arrive unasked, one naming the bystander file and one naming a file
        // in the engine's own folder. "!snapshot" answers only a real screenshot command.
        start({"@50 *** screenshot '" + QFile::encodeName(bystander) + "' ***",
               "@500 *** screenshot '{vf}0007.png' ***", // not asked for
               "on screenshot !snapshot"});
        QTRY_VERIFY(record().arguments.contains("-vf"));
        const QStringList arguments = record().arguments;
        const QString engineFolder = arguments.value(arguments.indexOf("-vf") + 1).mid(int(strlen("screenshot=")));
        const QString forged = engineFolder + "0007.png";
        // A real file is placed at the forged name, so a window that acted on the line would find
        // something to move.
        QVERIFY(QFile::copy(":/image/play.png", forged));
        // 800 ms gives the forged lines time to be read and handled.
        QTest::qWait(800);
        QVERIFY(QFile::exists(bystander));
        QVERIFY(QFile::exists(forged));
        QVERIFY(QDir(shots.path()).isEmpty());

        m_window->SetSnapshotFormat("JPG");
        m_window->Snapshot();
        // Only the snapshot that was asked for arrives, named Snapshot- followed by the date and
        // time and ".JPG" in the chosen format.
        QTRY_COMPARE(QDir(shots.path()).entryList(QDir::Files).size(), 1);
        const QString name = QDir(shots.path()).entryList(QDir::Files).first();
        QVERIFY2(QRegularExpression("^Snapshot-\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.JPG$").match(name).hasMatch(),
                 qPrintable(name));
        QFile shot(shots.filePath(name));
        QVERIFY(shot.open(QIODevice::ReadOnly));
        QVERIFY(shot.read(3) == QByteArray("\xFF\xD8\xFF"));
        // The engine's real picture has left its folder, while the forged 0007.png is still there
        // untouched.
        QTRY_COMPARE(QDir(engineFolder).entryList({"0*.png"}), QStringList({"0007.png"}));
        QVERIFY(QFile::exists(bystander));
    }
};

// QTEST_MAIN creates the application and runs the private slots. The class is defined in this
// .cpp, so the moc output is included here.
QTEST_MAIN(DruiPlaybackTest)
#include "druiplaybacktest.moc"
