// The player's title analysis (AnalyseBlurayFolder: every playlist read and
// digested, duplicates dropped, titles sorted) against libbluray's own title
// listing (bd_open + bd_get_titles(TITLES_RELEVANT) + bd_close), on the same
// generated trees, in one process, warm cache, alternating; medians.
// The trees come from tools/bdgen (bulk playlists over three clips, half of
// them byte-identical copies, 1 % junk; clip information only, no media).
// Usage: discanalysis_bench [runs per tree, default 15] [playlist files...]
//        (default 1000 5000)

#include "media/titleanalysis.h"

#include <libbluray/bluray.h>
#include <libbluray/log_control.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void discardLog(const char *)
{
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// `files` playlist files in all: 1 % junk, the rest half originals, half copies.
bool makeTree(const QString &python, const QString &tree, int files)
{
    const int junk = qMax(1, files / 100);
    const QJsonObject desc{
        {"clips", QJsonArray{QJsonObject{{"id", 1}, {"duration", 6}}, QJsonObject{{"id", 2}, {"duration", 4}},
                             QJsonObject{{"id", 3}, {"duration", 5}}}},
        {"bulk", QJsonObject{{"count", files - junk}, {"first", 1}, {"duplicate_ratio", 0.5},
                             {"junk", junk}, {"clips", QJsonArray{1, 2, 3}}}},
        {"media", "clipinfo"},
    };
    const QString descPath = tree + QStringLiteral(".json");
    QFile f(descPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(desc).toJson()) < 0)
        return false;
    f.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(python, {QStringLiteral(VELMORA_SOURCE_DIR "/tools/bdgen/bdgen.py"), descPath, tree,
                     QStringLiteral("--quiet")});
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Nanoseconds; `titles` gets what was found, so nothing is optimised away
// and both sides can be seen to have done the work.
qint64 timeAnalysis(const QString &tree, qsizetype &titles)
{
    QElapsedTimer clock;
    clock.start();
    const media::DiscAnalysis disc = media::AnalyseBlurayFolder(tree);
    const qint64 ns = clock.nsecsElapsed();
    titles = disc.titles.size();
    return ns;
}

qint64 timeLibbluray(const QString &tree, qsizetype &titles)
{
    const QByteArray path = QFile::encodeName(tree);
    QElapsedTimer clock;
    clock.start();
    BLURAY *bd = bd_open(path.constData(), nullptr);
    titles = bd ? qsizetype(bd_get_titles(bd, TITLES_RELEVANT, 0)) : -1;
    if (bd)
        bd_close(bd);
    return clock.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 15;
    QList<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes << qMax(10, atoi(argv[i]));
    if (sizes.isEmpty())
        sizes = {1000, 5000};
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        std::fprintf(stderr, "python3 is not installed\n");
        return 1;
    }
    bd_set_debug_handler(discardLog);
    bd_set_debug_mask(0);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    std::printf("%8s %6s %8s %12s %12s %8s\n", "files", "runs", "titles", "ours ms", "libbluray ms",
                "ratio");
    for (int files : sizes) {
        const QString tree = dir.filePath(QStringLiteral("tree-%1").arg(files));
        if (!makeTree(python, tree, files)) {
            std::fprintf(stderr, "could not generate %s\n", qPrintable(tree));
            return 1;
        }
        qsizetype ourTitles = 0;
        qsizetype theirTitles = 0;
        // Warm the cache and both code paths once before measuring.
        timeAnalysis(tree, ourTitles);
        timeLibbluray(tree, theirTitles);
        std::vector<double> ours;
        std::vector<double> theirs;
        for (int run = 0; run < runs; ++run) {
            // Alternate which side goes first.
            if (run % 2) {
                theirs.push_back(timeLibbluray(tree, theirTitles) / 1e6);
                ours.push_back(timeAnalysis(tree, ourTitles) / 1e6);
            } else {
                ours.push_back(timeAnalysis(tree, ourTitles) / 1e6);
                theirs.push_back(timeLibbluray(tree, theirTitles) / 1e6);
            }
        }
        const double oursMs = median(ours);
        const double theirsMs = median(theirs);
        std::printf("%8d %6d %3lld/%-4lld %12.2f %12.2f %8.2f\n", files, runs, (long long)ourTitles,
                    (long long)theirTitles, oursMs, theirsMs, oursMs / theirsMs);
        std::fflush(stdout);
    }
    std::printf("titles: ours/libbluray's; ratio: ours / libbluray (median of the runs)\n");
    return 0;
}
