// Opening media into the play list and moving through it, with the real
// ffmpeg as the probe and the fake engine as the player.

#include "engine/engineprocess.h"
#include "fakeenginescript.h"
#include "mainwindow/drui.h"
#include "media/durationprobe.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A listening TCP socket on the loopback address: whatever connects to it
// waits in its queue, where connected() finds it.
class Listener
{
public:
    // Binding to port 0 on the loopback address lets the system pick a free port, which
    // getsockname reads back. If any call fails, m_port stays 0, which the test checks as port() >
    // 0.
    Listener()
    {
        // The socket is non-blocking, so accept() in connected() returns at once when nothing is
        // queued instead of hanging the test.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), size) != 0
            || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }
    // Takes at most one queued connection per call and closes it, so a second call reports false
    // unless another client connected meanwhile.
    bool connected() const
    {
        const int client = ::accept(m_fd, nullptr, nullptr);
        if (client < 0)
            return false;
        ::close(client);
        return true;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace

// Each test gets a fresh DRUI from init() and an empty engine record. The clips, the FIFO and the
// redirected home folder are made once in initTestCase() and shared by every test.
class DruiPlayListTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Path of the fake engine's script file, which init() and cleanup() reset to answer
    // get_time_pos with 1.0.
    QString m_script;
    // Path of the JSON record the fake engine writes; removing it before an action means record()
    // shows only what that action caused.
    QString m_record;
    QStringList m_clips; // 2 s, 3 s, 4 s
    // Owned here: created in init(), deleted in cleanup(); several tests call InitWindow() again
    // on the same object to rebuild it.
    DRUI *m_window = nullptr;

    QTableWidget *table() { return m_window->findChild<QTableWidget *>("playListTable"); }
    FakeEngineRecord record() { return LoadFakeEngineRecord(m_record); }
    // Calls record() twice, reading the file each time. With no arguments, value(-1) yields an
    // empty string, so waits on it simply keep retrying.
    QString playedPath() { return record().arguments.value(record().arguments.size() - 1); }

    QSlider *seekBar() { return m_window->findChild<QSlider *>("seekBar"); }
    QString totalText() { return m_window->findChild<QLabel *>("totalLabel")->text(); }

    // The duration text sits in the row's PLAY_LIST_INFO under Qt::UserRole; it stays empty until
    // that row's probe has ended.
    QStringList durations()
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << table()->item(row, 0)->data(Qt::UserRole).value<PLAY_LIST_INFO>().strDuration;
        return texts;
    }

    // Puts a probe program where start-up copies the shipped one; the next
    // window build puts the shipped one back.
    void replaceProbe(const QByteArray &script)
    {
        const QString tool = media::ProbeToolPath();
        // Removing first means the new script is a fresh file, not a rewrite of the shipped binary
        // in place.
        QFile::remove(tool);
        QFile f(tool);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script);
        f.close();
        // Owner-only read, write and execute is enough for the window to run the script through
        // its "#!/bin/sh" line.
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // n copies of the first clip, named so that a probe script can tell them apart.
    QStringList copies(const QString &stem, int n)
    {
        QStringList paths;
        for (int i = 0; i < n; ++i) {
            // m_home lives for the whole run, so a later test asking for the same stem reuses the
            // copies already made.
            paths << m_home.filePath(QStringLiteral("%1-%2.mkv").arg(stem).arg(i));
            if (!QFile::exists(paths.last()))
                QFile::copy(m_clips[0], paths.last());
        }
        return paths;
    }

    QStringList rowTexts()
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << table()->item(row, 0)->text();
        return texts;
    }

    // What the window's drop handling hands on: the MIME data's URLs.
    void drop(const QList<QUrl> &urls, const QString &text = QString())
    {
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        // A folder that is no disc tree is answered by the message box.
        bool answered = false;
        // The timer fires inside the modal message box's own event loop, while OpenDropped has not
        // yet returned, and closes the box so the drop can finish.
        QTimer::singleShot(100, this, [&answered] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                answered = true;
                box->close();
            }
        });
        m_window->OpenDropped(data.urls());
        // A box is expected exactly when one URL was dropped and it names a local folder; any
        // other drop must not show one.
        QCOMPARE(answered, urls.size() == 1 && QFileInfo(urls.first().toLocalFile()).isDir());
    }

    void openAll()
    {
        m_window->OpenMediaFiles(m_clips);
        // The fake engine's last argument is the file it was told to play, so this waits until the
        // first clip has actually reached it.
        QTRY_COMPARE(playedPath(), m_clips[0]);
    }

private slots:
    void initTestCase()
    {
        // HOME and XDG_DATA_HOME point into the temporary folder, so settings, the probe tool and
        // the recent-paths file never touch the user's real ones.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
        m_script = m_home.filePath("script.txt");
        m_record = m_home.filePath("record.json");
        SetFakeEngineFiles(m_script, m_record);
        int seconds = 2;
        // The names hold a space, double quotes and a non-ASCII letter, so paths must survive
        // every hand-over to the engine and probe intact.
        for (const char *name : {"first clip.mkv", "second \"quoted\".mkv", "third é.mkv"}) {
            const QString path = m_home.filePath(QString::fromUtf8(name));
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                    QStringLiteral("testsrc=duration=%1:size=64x48:rate=5").arg(seconds++), path});
            QVERIFY(ffmpeg.waitForFinished(30000));
            QCOMPARE(ffmpeg.exitCode(), 0);
            m_clips << path;
        }
        // The FIFO is made once here and reused by the tests on non-regular files and drops.
        QCOMPARE(::mkfifo(QFile::encodeName(m_home.filePath("fifo.mkv")).constData(), 0600), 0);
    }

    void init()
    {
        QVERIFY(WriteFakeEngineScript(m_script, {"on get_time_pos ANS_TIME_POSITION=1.0"}));
        // Removing the record means playedPath() starts empty until the new window's engine writes
        // one.
        QFile::remove(m_record);
        m_window = new DRUI;
        m_window->InitWindow();
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        // Removing the probe tool lets the next window build put the shipped one back, undoing any
        // replaceProbe() script.
        QFile::remove(media::ProbeToolPath());
        QVERIFY(WriteFakeEngineScript(m_script, {"on get_time_pos ANS_TIME_POSITION=1.0"}));
        // Clearing the recent-paths file keeps one test's remembered paths out of the next
        // window's menu.
        QFile::remove(m_home.filePath("data/Velmora BluRay Player/RecentConfig.txt"));
    }

    void openingListsProbedFilesAndPlaysTheFirst()
    {
        openAll();
        // Row text is the file name after four spaces; quotes and accents appear unescaped.
        QCOMPARE(rowTexts(), QStringList({"    first clip.mkv", "    second \"quoted\".mkv", "    third é.mkv"}));
        QTRY_COMPARE(durations(), QStringList({"00:00:02", "00:00:03", "00:00:04"}));
        for (int row = 0; row < 3; ++row) {
            // Rows are 20 pixels high and stacked with no gap, so row n starts at 20 * n.
            QCOMPARE(table()->rowHeight(row), 20);
            QCOMPARE(table()->rowViewportPosition(row), 20 * row);
        }
        // Only the playing row carries an icon.
        QVERIFY(!table()->item(0, 0)->icon().isNull());
        QVERIFY(table()->item(1, 0)->icon().isNull());
        // The seek bar's maximum is the playing file's length in seconds: 2 for the first clip,
        // also shown in the total label after a leading space.
        QCOMPARE(seekBar()->maximum(), 2);
        QCOMPARE(totalText(), QStringLiteral(" 00:00:02"));

        // Opening a listed path again adds nothing and plays it.
        m_window->OpenMediaFiles({m_clips[2]});
        QTRY_COMPARE(playedPath(), m_clips[2]);
        QCOMPARE(table()->rowCount(), 3);
        QVERIFY(!table()->item(2, 0)->icon().isNull());
        QVERIFY(table()->item(0, 0)->icon().isNull());
    }

    // Left for later at start-up, the play list is built by the first paint,
    // or sooner by the first files opened (say, from the command line).
    void playListLeftForLater()
    {
        // With the list left for later, no table exists until something builds it.
        m_window->InitWindow(/*playListLater=*/true);
        QVERIFY(!table());
        openAll();
        QVERIFY(table());
        QCOMPARE(rowTexts().size(), 3);
        QVERIFY(!table()->item(0, 0)->icon().isNull());
        // Files opened before the first paint build the table but do not show it.
        QVERIFY(!table()->isVisibleTo(m_window));

        m_window->InitWindow(true);
        QVERIFY(!table());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(table());
        QVERIFY(!table()->isVisibleTo(m_window));
        // The table is built inside the same container that holds the video surface's parent.
        QCOMPARE(table()->parentWidget(), m_window->VideoSurface()->parentWidget()->parentWidget());
    }

    void theFirstFilePlaysBeforeAnyProbeEnds()
    {
        // Every probe takes a second; the window must not wait for them.
        replaceProbe("sleep 1\nexec ffprobe -v error -show_entries format=duration -of json \"$@\"\n");
        // All five are copies of the 2 s clip, so every duration should read 00:00:02.
        const QStringList paths = copies("slow", 5);
        QElapsedTimer clock;
        clock.start();
        m_window->OpenMediaFiles(paths);
        // 900 ms is under the one-second sleep of even a single probe, so returning this soon
        // proves OpenMediaFiles did not wait for any.
        QVERIFY2(clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed()) + " ms"));
        QCOMPARE(table()->rowCount(), 5);
        QCOMPARE(durations(), QStringList(5));
        QVERIFY(m_window->EngineProcess());
        // Zero until the first row's probe ends and supplies a length.
        QCOMPARE(seekBar()->maximum(), 0);
        QTRY_COMPARE(playedPath(), paths[0]);
        // Durations fill in as probes end, two at a time; the first one's
        // becomes the length of what plays.
        QTRY_COMPARE_WITH_TIMEOUT(durations(), QStringList(5, "00:00:02"), 15000);
        QCOMPARE(seekBar()->maximum(), 2);
        QCOMPARE(totalText(), QStringLiteral(" 00:00:02"));
        // Once every duration is in, no probe is left running or waiting.
        QVERIFY(m_window->DurationProbe()->IsIdle());
    }

    void theEndOfTheFirstFileLetsProbesFinish()
    {
        replaceProbe("sleep 0.5\nexec ffprobe -v error -show_entries format=duration -of json \"$@\"\n");
        // At 100 ms the fake engine reports end of file and at 150 ms exits, long before the 0.5 s
        // probes finish.
        QVERIFY(WriteFakeEngineScript(m_script, {"@100 Exiting... (End of file)", "@150 !exit 0"}));
        const QStringList paths = copies("ends", 5);
        m_window->OpenMediaFiles(paths);
        QTRY_VERIFY(m_window->IsStopped() && m_window->PlayingPath().isEmpty());
        // Unlike StopBtn(), reaching the end of the file leaves the probe queue running.
        QVERIFY(!m_window->DurationProbe()->IsIdle());
        QTRY_COMPARE_WITH_TIMEOUT(durations(), QStringList(5, "00:00:02"), 15000);
    }

    void stopAndANewOpenCancelWaitingProbes()
    {
        const QString log = m_home.filePath("probes.log");
        QFile::remove(log);
        // Probes run side by side and append their second argument in any order, so the log is
        // sorted before it is compared.
        const auto started = [&log] {
            QFile f(log);
            QStringList lines;
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
            lines.sort();
            return lines;
        };
        // Probes of "old-" copies hang until killed; the others answer.
        replaceProbe("printf '%s\\n' \"$2\" >> '" + QFile::encodeName(log) + "'\n"
                     "case \"$2\" in *old-*) exec sleep 1000 ;; esac\n"
                     "exec ffprobe -v error -show_entries format=duration -of json \"$@\"\n");
        const QStringList old = copies("old", 6);
        m_window->OpenMediaFiles(old);
        // Only this many probes start at once; the rest of the six wait.
        const int limit = m_window->DurationProbe()->MaxParallel();
        // The sorted log equals the first `limit` paths, so exactly those probes have started;
        // with limit = 2 that would be old-0 and old-1.
        QTRY_COMPARE(started(), old.first(limit));
        m_window->StopBtn();
        // Stopping cancels both the hanging probes and the waiting ones.
        QVERIFY(m_window->DurationProbe()->IsIdle());

        // Every path here is already listed, so no row is added; only old[limit] starts a probe,
        // as the next check shows.
        m_window->OpenMediaFiles(old.mid(limit)); // all listed: nothing appended, one probe
        QTRY_COMPARE(started(), old.first(limit + 1));
        QCOMPARE(m_window->DurationProbe()->Waiting(), 0);
        const QStringList fresh = copies("new", 3);
        // The hanging probe of old[limit] is dropped in favour of the three new rows.
        m_window->OpenMediaFiles(fresh); // cancels the hanging probe
        QTRY_COMPARE(durations().mid(6), QStringList(3, "00:00:02"));
        // None of the six old rows ever gets a duration: their probes were cancelled or never ran.
        QCOMPARE(durations().mid(0, 6), QStringList(6));
        // The waiting "old-" paths were never probed.
        QStringList expected = old.first(limit + 1) + fresh;
        expected.sort();
        // The log proves the waiting old paths behind old[limit] never started a probe at all.
        QCOMPARE(started(), expected);
    }

    void forgedDurationTagIsNotTheLength()
    {
        // A tag key that ffmpeg prints raw as "  Duration: 99:59:59".
        const QString clip = m_home.filePath("forged.mp4");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                "testsrc=duration=20:size=64x48:rate=5", "-metadata",
                                "x\n  Duration: 99:59:59=v", "-movflags", "use_metadata_tags", clip});
        QVERIFY(ffmpeg.waitForFinished(60000));
        QCOMPARE(ffmpeg.exitCode(), 0);
        m_window->OpenMediaFiles({clip});
        // The listed duration, seek bar and total label all show the real 20 s, not the text in
        // the tag.
        QTRY_COMPARE(durations(), QStringList{"00:00:20"});
        QCOMPARE(seekBar()->maximum(), 20);
        QCOMPARE(totalText(), QStringLiteral(" 00:00:20"));
    }

    void onlyRegularFilesAreListedOrPlayed()
    {
        const QString fifo = m_home.filePath("fifo.mkv");
        // A FIFO, a device and a folder alone: nothing is listed, probed or played.
        QElapsedTimer clock;
        clock.start();
        m_window->OpenMediaFiles({fifo, "/dev/zero", m_home.path()});
        // The one-second bound would catch any attempt to read the FIFO, which has no writer and
        // would block.
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(table()->rowCount(), 0);
        QVERIFY(!m_window->EngineProcess());
        // The probe object may not exist yet when nothing has been opened.
        QVERIFY(!m_window->DurationProbe() || m_window->DurationProbe()->IsIdle());
        // Among files they are left out; the files open as ever.
        m_window->OpenMediaFiles({fifo, m_clips[1], "/dev/zero", m_clips[2]});
        // The first regular file plays even though a FIFO precedes it in the list.
        QTRY_COMPARE(playedPath(), m_clips[1]);
        QCOMPARE(rowTexts(), QStringList({"    second \"quoted\".mkv", "    third é.mkv"}));
        QTRY_COMPARE(durations(), QStringList({"00:00:03", "00:00:04"}));
        // Nor does a play-list path that became a FIFO reach the engine.
        m_window->StopBtn();
        QFile::remove(m_record);
        // The path is set directly as current media, skipping the checks made when files are
        // opened.
        m_window->SetCurrentMedia(fifo, 0, 0);
        m_window->VideoPlay();
        QVERIFY(m_window->PlayingPath().isEmpty());
    }

    void unsafeDropsOpenNothing_data()
    {
        QTest::addColumn<QString>("url");
        // %1 is replaced with the listener's port, so any process fetching that address would show
        // up as a connection.
        QTest::newRow("relative URL naming a web address") << "file:http://127.0.0.1:%1/movie.mkv";
        QTest::newRow("relative URL reading as an option") << "file:-include=evil.conf";
        QTest::newRow("relative URL naming a file here") << "file:clip.mkv";
        QTest::newRow("remote file") << "file://fileserver/share/movie.mkv";
        QTest::newRow("web address") << "http://127.0.0.1:%1/movie.mkv";
        QTest::newRow("FIFO") << "file://" + m_home.filePath("fifo.mkv");
        QTest::newRow("device") << "file:///dev/zero";
    }
    void unsafeDropsOpenNothing()
    {
        QFETCH(QString, url);
        const Listener listener;
        QVERIFY(listener.port() > 0);
        const QString before = QDir::currentPath();
        // The working folder is the temporary home, where clip.mkv is copied, so a relative
        // "file:clip.mkv" would resolve to a real playable file.
        QVERIFY(QDir::setCurrent(m_home.path()));
        QFile::copy(m_clips[0], m_home.filePath("clip.mkv"));
        drop({QUrl(url.arg(listener.port()))});
        // The working folder is restored at once so later steps and tests see the original.
        QDir::setCurrent(before);
        QCOMPARE(table()->rowCount(), 0);
        QVERIFY(!m_window->EngineProcess());
        // Something that opens, so that a probe of the bad drop would have run by now.
        drop({QUrl::fromLocalFile(m_clips[0])});
        QTRY_COMPARE(durations(), QStringList{"00:00:02"});
        // No connection on the listener means nothing tried to fetch the web address.
        QVERIFY(!listener.connected());
        // No engine argument carries the option-like text from the second row.
        QCOMPARE(record().arguments.filter("include").size(), 0);
    }

    void previousAndNextDoNotWrap()
    {
        openAll();
        // PlayPre on the first row does not wrap to the last; the path stays the first clip.
        m_window->PlayPre(); // first item: nothing
        QCOMPARE(m_window->PlayingPath(), m_clips[0]);
        m_window->PlayNext();
        QTRY_COMPARE(playedPath(), m_clips[1]);
        m_window->PlayNext();
        QTRY_COMPARE(playedPath(), m_clips[2]);
        m_window->PlayNext(); // last item: nothing
        QCOMPARE(m_window->PlayingPath(), m_clips[2]);
        // VideoPlay toggles play and pause here; the following PlayPre both moves back one row and
        // resumes playback.
        m_window->VideoPlay(); // pause; a step resumes and moves on
        QVERIFY(!m_window->IsPlaying());
        m_window->PlayPre();
        QTRY_COMPARE(playedPath(), m_clips[1]);
        QVERIFY(m_window->IsPlaying());
    }

    void stepsNeedAnEngineAndAListedPath()
    {
        // Without an engine running, stepping does nothing and starts none.
        m_window->PlayNext(); // no engine yet
        QVERIFY(!m_window->EngineProcess());
        m_window->OpenMediaFiles({m_clips[0]}); // a single item
        QTRY_COMPARE(playedPath(), m_clips[0]);
        m_window->PlayNext();
        m_window->PlayPre();
        QCOMPARE(m_window->PlayingPath(), m_clips[0]);
        // With one row there is nowhere to step, so the engine is never sent "q".
        QVERIFY(!record().commands().contains("q")); // nothing was stopped
    }

    void chaptersStepWithinABluRayTitle_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("previous");
        QTest::addColumn<QByteArray>("next");
        // Chapter marks 0, 300000, 600000, 900000 appear in seeks as 300, 600, 900. From 200 there
        // is no earlier chapter; next goes to 300.
        QTest::newRow("inside the first chapter") << 200 << QByteArray() << QByteArray("seek 300 2");
        // From 650, inside the chapter starting at 600, previous goes to 300 and next to 900.
        QTest::newRow("inside the third chapter") << 650 << QByteArray("seek 300 2") << QByteArray("seek 900 2");
        QTest::newRow("inside the last chapter") << 950 << QByteArray("seek 600 2") << QByteArray();
    }
    void chaptersStepWithinABluRayTitle()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, previous);
        QFETCH(QByteArray, next);
        const QString disc = m_home.path();
        m_window->SetCurrentMedia(disc, 1000, 2);
        m_window->SetCurrentPlaylist("00001.mpls", false);
        m_window->SetChapterMarks("00001.mpls", {0, 300000, 600000, 900000});
        for (int step = 0; step < 2; ++step) {
            // Step 0 checks PlayPre against `previous`, step 1 checks PlayNext against `next`.
            const QByteArray &expected = step == 0 ? previous : next;
            QFile::remove(m_record);
            m_window->StopBtn();
            // The start position makes the engine receive "seek <position> 2" on play, which the
            // filter below leaves out.
            m_window->SetStartPosition(position);
            m_window->SetCurrentMedia(disc, 1000, 2);
            m_window->VideoPlay();
            QTRY_VERIFY(record().commands().contains("get_time_pos")); // the position is known
            // The short wait gives the fake engine's position answer time to arrive before the
            // step is taken.
            QTest::qWait(50);
            if (step == 0)
                m_window->PlayPre();
            else
                m_window->PlayNext();
            m_window->StopBtn();
            // Waiting for "quit" ensures every command the step sent is in the record before it is
            // read.
            QTRY_COMPARE(record().end, QStringLiteral("quit"));
            QList<QByteArray> seeks;
            for (const QByteArray &c : record().commands())
                if (c.startsWith("seek ") && c != "seek " + QByteArray::number(position) + " 2")
                    seeks << c;
            // An empty expectation means the step must send no seek at all.
            QCOMPARE(seeks, expected.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{expected});
        }
    }

    void doubleClickPlaysThatRow()
    {
        openAll();
        emit table()->cellDoubleClicked(1, 0);
        QTRY_COMPARE(playedPath(), m_clips[1]);
        QCOMPARE(table()->rowCount(), 3);
        // Row 7 does not exist in a three-row list, so nothing changes.
        m_window->PlayListItemDoubleClick(7, 0); // no such row: nothing
        QCOMPARE(m_window->PlayingPath(), m_clips[1]);
    }

    void doubleClickStopsOnce()
    {
        // The engine keeps running on "q" so that every "q" it is sent shows;
        // the row's file is gone, so no second engine replaces the record.
        QVERIFY(WriteFakeEngineScript(m_script, {"@0 !stay"}));
        const QString gone = m_home.filePath("gone.mkv");
        QVERIFY(QFile::copy(m_clips[1], gone));
        m_window->OpenMediaFiles({m_clips[0], gone});
        QTRY_COMPARE(playedPath(), m_clips[0]);
        // The file is deleted after it was listed, so the double click finds its row but no file
        // to play.
        QVERIFY(QFile::remove(gone));
        emit table()->cellDoubleClicked(1, 0);
        // With no playable file, the window falls back to the start page.
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        // Commands reach the engine in order, so once this volume command is recorded every
        // earlier "q" has been too.
        m_window->VolumeSliderSeek(30); // a marker: everything before it has arrived
        QTRY_VERIFY(record().commands().contains("pausing_keep volume 30 100"));
        QCOMPARE(record().commands().count("q"), 1);
        // The first engine's arguments are still the last recorded, so no second engine started.
        QCOMPARE(record().arguments.last(), m_clips[0]); // still the first engine
    }

    void drops_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("played");
        // `played` holds the index in m_clips expected to play, or is empty when nothing should
        // play.
        QTest::newRow("a file") << 1 << false << QString() << "0";
        QTest::newRow("several files: the first") << 3 << false << QString() << "0";
        QTest::newRow("a folder that is no disc: the message, nothing plays") << 0 << true << QString() << "";
        // Only text is dropped, no URLs; a path in plain text must not be opened.
        QTest::newRow("plain text is ignored") << 0 << false << QString("/etc/passwd") << "";
    }
    void drops()
    {
        QFETCH(int, files);
        QFETCH(bool, folder);
        QFETCH(QString, text);
        QFETCH(QString, played);
        QList<QUrl> urls;
        for (int i = 0; i < files; ++i)
            urls << QUrl::fromLocalFile(m_clips[i]);
        // The folder is added after any files; the folder-only row gets a message box, which
        // drop() checks.
        if (folder)
            urls << QUrl::fromLocalFile(m_home.path());
        drop(urls, text);
        if (played.isEmpty()) {
            QCOMPARE(table()->rowCount(), 0);
            QVERIFY(!m_window->EngineProcess());
        } else {
            QTRY_COMPARE(playedPath(), m_clips[played.toInt()]);
            // One row is expected even in the several-files row.
            QCOMPARE(table()->rowCount(), 1);
        }
    }

    void startedPathsAreRemembered()
    {
        openAll();
        m_window->PlayNext();
        QTRY_COMPARE(playedPath(), m_clips[1]);
        // Newest first: the clip started last leads the list.
        QCOMPARE(m_window->RecentPaths(), QStringList({m_clips[1], m_clips[0]}));
        QStringList entries;
        for (QAction *a : m_window->RecentFilesMenu()->actions())
            entries << a->data().toString();
        // Each menu action keeps its path in data(); the final action's data is "Clear Menu".
        QCOMPARE(entries, QStringList({m_clips[1], m_clips[0], "Clear Menu"}));
        QFile file(m_home.filePath("data/Velmora BluRay Player/RecentConfig.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds one path per line, newest first, each ending in a newline.
        QCOMPARE(QString::fromUtf8(file.readAll()), m_clips[1] + "\n" + m_clips[0] + "\n");

        // A rebuilt window reads the list back; Clear empties list, menu and file.
        m_window->InitWindow();
        QCOMPARE(m_window->RecentPaths(), QStringList({m_clips[1], m_clips[0]}));
        m_window->ClearRecentFiles();
        QVERIFY(m_window->RecentPaths().isEmpty());
        QVERIFY(m_window->RecentFilesMenu()->actions().isEmpty());
        // Clearing deletes the file itself rather than leaving it empty.
        QVERIFY(!file.exists());
    }

    void hugeRecentFileStillBuildsTheWindow()
    {
        // Two million lines: the window is built at once with the first hundred.
        QByteArray bytes;
        // About 2,000,000 lines of "/v/<n>.mkv" make a file of tens of megabytes.
        for (int i = 0; i < 2000000; ++i)
            bytes.append("/v/").append(QByteArray::number(i)).append(".mkv\n");
        QFile file(m_home.filePath("data/Velmora BluRay Player/RecentConfig.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        QElapsedTimer clock;
        clock.start();
        m_window->InitWindow();
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed()) + " ms"));
        const QList<QAction *> entries = m_window->RecentFilesMenu()->actions();
        // 101 actions: the first hundred paths plus the Clear entry.
        QCOMPARE(entries.size(), 101);
        // Entry 99 is /v/99.mkv, so the hundred kept are the first hundred lines in file order.
        QCOMPARE(entries.at(99)->data().toString(), QStringLiteral("/v/99.mkv"));
        QCOMPARE(entries.last()->data().toString(), QStringLiteral("Clear Menu"));
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(DruiPlayListTest)
#include "druiplaylisttest.moc"
