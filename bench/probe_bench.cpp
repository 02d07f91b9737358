// Wall time until every duration of a list of short clips is known, with
// the real ffmpeg: the probe in use (ffprobe's JSON answer, results as each
// probe ends) against the landed one (ffmpeg's text output, blocking until
// all have ended), both side by side at the default parallelism, and the
// landed one also one probe after the other.
// Usage: probe_bench [clip count, default 50] [rounds, default 5]

#include "landed_probe.h"
#include "media/durationprobe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Writes a clip of `seconds` seconds of test picture and sine tone; -shortest ends it with the
// shorter stream. It succeeds only if ffmpeg ends within 120 s with a normal exit and code 0.
bool makeClip(const QString &path, int seconds)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
             QStringLiteral("testsrc=duration=%1:size=160x120:rate=10").arg(seconds), "-f", "lavfi",
             "-i", QStringLiteral("sine=duration=%1").arg(seconds), "-shortest", path});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

double median(std::vector<double> values)
{
    // Averages the two middle values for an even count: {3, 1, 4, 2} sorts to 1, 2, 3, 4 and gives
    // (2 + 3) / 2 = 2.5.
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both counts are at least one, whatever atoi makes of the argument.
    const int clipCount = argc > 1 ? qMax(1, atoi(argv[1])) : 50;
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    // Checked before any clip is made, so a missing ffmpeg fails at once instead of at the first
    // clip.
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        std::fprintf(stderr, "ffmpeg is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Prepends the shebang line and reports the setPermissions result, so a script that cannot be
    // made executable counts as a failure.
    const auto writeTool = [](const QString &path, const QByteArray &body) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("#!/bin/sh\n" + body);
        f.close();
        return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // The landed launcher, and the one the build ships now.
    const QString landedTool = dir.filePath(QStringLiteral("landed-tool.exe"));
    const QString tool = dir.filePath(QStringLiteral("tool.exe"));
    // The landed launcher hands every argument on to ffmpeg unchanged; the tool in use is copied
    // from the resources directory. Any failure ends the bench with 1.
    if (!writeTool(landedTool, "exec ffmpeg \"$@\"\n")
        || !QFile::copy(QStringLiteral(VELMORA_RESOURCES_DIR "/tool"), tool))
        return 1;

    std::printf("generating %d clips...\n", clipCount);
    QStringList paths;
    QStringList expected;
    for (int i = 0; i < clipCount; ++i) {
        // Lengths cycle 1, 2, 3 s; clip 4 gets 2 s and expects "00:00:02", which is also the eight
        // characters the landed parser keeps from a "Duration: 00:00:02.00, ..." line.
        const int seconds = 1 + i % 3;
        const QString path = dir.filePath(QStringLiteral("clip %1.mkv").arg(i));
        if (!makeClip(path, seconds)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
        expected << QStringLiteral("00:00:%1").arg(seconds, 2, 10, QLatin1Char('0'));
    }

    // The same formula ProbeDurations uses when maxParallel is 0; here it is only printed.
    const int parallel = qMax(2, QThread::idealThreadCount());
    enum Mode { Now, Landed, LandedOneByOne, ModeCount };
    const char *const names[ModeCount] = {"in use, side by side", "landed, side by side",
                                          "landed, one after other"};
    std::vector<double> times[ModeCount];
    for (int round = 0; round < rounds; ++round) {
        // Rotate the order so that no mode always runs on a warm cache.
        for (int step = 0; step < ModeCount; ++step) {
            // Round 0 runs Now, Landed, LandedOneByOne; round 1 runs Landed, LandedOneByOne, Now;
            // and so on.
            const Mode mode = Mode((round + step) % ModeCount);
            QElapsedTimer timer;
            timer.start();
            QStringList texts;
            if (mode == Now) {
                media::DurationProbe probe;
                // One empty string per path, so results arriving in any order are stored by their
                // index.
                QStringList got(paths.size());
                QObject::connect(&probe, &media::DurationProbe::probed,
                                 [&](int index, const media::ProbeResult &r) { got[index] = r.durationText; });
                QSignalSpy done(&probe, &media::DurationProbe::finished);
                probe.Start(tool, paths);
                // A run that has not finished within 600 s ends the bench with 1.
                if (!done.wait(600000))
                    return 1;
                texts = got;
            } else {
                // A maxParallel of 0 takes the default limit; 1 runs the probes one after the
                // other.
                const QList<media::ProbeResult> results = landed::ProbeDurations(
                    landedTool, paths, media::kDefaultProbeTimeoutMs, mode == Landed ? 0 : 1);
                for (const media::ProbeResult &r : results)
                    texts << r.durationText;
            }
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            // Results are compared in path order, so a wrong, missing or misplaced duration ends
            // the bench and only correct runs are timed.
            if (texts != expected) {
                std::fprintf(stderr, "%s: wrong results\n", names[mode]);
                return 1;
            }
            times[mode].push_back(ms);
        }
    }

    std::printf("clips: %d, rounds: %d, cores: %d, side by side: %d at a time\n", clipCount, rounds,
                QThread::idealThreadCount(), parallel);
    for (int mode = 0; mode < ModeCount; ++mode) {
        const double m = median(times[mode]);
        std::printf("%-26s median %9.1f ms  (%.1f ms per clip)\n", names[mode], m, m / clipCount);
    }
    // Below 1 means the probe in use is faster: 400 ms against 800 ms prints 0.50.
    std::printf("in use / landed side by side: %.2f\n", median(times[Now]) / median(times[Landed]));
    return 0;
}
