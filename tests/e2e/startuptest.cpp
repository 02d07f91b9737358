// The real program started as a user would start it, on the private X
// server of with-xvfb.sh: single instance, restoring the first window,
// the application-data folder, the probe copy, the log, and bad input.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <memory>

#include <signal.h>

#include "fakeenginescript.h"
#include "testfiles.h"

namespace {

// Starts copies of the program on the X display set up by with-xvfb.sh and checks from outside,
// through xprop, xdotool, xcb and files, how each start behaves. Each test builds a ProgramFolder,
// a temporary copy of the built program and its files, starts one or more Instance objects from it
// and waits for a main window that the window manager lists. Windows are matched to a process by
// windowsOf through _NET_WM_PID, so a window manager must be running. Instance destructors kill a
// still-running process, and objects declared later are destroyed first.
const QString kTitle = QStringLiteral("Velmora BluRay Player");

// Returns the trimmed standard output, or an empty string if the command has not finished within 5
// seconds.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Top-level windows managed by the window manager that belong to `pid`.
QStringList windowsOf(qint64 pid)
{
    // xprop prints the list as "... window id # 0x..., 0x...", so the text after '#' split on
    // commas gives the ids; with no '#' the list is empty.
    const QString list = run("xprop", {"-root", "_NET_CLIENT_LIST"});
    QStringList ids;
    for (QString id : list.section('#', 1).split(',', Qt::SkipEmptyParts)) {
        id = id.trimmed();
        // Matching the whole " = <pid>" tail keeps pid 12 from matching a window of pid 312.
        if (run("xprop", {"-id", id, "_NET_WM_PID"}).endsWith(" = " + QString::number(pid)))
            ids << id;
    }
    return ids;
}

QString windowName(const QString &id)
{
    return run("xdotool", {"getwindowname", id});
}

bool isHidden(const QString &id)
{
    // The window manager sets this state while a window is minimised.
    return run("xprop", {"-id", id, "_NET_WM_STATE"}).contains("_NET_WM_STATE_HIDDEN");
}

QByteArray readFile(const QString &path)
{
    return testfiles::read(path);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // QVERIFY here returns only from this helper: a failed write marks the test failed, but the
    // caller goes on.
    QVERIFY(testfiles::write(path, bytes));
}

// A copy of the program with its files, which a test may change freely.
struct ProgramFolder {
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString executable() const { return dir.filePath("velmora-bluray-player"); }

    ProgramFolder()
    {
        const QDir built(QCoreApplication::applicationDirPath());
        QDir().mkpath(dir.filePath("Languages"));
        for (const char *name : {"velmora-bluray-player", "config.ini", "tool"})
            QFile::copy(built.filePath(QLatin1String(name)), dir.filePath(QLatin1String(name)));
        for (const QString &name : QDir(built.filePath("Languages")).entryList({"*.ini"}))
            QFile::copy(built.filePath("Languages/" + name), dir.filePath("Languages/" + name));
    }
    // The fake engine beside the program, where the program looks first.
    bool addFakeEngine() const
    {
        // Installed under the name Player.exe; the copy fails if that file already exists.
        return QFile::copy(QCoreApplication::applicationDirPath() + "/fakeengine", dir.filePath("Player.exe"));
    }
};

struct Instance {
    QProcess process;
    QString window; // X window id of its main window, once shown

    // Each extraEnv entry is "NAME=value"; only the first '=' splits it, so a value may itself
    // contain '='. An empty working folder means the program folder.
    explicit Instance(const ProgramFolder &program, const QStringList &extraEnv = {},
                      const QString &workingFolder = QString(), const QStringList &arguments = {})
    {
        process.setArguments(arguments);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &pair : extraEnv)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingFolder.isEmpty() ? program.path() : workingFolder);
        process.setProgram(program.executable());
        process.start();
    }
    ~Instance()
    {
        // Only a running process is killed, and then given up to 3 seconds to be reaped.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    // Polls every 50 ms for up to 10 seconds and stops early if the process exits, as a second
    // instance that hands off to the first does, returning false then.
    bool waitForWindow()
    {
        if (!process.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && process.state() == QProcess::Running) {
            const QStringList ids = windowsOf(process.processId());
            if (!ids.isEmpty()) {
                window = ids.first();
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }
};

// The X screen saver of the test's display: on or off, and how long it
// waits for an idle display.
struct ScreenSaver {
    // Members initialise in declaration order, so the connection exists before root is read from
    // its setup; a null display name means DISPLAY.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    ~ScreenSaver()
    {
        // A timeout of 0 turns the screen saver off before the connection closes, so later tests
        // do not see it come on.
        xcb_set_screen_saver(c, 0, 0, XCB_BLANKING_DEFAULT, XCB_EXPOSURES_DEFAULT);
        reset();
        xcb_disconnect(c);
    }
    void comeOnAfterOneSecond()
    {
        // Comes on after one idle second and never cycles (interval 0).
        xcb_set_screen_saver(c, 1, 0, XCB_BLANKING_PREFERRED, XCB_EXPOSURES_ALLOWED);
        reset();
    }
    void reset()
    {
        // Counts as activity: restarts the idle timer and turns the saver off if it is on.
        xcb_force_screen_saver(c, XCB_SCREEN_SAVER_RESET);
        sync();
    }
    // A round trip: once the reply arrives, the server has handled every earlier request on this
    // connection.
    void sync() { free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
    bool isOn()
    {
        // The reply is null on error, which isOn treats as off; free releases it either way.
        std::unique_ptr<xcb_screensaver_query_info_reply_t, decltype(&free)> info(
            xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr), &free);
        return info && info->state == XCB_SCREENSAVER_STATE_ON;
    }
};

QString sandbox()
{
    return qEnvironmentVariable("VELMORA_E2E_SANDBOX");
}

QString appDataFolder()
{
    // Ends with '/', so callers append a file name directly.
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Velmora BluRay Player/";
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!sandbox().isEmpty(), "run through with-xvfb.sh");
        // The EWMH check property proves a window manager is running, which windowsOf and isHidden
        // depend on.
        QVERIFY(run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"));
    }

    void secondStartRestoresTheMinimisedFirstWindow()
    {
        ProgramFolder program;
        Instance first(program);
        QVERIFY(first.waitForWindow());
        QCOMPARE(windowName(first.window), kTitle);
        run("xdotool", {"windowminimize", first.window});
        QTRY_VERIFY(isHidden(first.window));

        QElapsedTimer timer;
        timer.start();
        Instance second(program);
        // The second start must quit within 2 seconds, having handed over to the first rather than
        // opening a window.
        QVERIFY(second.process.waitForFinished(2000));
        QVERIFY(timer.elapsed() < 2000);
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QTRY_VERIFY(!isHidden(first.window));
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    void firstWindowWithAnotherTitleStaysAsItWas()
    {
        ProgramFolder program;
        // Same program, German catalogue: the window has another title.
        writeFile(program.path() + "/config.ini", "[DefaultLanguage]\nDefault=German\n");
        Instance first(program);
        QVERIFY(first.waitForWindow());
        // The German catalogue gives the window another title; this must hold for the check below
        // to mean anything.
        QVERIFY(windowName(first.window) != kTitle);
        run("xdotool", {"windowminimize", first.window});
        QTRY_VERIFY(isHidden(first.window));

        Instance second(program);
        QVERIFY(second.process.waitForFinished(2000));
        QCOMPARE(second.process.exitCode(), 0);
        // The second start found no window of that title, so it sent nothing.
        QVERIFY(isHidden(first.window));
    }

    // "Open with": a fresh start opens its file, resolved against its own
    // working folder; a missing one is skipped with one log line.
    // The private bus is disabled here, so the window falls back to
    // suspending the X screen saver; the suspension goes with the process.
    void screenSaverStaysOffWhileTheWindowIsOpen()
    {
        // With a system bus, logind may take the inhibition instead, and the X
        // screen saver is then not what keeps the display awake.
        if (qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS") || QFile::exists("/run/dbus/system_bus_socket"))
            QSKIP("a system bus is present: logind, not the X screen saver, may keep the display awake");
        ScreenSaver saver;
        // From here any second without input would blank the display.
        saver.comeOnAfterOneSecond();
        ProgramFolder program;
        {
            Instance app(program);
            QVERIFY(app.waitForWindow());
            // Starts the idle count only once the window exists; 2.5 seconds is well past the
            // one-second timeout.
            saver.reset();
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 2500) {
                QVERIFY2(!saver.isOn(), "the screen saver came on while the window was open");
                QTest::qWait(100);
            }
        }
        saver.reset();
        // With the program gone the saver must come on again, proving it was the program that held
        // it off.
        QTRY_VERIFY_WITH_TIMEOUT(saver.isOn(), 4000); // and would have without it
    }

    void argumentsOpenOnAFreshStart()
    {
        ProgramFolder program;
        QVERIFY(program.addFakeEngine());
        QTemporaryDir work;
        writeFile(work.filePath("clip one.mkv"), "not really a clip");
        const QString record = sandbox() + "/record-fresh.json";
        // The missing file comes first; the engine must still get the second one, resolved against
        // the working folder and not the program folder.
        Instance app(program, {"VELMORA_FAKE_RECORD=" + record, "QT_LOGGING_RULES=*.debug=true"}, work.path(),
                     {"missing.mkv", "clip one.mkv"});
        QVERIFY(app.waitForWindow());
        QTRY_VERIFY_WITH_TIMEOUT(LoadFakeEngineRecord(record).valid, 10000);
        QCOMPARE(LoadFakeEngineRecord(record).arguments.last(), work.filePath("clip one.mkv"));
        const QList<QByteArray> lines = readFile(work.filePath("Log.txt")).split('\n');
        // Exactly one log line may name the missing file: none means it was not reported, two
        // means it was reported twice.
        QCOMPARE(std::count_if(lines.begin(), lines.end(),
                               [](const QByteArray &l) { return l.contains("missing.mkv"); }),
                 1);
    }

    // A second start hands its file to the running window and ends.
    void secondStartHandsItsFileToTheFirst()
    {
        ProgramFolder program;
        QVERIFY(program.addFakeEngine());
        const QString record = sandbox() + "/record-second.json";
        Instance first(program, {"VELMORA_FAKE_RECORD=" + record});
        QVERIFY(first.waitForWindow());
        // An empty record shows the first instance plays nothing without arguments, so a record
        // later can only come from the handed file.
        QVERIFY(!LoadFakeEngineRecord(record).valid); // nothing plays yet

        QTemporaryDir elsewhere;
        QDir().mkpath(elsewhere.filePath("sub"));
        writeFile(elsewhere.filePath("sub/other é.mkv"), "not really a clip");
        // A relative path with a space and a non-ASCII letter, resolved against the second start's
        // own folder.
        Instance second(program, {"VELMORA_FAKE_RECORD=" + record}, elsewhere.path(), {"sub/other é.mkv"});
        QVERIFY(second.process.waitForFinished(5000));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(LoadFakeEngineRecord(record).valid, 10000);
        QCOMPARE(LoadFakeEngineRecord(record).arguments.last(), elsewhere.filePath("sub/other é.mkv"));
        // The hand-off must leave the first instance running.
        QCOMPARE(first.process.state(), QProcess::Running);
    }

    void killedFirstInstanceFreesTheLockAtOnce()
    {
        ProgramFolder program;
        {
            Instance first(program);
            QVERIFY(first.waitForWindow());
            ::kill(pid_t(first.process.processId()), SIGKILL);
            QVERIFY(first.process.waitForFinished(3000));
        }
        Instance next(program);
        // Had the dead instance still counted, this start would hand off and exit, and no window
        // would appear.
        QVERIFY(next.waitForWindow());
        QCOMPARE(next.process.state(), QProcess::Running);
    }

    void startupPreparesApplicationData()
    {
        ProgramFolder program;
        // A nested folder that does not exist yet, so the program must create every level.
        const QString data = sandbox() + "/fresh/deep/data";
        QTemporaryDir work;
        writeFile(work.filePath("Log.txt"), "Debug: earlier run\n");
        Instance app(program,
                     {"XDG_DATA_HOME=" + data, "QT_LOGGING_RULES=*.debug=true"}, work.path());
        QVERIFY(app.waitForWindow());
        const QString tool = data + "/Velmora BluRay Player/tool.exe";
        QVERIFY(QFile::exists(tool));
        QVERIFY(QFileInfo(tool).permissions() & QFile::ExeOwner);
        // tool.exe must be an owner-executable, byte-for-byte copy of tool.
        QCOMPARE(readFile(tool), readFile(program.path() + "/tool"));

        // Qt's debug messages are appended to the working folder's Log.txt
        // (a message may span several lines; the filter itself is unit-tested).
        const QByteArray log = readFile(work.filePath("Log.txt"));
        // The earlier content stays at the start, so the log was appended to, not truncated.
        QVERIFY(log.startsWith("Debug: earlier run\nDebug: "));
        QVERIFY(log.endsWith('\n'));
        QVERIFY(log.count("\nDebug: ") > 10);
        // The log follows the working folder, not the program folder.
        QVERIFY(!QFile::exists(program.path() + "/Log.txt"));
    }

    void existingToolCopyIsLeftAlone()
    {
        ProgramFolder program;
        // The program inherits this XDG_DATA_HOME, so it looks at this very folder.
        QDir().mkpath(appDataFolder());
        const QString tool = appDataFolder() + "tool.exe";
        // Removed first so the test does not depend on what an earlier test left.
        QFile::remove(tool);
        writeFile(tool, "#!/bin/sh\n# the user's own probe\n");
        Instance app(program);
        QVERIFY(app.waitForWindow());
        QCOMPARE(readFile(tool), QByteArray("#!/bin/sh\n# the user's own probe\n"));
        // Removed again so later tests start without it.
        QFile::remove(tool);
    }

    void badSurroundingsStillShowTheWindow_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("no config.ini") << "config";
        QTest::newRow("no language files") << "languages";
        QTest::newRow("garbage language file") << "garbage";
        QTest::newRow("no tool") << "tool";
        QTest::newRow("data folder cannot be made") << "data";
    }
    void badSurroundingsStillShowTheWindow()
    {
        QFETCH(QString, damage);
        ProgramFolder program;
        // The data tag gives each row its own data folder, so rows do not see each other's files.
        const QString data = sandbox() + "/bad-" + QTest::currentDataTag();
        QStringList env{"XDG_DATA_HOME=" + data};
        const QString blocker = sandbox() + "/not-a-folder";
        if (damage == "config")
            QFile::remove(program.path() + "/config.ini");
        if (damage == "languages")
            QDir(program.path() + "/Languages").removeRecursively();
        if (damage == "garbage") {
            // One MiB of 'x' with every 97th byte replaced by the low byte of i*31, so the file is
            // neither empty nor valid text.
            QByteArray junk(1 << 20, 'x');
            for (int i = 0; i < junk.size(); i += 97)
                junk[i] = char(i * 31);
            writeFile(program.path() + "/Languages/English.ini", junk);
        }
        if (damage == "tool")
            QFile::remove(program.path() + "/tool");
        if (damage == "data") {
            writeFile(blocker, "a file where a folder should be");
            // With a plain file at blocker, blocker/data can never be created.
            env = QStringList{"XDG_DATA_HOME=" + blocker + "/data"};
        }
        Instance app(program, env);
        QVERIFY(app.waitForWindow());
        QCOMPARE(app.process.state(), QProcess::Running);
        if (damage == "tool") {
            // Without tool, the data folder is still made but holds no tool.exe.
            QVERIFY(QFileInfo(data + "/Velmora BluRay Player").isDir());
            QVERIFY(!QFile::exists(data + "/Velmora BluRay Player/tool.exe"));
        }
        if (damage == "data")
            QCOMPARE(readFile(blocker), QByteArray("a file where a folder should be"));
    }
};

// The test process needs no GUI of its own; every window belongs to the programs it starts.
QTEST_GUILESS_MAIN(StartupTest)
#include "startuptest.moc"
