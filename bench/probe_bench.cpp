// Wall time of probing a list of short clips with the real ffmpeg: side by
// side (the default parallelism) against one probe after the other.
// Usage: probe_bench [clip count, default 50] [rounds, default 5]

#include "media/durationprobe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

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
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int clipCount = argc > 1 ? qMax(1, atoi(argv[1])) : 50;
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
        std::fprintf(stderr, "ffmpeg is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString tool = dir.filePath(QStringLiteral("tool.exe"));
    {
        QFile f(tool);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("#!/bin/sh\nexec ffmpeg \"$@\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::printf("generating %d clips...\n", clipCount);
    QStringList paths;
    QStringList expected;
    for (int i = 0; i < clipCount; ++i) {
        const int seconds = 1 + i % 3;
        const QString path = dir.filePath(QStringLiteral("clip %1.mkv").arg(i));
        if (!makeClip(path, seconds)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(path));
            return 1;
        }
        paths << path;
        expected << QStringLiteral("00:00:%1").arg(seconds, 2, 10, QLatin1Char('0'));
    }

    const int parallel = qMax(2, QThread::idealThreadCount());
    std::vector<double> sideBySide;
    std::vector<double> oneByOne;
    for (int round = 0; round < rounds; ++round) {
        // Alternate the order so that neither mode always runs on a warm cache.
        for (int mode = 0; mode < 2; ++mode) {
            const bool parallelFirst = round % 2 == 0;
            const bool runParallel = (mode == 0) == parallelFirst;
            QElapsedTimer timer;
            timer.start();
            const QList<media::ProbeResult> results =
                media::ProbeDurations(tool, paths, media::kDefaultProbeTimeoutMs, runParallel ? 0 : 1);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            for (int i = 0; i < results.size(); ++i) {
                if (results[i].durationText != expected[i]) {
                    std::fprintf(stderr, "wrong result for %s: '%s'\n", qPrintable(paths[i]),
                                 qPrintable(results[i].durationText));
                    return 1;
                }
            }
            (runParallel ? sideBySide : oneByOne).push_back(ms);
        }
    }

    const double p = median(sideBySide);
    const double s = median(oneByOne);
    std::printf("clips: %d, rounds: %d, cores: %d, side by side: %d at a time\n", clipCount, rounds,
                QThread::idealThreadCount(), parallel);
    std::printf("side by side:   median %8.1f ms  (%.1f ms per clip)\n", p, p / clipCount);
    std::printf("one after other: median %8.1f ms  (%.1f ms per clip)\n", s, s / clipCount);
    std::printf("speed-up (one after other / side by side): %.2fx\n", s / p);
    return 0;
}
