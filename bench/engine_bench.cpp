// What the window adds on top of the engine it runs, on the X server named
// by DISPLAY (run it through tests/e2e/with-xvfb.sh, which also gives it a
// private HOME):
//
//  - play-to-video delay: from VideoPlay() to the first "VIDEO: " line the
//    window receives, against MPlayer started alone with the same command
//    line, from QProcess::start to the same line on its standard output;
//  - the window's own CPU time and resident memory while a clip plays to its
//    end, counted from the first "VIDEO: " line to the end line. MPlayer is
//    a child, so RUSAGE_SELF leaves it out.
//
//   engine_bench [--runs N] [--play-seconds S] [--plays N] [--delay-only | --play-only]
//                [--count-events]
//
// --count-events counts the events the application delivers while the clip
// plays, by type and receiver; the filter that counts them costs CPU itself,
// so the CPU figure of such a run is no measurement.
// Under valgrind --tool=callgrind --instr-atstart=no only the measured
// intervals are instrumented, each dumped as its own part ("play-to-video",
// "playback").

#include "engine/enginearguments.h"
#include "engine/enginecommands.h"
#include "engine/engineoutput.h"
#include "engine/engineprocess.h"
#include "mainwindow/drui.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

constexpr int kLineTimeoutMs = 20000;

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// Sets VmHWM back to the current VmRSS, so that the next reading is the
// peak of what came after, not of start-up.
bool resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

struct Usage {
    double user = 0, sys = 0;
    long wakeups = 0, preempted = 0, minorFaults = 0;

    static Usage now(int who)
    {
        rusage u{};
        getrusage(who, &u);
        return {u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6, u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6,
                u.ru_nvcsw, u.ru_nivcsw, u.ru_minflt};
    }
    double cpu() const { return user + sys; }
    Usage operator-(const Usage &o) const
    {
        return {user - o.user, sys - o.sys, wakeups - o.wakeups, preempted - o.preempted,
                minorFaults - o.minorFaults};
    }
};

// Nanoseconds all threads of this process have run, as the scheduler counts
// them: exact, where getrusage's split into user and system time is sampled.
double scheduledSeconds()
{
    double total = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().split(' ').value(0).toDouble() / 1e9;
    }
    return total;
}

// Other work on the machine shows in every figure here; it is printed with them.
QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

// The goal is in decimal megabytes; /proc counts KiB.
bool withinMemoryGoal(long kib)
{
    return double(kib) * 1024 <= 50e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool makeClip(const QString &file, int seconds)
{
    const QString duration = QString::number(seconds);
    QProcess ff;
    ff.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ff.start(QStringLiteral("ffmpeg"),
             {"-hide_banner", "-loglevel", "error", "-y",
              "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=" + duration,
              "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=" + duration,
              "-c:v", "libx264", "-preset", "veryfast", "-g", "25", "-pix_fmt", "yuv420p",
              "-c:a", "aac", "-shortest", file});
    return ff.waitForFinished(600000) && ff.exitStatus() == QProcess::NormalExit && ff.exitCode() == 0
        && QFileInfo(file).size() > 0;
}

bool waitExposed(QWidget &w)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (w.windowHandle() && w.windowHandle()->isExposed())
            return true;
    }
    return false;
}

// Asks the window to stop and waits until its engine has gone.
bool stopAndWait(DRUI &window)
{
    engine::EngineProcess *e = window.EngineProcess();
    window.StopBtn();
    if (e && e->isRunning()) {
        QEventLoop loop;
        QObject::connect(e, &engine::EngineProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !e || !e->isRunning();
}

struct WindowDelay {
    double ms = -1;     // VideoPlay() to the first VideoStarted line; -1: none came
    double callMs = 0;  // VideoPlay() itself
    double cpuMs = 0;   // this process's CPU time over the whole delay
};

WindowDelay windowDelay(DRUI &window, const QString &clip)
{
    window.SetCurrentMedia(clip, 10, 0);
    QEventLoop loop;
    QTimer::singleShot(kLineTimeoutMs, &loop, &QEventLoop::quit);
    WindowDelay d;
    const Usage before = Usage::now(RUSAGE_SELF);
    CALLGRIND_ZERO_STATS;
    CALLGRIND_START_INSTRUMENTATION;
    QElapsedTimer clock;
    clock.start();
    window.VideoPlay();
    d.callMs = clock.nsecsElapsed() / 1e6;
    engine::EngineProcess *e = window.EngineProcess();
    if (!e)
        return d;
    // Lines are only handed out from the event loop, so none is missed here.
    QObject::connect(e, &engine::EngineProcess::lineReceived, &loop, [&](const engine::EngineLine &line) {
        if (line.kind == engine::EngineLineKind::VideoStarted && d.ms < 0) {
            d.ms = clock.nsecsElapsed() / 1e6;
            d.cpuMs = (Usage::now(RUSAGE_SELF) - before).cpu() * 1000;
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("play-to-video");
            loop.quit();
        }
    });
    QObject::connect(e, &engine::EngineProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (!stopAndWait(window))
        std::fprintf(stderr, "the window's engine did not end after stop\n");
    return d;
}

// Milliseconds from QProcess::start to the first "VIDEO: " line of the same
// program and arguments, read the way the window reads them; -1 when none.
double aloneDelay(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QTimer::singleShot(kLineTimeoutMs, &loop, &QEventLoop::quit);
    QByteArray pending;
    double ms = -1;
    QElapsedTimer clock;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &loop, [&] {
        pending += p.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const bool video = pending.left(end).contains("VIDEO: ");
            pending.remove(0, end + 1);
            if (video && ms < 0) {
                ms = clock.nsecsElapsed() / 1e6;
                loop.quit();
            }
        }
    });
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    clock.start();
    p.start(program, arguments, QIODevice::ReadWrite);
    loop.exec();
    p.write(engine::cmd::Quit());
    if (!p.waitForFinished(10000)) {
        std::fprintf(stderr, "mplayer alone did not end after quit\n");
        p.kill();
        p.waitForFinished();
    }
    return ms;
}

bool delayBench(DRUI &window, const QString &clip, int runs)
{
    // The "VIDEO: " line comes from the demuxer, before video output opens,
    // so where this window sits does not matter; it only needs an X window.
    QWidget plain;
    plain.setAttribute(Qt::WA_NativeWindow);
    plain.resize(window.VideoSurface()->size().expandedTo(QSize(640, 360)));
    plain.show();
    window.raise();
    if (!waitExposed(plain)) {
        std::fprintf(stderr, "the plain window was never exposed\n");
        return false;
    }
    engine::EngineLaunch launch;
    launch.windowId = quint64(plain.winId());
    launch.applicationDataFolder = platform::ApplicationDataFolder();
    launch.sourceKind = 0;
    launch.path = clip;
    const QString program = engine::EngineProgram();
    const QStringList arguments = engine::EngineArguments(launch);

    // One of each first, so both find the program and the clip in the cache.
    windowDelay(window, clip);
    aloneDelay(program, arguments);
    std::vector<double> windowMs, callMs, cpuMs, aloneMs;
    for (int i = 0; i < runs; ++i) {
        const WindowDelay d = windowDelay(window, clip);
        windowMs.push_back(d.ms);
        callMs.push_back(d.callMs);
        cpuMs.push_back(d.cpuMs);
        aloneMs.push_back(aloneDelay(program, arguments));
    }
    const bool valid = std::none_of(windowMs.begin(), windowMs.end(), [](double v) { return v < 0; })
        && std::none_of(aloneMs.begin(), aloneMs.end(), [](double v) { return v < 0; });
    std::printf("play-to-video runs (ms): window, mplayer alone | window's VideoPlay() call, window process "
                "CPU during the delay\n");
    for (int i = 0; i < runs; ++i)
        std::printf("  %2d  %7.1f  %7.1f | %6.1f  %6.1f\n", i + 1, windowMs[size_t(i)], aloneMs[size_t(i)],
                    callMs[size_t(i)], cpuMs[size_t(i)]);
    const double w = median(windowMs), a = median(aloneMs);
    std::printf("play-to-video delay, median of %d: window %.1f ms, mplayer alone %.1f ms, ratio %.3f "
                "(goal <= 1.05: %s)\n",
                runs, w, a, w / a, !valid ? "invalid run" : w / a <= 1.05 ? "met" : "NOT met");
    std::printf("  of the window's delay, median: VideoPlay() call %.1f ms, window process CPU %.1f ms\n",
                median(callMs), median(cpuMs));
    return valid;
}

// Counts every event QApplication hands out, by event type and receiver
// class, while it is switched on.
class EventCounter : public QObject
{
public:
    bool on = false;
    std::map<std::pair<int, QByteArray>, int> counts;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (on)
            ++counts[{int(event->type()), QByteArray(watched->metaObject()->className())}];
        return false;
    }

    void print(double seconds) const
    {
        std::vector<std::pair<int, std::pair<int, QByteArray>>> byCount;
        for (const auto &[key, count] : counts)
            byCount.push_back({count, key});
        std::sort(byCount.rbegin(), byCount.rend());
        std::printf("  events delivered during playback (type receiver: count, per second):\n");
        for (const auto &[count, key] : byCount)
            std::printf("    %-24s %-22s %6d  %6.2f/s\n",
                        QMetaEnum::fromType<QEvent::Type>().valueToKey(key.first), key.second.constData(), count,
                        count / seconds);
    }
};

const char *kindName(engine::EngineLineKind kind)
{
    using K = engine::EngineLineKind;
    switch (kind) {
    case K::Other: return "Other";
    case K::TimePosition: return "TimePosition";
    case K::Length: return "Length";
    case K::PercentPosition: return "PercentPosition";
    case K::Playing: return "Playing";
    case K::End: return "End";
    case K::Screenshot: return "Screenshot";
    case K::AudioStream: return "AudioStream";
    case K::SubtitleStream: return "SubtitleStream";
    case K::VideoStarted: return "VideoStarted";
    }
    return "?";
}

struct PlayResult {
    bool ok = false;
    double cpuPercent = 0;
    long peakKb = 0;
};

PlayResult playBench(DRUI &window, const QString &clip, int seconds, EventCounter *counter)
{
    window.SetCurrentMedia(clip, seconds, 0);
    const Usage childBefore = Usage::now(RUSAGE_CHILDREN);
    const long hwmBeforeKb = statusKb("VmHWM:");

    // Nothing but the window and its engine runs in this process while the
    // clip plays: the only timer added here is the one-shot safety limit.
    QEventLoop loop;
    QTimer::singleShot((seconds + 60) * 1000, &loop, &QEventLoop::quit);
    bool started = false, ended = false, peakReset = false;
    QElapsedTimer wall;
    Usage self0, self1;
    double sched0 = 0, sched1 = 0;
    double wallS = 0;
    long rssStartKb = 0, rssEndKb = 0, hwmPlayKb = 0;
    std::map<engine::EngineLineKind, int> lines;

    window.VideoPlay();
    engine::EngineProcess *e = window.EngineProcess();
    if (!e)
        return {};
    QObject::connect(e, &engine::EngineProcess::lineReceived, &loop, [&](const engine::EngineLine &line) {
        if (!started) {
            if (line.kind != engine::EngineLineKind::VideoStarted)
                return;
            started = true;
            peakReset = resetPeakRss();
            rssStartKb = statusKb("VmRSS:");
            CALLGRIND_ZERO_STATS;
            CALLGRIND_START_INSTRUMENTATION;
            if (counter)
                counter->on = true;
            wall.start();
            self0 = Usage::now(RUSAGE_SELF);
            sched0 = scheduledSeconds();
            return;
        }
        ++lines[line.kind];
        if (line.kind == engine::EngineLineKind::End) {
            self1 = Usage::now(RUSAGE_SELF);
            sched1 = scheduledSeconds();
            wallS = wall.nsecsElapsed() / 1e9;
            if (counter)
                counter->on = false;
            CALLGRIND_STOP_INSTRUMENTATION;
            CALLGRIND_DUMP_STATS_AT("playback");
            rssEndKb = statusKb("VmRSS:");
            hwmPlayKb = statusKb("VmHWM:");
            ended = true;
            loop.quit();
        }
    });
    QObject::connect(e, &engine::EngineProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool stopped = stopAndWait(window);
    const double childCpu = (Usage::now(RUSAGE_CHILDREN) - childBefore).cpu();

    if (!started || !ended) {
        std::fprintf(stderr, "playback %s\n", !started ? "never showed video" : "never reached its end");
        return {};
    }
    const Usage self = self1 - self0;
    const double cpuS = self.cpu();
    const double percent = 100.0 * cpuS / wallS;
    // The kernel brings VmHWM up to date only now and then, so a reading of
    // VmRSS may stand above it; the peak is the highest of all three.
    const long peakKb = std::max({rssStartKb, rssEndKb, hwmPlayKb});
    std::printf("playback of a %d s clip, first VIDEO line to end line: %.2f s wall\n", seconds, wallS);
    std::printf("  window process CPU (RUSAGE_SELF user+sys): %.3f s = %.3f %% of one core (goal <= 0.25 %%: %s)\n",
                cpuS, percent, percent <= 0.25 ? "met" : "NOT met");
    std::printf("  window process CPU (scheduler run time, all threads): %.3f s = %.3f %% of one core\n",
                sched1 - sched0, 100.0 * (sched1 - sched0) / wallS);
    std::printf("    user %.3f s, sys %.3f s; %ld voluntary context switches (%.1f/s), %ld preemptions, "
                "%ld minor page faults\n",
                self.user, self.sys, self.wakeups, self.wakeups / wallS, self.preempted, self.minorFaults);
    std::printf("  window process memory: VmRSS %ld KiB at first VIDEO line, %ld KiB at end line; "
                "VmHWM during playback %ld KiB%s (goal <= 50 MB: %s)\n",
                rssStartKb, rssEndKb, hwmPlayKb, peakReset ? "" : " (peak not reset: lifetime peak)",
                withinMemoryGoal(peakKb) ? "met" : "NOT met");
    std::printf("  window process VmHWM before playback (start-up peak): %ld KiB\n", hwmBeforeKb);
    std::printf("  mplayer child CPU, whole run (RUSAGE_CHILDREN): %.2f s\n", childCpu);
    std::printf("  lines delivered to the window during playback:");
    int total = 0;
    for (const auto &[kind, count] : lines) {
        std::printf(" %s %d", kindName(kind), count);
        total += count;
    }
    std::printf(" (%.2f lines/s)\n", total / wallS);
    if (counter) {
        counter->print(wallS);
        counter->counts.clear();
    }
    if (!stopped)
        std::fprintf(stderr, "the window's engine did not end after the clip\n");
    return {stopped, percent, peakKb};
}

bool insideSandbox()
{
    const QString sandbox = qEnvironmentVariable("VELMORA_E2E_SANDBOX");
    const QString home = QDir(qEnvironmentVariable("HOME")).absolutePath();
    return !sandbox.isEmpty() && home.startsWith(QDir(sandbox).absolutePath() + QLatin1Char('/'));
}

// MPlayer reads its audio output from its own configuration; there is no
// sound device here, and the command line must stay the program's own.
bool writeNullAudioConfig()
{
    const QString folder = QDir::home().filePath(QStringLiteral(".mplayer"));
    QFile config(QDir(folder).filePath(QStringLiteral("config")));
    return QDir().mkpath(folder) && config.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && config.write("ao=null\n") == 8;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program starts: only the video surface gets an X window of its own.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    int runs = 10, playSeconds = 60, plays = 3;
    bool delay = true, play = true, countEvents = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--play-seconds" && i + 1 < argc)
            playSeconds = std::atoi(argv[++i]);
        else if (arg == "--plays" && i + 1 < argc)
            plays = std::atoi(argv[++i]);
        else if (arg == "--count-events")
            countEvents = true;
        else if (arg == "--delay-only")
            play = false;
        else if (arg == "--play-only")
            delay = false;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--play-seconds S] [--plays N] [--delay-only | --play-only] "
                                 "[--count-events]\n", argv[0]);
            return 2;
        }
    }
    if (runs < 1 || plays < 1 || playSeconds < 2) {
        std::fprintf(stderr, "runs and plays must be at least 1, play seconds at least 2\n");
        return 2;
    }
    if (!insideSandbox() || QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "run this through tests/e2e/with-xvfb.sh: it writes the player's configuration "
                             "into HOME and needs an X server\n");
        return 2;
    }
    if (!writeNullAudioConfig()) {
        std::fprintf(stderr, "cannot write $HOME/.mplayer/config\n");
        return 1;
    }
    const QString program = engine::EngineProgram();
    if (program != QLatin1String("mplayer")) {
        std::fprintf(stderr, "expected the system mplayer, found %s beside the benchmark\n", qPrintable(program));
        return 1;
    }

    QTemporaryDir media;
    const QString shortClip = media.filePath(QStringLiteral("clip-10s.mp4"));
    const QString longClip = media.filePath(QStringLiteral("clip-%1s.mp4").arg(playSeconds));
    if ((delay && !makeClip(shortClip, 10)) || (play && !makeClip(longClip, playSeconds))) {
        std::fprintf(stderr, "ffmpeg could not make the test clips\n");
        return 1;
    }

    platform::KeepAwake();
    DRUI window;
    window.InitWindow();
    window.show();
    if (!waitExposed(window)) {
        std::fprintf(stderr, "the window was never exposed\n");
        return 1;
    }

    std::printf("load average at start: %s (%d cores)\n", loadAverage().constData(), QThread::idealThreadCount());
    bool ok = true;
    // Playback first, while the process holds nothing the real program would not.
    if (play) {
        EventCounter counter;
        if (countEvents)
            app.installEventFilter(&counter);
        std::vector<double> percents;
        long peakKb = 0;
        for (int i = 0; i < plays && ok; ++i) {
            const PlayResult r = playBench(window, longClip, playSeconds, countEvents ? &counter : nullptr);
            ok = r.ok;
            percents.push_back(r.cpuPercent);
            peakKb = std::max(peakKb, r.peakKb);
        }
        if (countEvents)
            app.removeEventFilter(&counter);
        if (ok)
            std::printf("playback, %d plays: window CPU median %.3f %% of one core (min %.3f, max %.3f; "
                        "goal <= 0.25 %%: %s), highest resident memory %.1f MB (goal <= 50 MB: %s)%s\n",
                        plays, median(percents), *std::min_element(percents.begin(), percents.end()),
                        *std::max_element(percents.begin(), percents.end()),
                        median(percents) <= 0.25 ? "met" : "NOT met", peakKb * 1024 / 1e6,
                        withinMemoryGoal(peakKb) ? "met" : "NOT met",
                        countEvents ? " [events counted: CPU inflated]" : "");
    }
    if (delay)
        ok = delayBench(window, shortClip, runs) && ok;
    std::printf("load average at end: %s\n", loadAverage().constData());
    return ok ? 0 : 1;
}
