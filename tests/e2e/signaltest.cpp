// The real program playing a clip with the real MPlayer on the private X
// server of with-xvfb.sh, ended from outside: SIGTERM, SIGINT and SIGHUP
// close it as its close button does; after SIGKILL the engine still dies.
//
// The clip is opened as a user opens it: a click on the start page's
// open-file button (found by laying out the same window in this process)
// and its path typed into Qt's file dialog. VELMORA_SIGNALTEST_SHOT names a
// PNG file for a screenshot of the screen when the clip never started.

#include "mainwindow/drui.h"
#include "ui/textcatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include "testfiles.h"

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool makeClip(const QString &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                            QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(seconds), "-c:v",
                            "libx264", "-pix_fmt", "yuv420p", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Children of `parent` running `name`, read from /proc.
QList<qint64> childrenNamed(qint64 parent, const QByteArray &name)
{
    QList<qint64> found;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QByteArray stat = testfiles::read("/proc/" + entry + "/stat");
        const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (stat.mid(open + 1, close - open - 1) == name && rest.value(1).toLongLong() == parent)
            found << pid;
    }
    return found;
}

// Alive and not a zombie.
bool isAlive(qint64 pid)
{
    const QByteArray stat = testfiles::read(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) != "Z";
}

// Used no CPU time for 300 ms.
bool isIdle(qint64 pid)
{
    auto ticks = [pid] {
        const QByteArray stat = testfiles::read(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return rest.value(11).toLongLong() + rest.value(12).toLongLong(); // utime + stime
    };
    const qint64 before = ticks();
    QTest::qWait(300);
    return ticks() == before;
}

QStringList windowsOf(qint64 pid)
{
    return run("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)})
        .split('\n', Qt::SkipEmptyParts);
}

} // namespace

class SignalTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_clip;
    QPoint m_openFileButton; // centres, in the main window's coordinates
    QPoint m_playButton;
    QString m_window;        // X window of the running program

    // Starts the program and has it play the clip; returns the engine's pid.
    qint64 startPlaying(QProcess &program)
    {
        const QString dir = QCoreApplication::applicationDirPath();
        program.setWorkingDirectory(m_media.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(dir + "/velmora-bluray-player", {});
        if (!program.waitForStarted(5000))
            return -1;
        QString window;
        QElapsedTimer clock;
        clock.start();
        while (window.isEmpty() && clock.elapsed() < 10000) {
            window = windowsOf(program.processId()).value(0);
            QTest::qWait(50);
        }
        if (window.isEmpty()) {
            qWarning("no window");
            return -1;
        }
        m_window = window;
        QTest::qWait(300); // let it paint once before it is clicked
        run("xdotool", {"mousemove", "--window", window, QString::number(m_openFileButton.x()),
                        QString::number(m_openFileButton.y()), "click", "1"});
        QString dialog;
        clock.restart();
        while (dialog.isEmpty() && clock.elapsed() < 10000) {
            for (const QString &id : windowsOf(program.processId()))
                if (id != window)
                    dialog = id;
            QTest::qWait(50);
        }
        if (dialog.isEmpty()) {
            qWarning("no file dialog after a click at %d,%d", m_openFileButton.x(), m_openFileButton.y());
            return -1;
        }
        // Without a window manager the keyboard follows the pointer: a click
        // on the dialog's "Look in" label leaves the name field its focus.
        QTest::qWait(300);
        run("xdotool", {"mousemove", "--window", dialog, "20", "20", "click", "1"});
        QTest::qWait(200);
        run("xdotool", {"type", "--delay", "5", m_clip});
        run("xdotool", {"key", "Return"});
        clock.restart();
        while (clock.elapsed() < 15000) {
            const QList<qint64> engines = childrenNamed(program.processId(), "mplayer");
            if (!engines.isEmpty())
                return engines.first();
            QTest::qWait(50);
        }
        qWarning("no engine started");
        if (!qEnvironmentVariableIsEmpty("VELMORA_SIGNALTEST_SHOT"))
            run("import", {"-window", "root", qEnvironmentVariable("VELMORA_SIGNALTEST_SHOT")});
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("VELMORA_E2E_SANDBOX"), "run through with-xvfb.sh");
        QDir().mkpath(QDir::homePath() + "/.mplayer");
        QVERIFY(testfiles::write(QDir::homePath() + "/.mplayer/config", "ao=null\n"));
        m_clip = m_media.filePath("long clip.mkv");
        QVERIFY(makeClip(m_clip, 60));

        // The same window laid out here tells where its button is.
        DRUI layout;
        layout.InitWindow();
        layout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layout));
        const QString label = CTextCatalogue::Instance().GetText("MainWnd/OpenFile");
        for (QPushButton *button : layout.findChildren<QPushButton *>()) {
            if (!label.isEmpty() && button->text().trimmed() == label && button->isVisible())
                m_openFileButton = button->mapTo(&layout, button->rect().center());
        }
        QVERIFY(!m_openFileButton.isNull());
        auto *play = layout.findChild<QPushButton *>(QStringLiteral("playButton"));
        QVERIFY(play);
        m_playButton = play->mapTo(&layout, play->rect().center());
    }

    void terminationClosesLikeTheCloseButton_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationClosesLikeTheCloseButton()
    {
        QFETCH(int, signal);
        QProcess program;
        qint64 engine = -1;
        auto cleanup = qScopeGuard([&] {
            if (engine > 0)
                ::kill(pid_t(engine), SIGKILL);
            program.kill();
            program.waitForFinished(3000);
        });
        engine = startPlaying(program);
        QVERIFY(engine > 0);
        QTest::qWait(500); // playing, not just started

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!isAlive(engine), 3000);
        qInfo("window and engine gone %lld ms after the signal", clock.elapsed());
        // The play went into the recent-file list on disk.
        QVERIFY(testfiles::read(qEnvironmentVariable("XDG_DATA_HOME") + "/Velmora BluRay Player/RecentConfig.txt")
                    .contains(QFile::encodeName(m_clip)));
    }

    void engineDiesWithAKilledWindow()
    {
        QProcess program;
        qint64 engine = -1;
        auto cleanup = qScopeGuard([&] {
            if (engine > 0)
                ::kill(pid_t(engine), SIGKILL);
            program.kill();
            program.waitForFinished(3000);
        });
        engine = startPlaying(program);
        QVERIFY(engine > 0);
        // Paused first: a playing engine whose window is gone often dies of
        // SIGPIPE on its next answer to a poll; a paused one writes nothing
        // and would sit there for good, unless it is tied to the window.
        // A click that lands while the machine is busy can be lost: click
        // again until the engine idles (a paused one uses no CPU at all).
        bool paused = false;
        for (int attempt = 0; attempt < 3 && !paused; ++attempt) {
            run("xdotool", {"mousemove", "--window", m_window, QString::number(m_playButton.x()),
                            QString::number(m_playButton.y()), "click", "1"});
            QElapsedTimer waited;
            waited.start();
            while (!paused && waited.elapsed() < 3000)
                paused = isIdle(engine);
        }
        QVERIFY(paused);
        QCOMPARE(::kill(pid_t(program.processId()), SIGKILL), 0);
        QVERIFY(program.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!isAlive(engine), 3000);
    }
};

QTEST_MAIN(SignalTest)
#include "signaltest.moc"
