// The window playing a clip whose tags forge engine output, side by side
// with the same clip without them, in one run on the X server named by
// DISPLAY (run it through tests/e2e/with-xvfb.sh, which also gives it a
// private HOME):
//
//  - the window process's peak resident memory while the clip plays,
//  - how much the clip adds to Log.txt,
//  - the longest time the event loop did not run (a frozen window),
//  - how many entries the audio-track submenu ends up with.
//
// MPlayer prints a clip's tags raw, so a tag value holding line feeds puts
// lines of its choosing into the engine's output: here audio stream lines
// in both the loose (", -aid 1") and the exact form, screenshot lines and a
// video line after them.
//
//   forgedtags_bench [--tags N] [--lines-per-tag N] [--seconds S]
//
// Defaults: 2000 tags of 241 lines each (482 000 forged lines), 6 s clips.
// Goal for the forged clip: at most 60 MB resident and 1 MB of log.

#include "mainwindow/drui.h"
#include "engine/engineprocess.h"
#include "util/loghandler.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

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

bool resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

bool insideSandbox()
{
    const QString sandbox = qEnvironmentVariable("VELMORA_E2E_SANDBOX");
    const QString home = QDir(qEnvironmentVariable("HOME")).absolutePath();
    return !sandbox.isEmpty() && home.startsWith(QDir(sandbox).absolutePath() + QLatin1Char('/'));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// FFmpeg's metadata file: '=', ';', '#', '\\' and line feeds in a value are
// escaped with a backslash. MPlayer prints at most about 3 KB of one tag,
// so each tag holds one exact-form audio stream line, then loose ", -aid 1"
// lines with every fourth a screenshot line. All audio: a subtitle line
// would stop the audio count. MPlayer prints the last tag of a Matroska
// file first and the others in order, so the video line opens the last
// but one: it comes after nearly all forged stream lines.
QByteArray forgedMetadata(int tags, int linesPerTag)
{
    QByteArray out = ";FFMETADATA1\n";
    for (int t = 0; t < tags; ++t) {
        out += "k" + QByteArray::number(t) + "=x";
        if (t == tags - 2)
            out += "\\\nVIDEO:  [H264]  forged";
        out += "\\\n[lavf] stream 1: audio (aac), -aid 0";
        for (int l = 0; l < linesPerTag; ++l)
            out += l % 4 == 3 ? "\\\n*** screenshot 'x' ***" : "\\\n, -aid 1";
        out += '\n';
    }
    return out;
}

bool ffmpeg(const QStringList &args)
{
    QProcess ff;
    ff.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ff.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return ff.waitForFinished(600000) && ff.exitStatus() == QProcess::NormalExit && ff.exitCode() == 0;
}

bool makeClips(const QString &plain, const QString &forged, const QString &metadata, int seconds)
{
    const QString d = QString::number(seconds);
    return ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
                   "sine=frequency=440:sample_rate=48000:duration=" + d, "-c:v", "libx264", "-preset",
                   "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", plain})
        && ffmpeg({"-i", plain, "-i", metadata, "-map", "0", "-map_metadata", "1", "-c", "copy", forged});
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

struct Result {
    bool ended = false;
    double seconds = 0;
    long peakKb = 0;
    long startKb = 0;
    qint64 logBytes = 0;
    double longestStallMs = 0;
    int audioEntries = 0;
};

Result play(const QString &clip, int seconds, const QString &workFolder)
{
    Result r;
    QDir().mkpath(workFolder);
    QDir::setCurrent(workFolder); // Log.txt lands here
    DRUI window;
    window.InitWindow();
    window.show();
    if (!waitExposed(window))
        return r;

    resetPeakRss();
    r.startKb = statusKb("VmRSS:");
    long sampledKb = r.startKb;
    QEventLoop loop;
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        r.longestStallMs = std::max(r.longestStallMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
        sampledKb = std::max(sampledKb, statusKb("VmRSS:"));
    });
    QTimer::singleShot((seconds + 300) * 1000, &loop, &QEventLoop::quit);

    QElapsedTimer wall;
    wall.start();
    window.SetCurrentMedia(clip, seconds, 0);
    window.VideoPlay();
    engine::EngineProcess *e = window.EngineProcess();
    if (!e)
        return r;
    QObject::connect(e, &engine::EngineProcess::finished, &loop, [&] {
        r.ended = true;
        loop.quit();
    });
    sinceTick.start();
    tick.start();
    loop.exec();
    tick.stop();
    r.seconds = wall.nsecsElapsed() / 1e9;
    r.peakKb = std::max({sampledKb, statusKb("VmHWM:"), statusKb("VmRSS:")});
    if (auto *menu = window.findChild<QMenu *>(QStringLiteral("audioTrackMenu")))
        r.audioEntries = int(menu->actions().size());
    r.logBytes = QFileInfo(QDir(workFolder).filePath(QStringLiteral("Log.txt"))).size();
    window.StopBtn();
    QCoreApplication::processEvents();
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    int tags = 2000, linesPerTag = 240, seconds = 6;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--tags")
            tags = args[i + 1].toInt();
        else if (args[i] == "--lines-per-tag")
            linesPerTag = args[i + 1].toInt();
        else if (args[i] == "--seconds")
            seconds = args[i + 1].toInt();
    }
    if (!insideSandbox()) {
        std::fprintf(stderr, "run me through tests/e2e/with-xvfb.sh: I write ~/.mplayer/config\n");
        return 2;
    }
    QDir().mkpath(QDir::homePath() + "/.mplayer");
    if (!writeFile(QDir::homePath() + "/.mplayer/config", "ao=null\n"))
        return 2;
    InstallLogHandler();

    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.mkv");
    const QString forged = dir.filePath("forged.mkv");
    const QString metadata = dir.filePath("metadata.txt");
    if (!writeFile(metadata, forgedMetadata(tags, linesPerTag)) || !makeClips(plain, forged, metadata, seconds)) {
        std::fprintf(stderr, "could not make the clips\n");
        return 1;
    }
    std::printf("clips: %d s, 320x240; forged: %d tags x %d lines = %d forged lines, %.1f MB of tags\n", seconds,
                tags, linesPerTag + 1, tags * (linesPerTag + 1), QFileInfo(metadata).size() / 1e6);

    const Result a = play(plain, seconds, dir.filePath("plain-run"));
    const Result b = play(forged, seconds, dir.filePath("forged-run"));
    auto row = [](const char *name, const Result &r) {
        std::printf("%-7s ended %-3s  %6.1f s  RSS at start %6.1f MB  peak %7.1f MB  log +%9lld bytes  "
                    "longest stall %8.0f ms  audio entries %d\n",
                    name, r.ended ? "yes" : "NO", r.seconds, r.startKb * 1024 / 1e6, r.peakKb * 1024 / 1e6,
                    static_cast<long long>(r.logBytes), r.longestStallMs, r.audioEntries);
    };
    row("plain", a);
    row("forged", b);
    std::printf("forged / plain: peak memory %.2f, longest stall %.2f, wall time %.2f\n",
                double(b.peakKb) / std::max(1L, a.peakKb), b.longestStallMs / std::max(1.0, a.longestStallMs),
                b.seconds / std::max(0.001, a.seconds));
    const bool memoryMet = b.peakKb * 1024.0 <= 60e6;
    const bool logMet = b.logBytes <= 1000000;
    std::printf("goal forged <= 60 MB resident: %s; <= 1 MB of log: %s\n", memoryMet ? "met" : "NOT met",
                logMet ? "met" : "NOT met");
    return a.ended && b.ended ? 0 : 1;
}
