// Opening many files at once, with the real MPlayer and ffmpeg, on the X
// server named by DISPLAY (run it through tests/e2e/with-xvfb.sh):
//
//  - N paths handed to OpenMediaFiles -> the engine's first "VIDEO: " line,
//    for each N, with the probes in use (the first file starts at once) and
//    with the landed ones (every probe first, blocking; bench/landed_probe.h);
//  - the same open -> every running time known, both ways;
//  - N quoted names typed into Qt's own open dialog and Return -> the dialog
//    handing over the list (Qt's part) -> the window's open returning with
//    the engine and the first probes started (ours) -> the first "VIDEO: ".
//
//   open_many_bench [--counts 1,200,5000] [--runs R] [--landed-max N]
//                   [--durations-max N] [--dialog N]
// Lists longer than --landed-max (default 200) are not opened the landed way;
// for lists longer than --durations-max (default 200) only the first
// picture is waited for.

#include "engine/engineoutput.h"
#include "engine/engineprocess.h"
#include "landed_probe.h"
#include "mainwindow/drui.h"
#include "media/durationprobe.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs the event loop until the window's engine prints its first "VIDEO: "
// line; its time on `clock`, or -1 after 60 s.
double waitForVideo(DRUI &window, const QElapsedTimer &clock)
{
    engine::EngineProcess *engineProcess = window.EngineProcess();
    if (!engineProcess)
        return -1;
    double ms = -1;
    QEventLoop wait;
    QObject::connect(engineProcess, &engine::EngineProcess::lineReceived, &wait,
                     [&](const engine::EngineLine &line) {
                         if (line.kind == engine::EngineLineKind::VideoStarted && ms < 0) {
                             ms = clock.nsecsElapsed() / 1e6;
                             wait.quit();
                         }
                     });
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    wait.exec();
    return ms;
}

// Runs the event loop until every row has its running time.
double waitForDurations(DRUI &window, const QElapsedTimer &clock, int count)
{
    QEventLoop wait;
    QTimer poll;
    double ms = -1;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        const playlist::PlayListModel &list = window.PlayList();
        int known = 0;
        for (const PLAY_LIST_INFO &item : list.Items())
            known += !item.strDuration.isEmpty();
        if (known == count) {
            ms = clock.nsecsElapsed() / 1e6;
            wait.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(1800000, &wait, &QEventLoop::quit);
    wait.exec();
    return ms;
}

// The landed open: every probe first (nested event loop), then the list,
// the length and the engine.
void landedOpen(DRUI &window, const QString &tool, const QStringList &paths)
{
    const QList<media::ProbeResult> probed = landed::ProbeDurations(tool, paths);
    QList<PLAY_LIST_INFO> items;
    for (const media::ProbeResult &r : probed)
        items.append(playlist::MediaFileItem(r.path, r.durationText));
    window.AddPlayListItems(items);
    window.SetCurrentMedia(paths.first(), probed.first().seconds, 0);
    window.VideoPlay();
}

std::unique_ptr<DRUI> newWindow()
{
    auto window = std::make_unique<DRUI>();
    window->InitWindow();
    window->show();
    window->SetFileDialogOptions(QFileDialog::DontUseNativeDialog);
    QCoreApplication::processEvents();
    return window;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QList<int> counts{1, 200, 5000};
    int runs = 3;
    int landedMax = 200;
    int durationsMax = 200;
    int dialogNames = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--counts")) {
            counts.clear();
            for (const QByteArray &n : QByteArray(argv[i + 1]).split(','))
                counts << std::max(1, n.toInt());
        } else if (!std::strcmp(argv[i], "--runs")) {
            runs = std::max(1, std::atoi(argv[i + 1]));
        } else if (!std::strcmp(argv[i], "--landed-max")) {
            landedMax = std::atoi(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--durations-max")) {
            durationsMax = std::atoi(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--dialog")) {
            dialogNames = std::atoi(argv[i + 1]);
        }
    }
    const int most = *std::max_element(counts.begin(), counts.end());

    QDir().mkpath(QDir::homePath() + QStringLiteral("/.mplayer"));
    QFile config(QDir::homePath() + QStringLiteral("/.mplayer/config"));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write("ao=null\n");
    config.close();

    QTemporaryDir media;
    const QString clip = media.filePath(QStringLiteral("clip.mkv"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=10:size=320x240:rate=25",
                  "-f", "lavfi", "-i", "sine=d=10", "-c:v", "libx264", "-g", "25", "-pix_fmt", "yuv420p",
                  "-c:a", "aac", clip});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return 1;
    // The files to open: links to the one clip, each probed and listed as its own file.
    QStringList all;
    for (int i = 0; i < std::max(most, dialogNames); ++i) {
        all << media.filePath(QStringLiteral("clip %1.mkv").arg(i, 5, 10, QLatin1Char('0')));
        if (!QFile::link(clip, all.last()))
            return 1;
    }
    QDir::setCurrent(media.path());
    // The landed probe read ffmpeg's own output.
    const QString landedTool = media.filePath(QStringLiteral("landed-tool.exe"));
    {
        QFile f(landedTool);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write("#!/bin/sh\nexec ffmpeg \"$@\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::printf("open N files -> first VIDEO line, and -> every duration shown (median of %d runs, ms)\n", runs);
    std::printf("%6s %14s %14s %16s %16s\n", "N", "video now", "video landed", "durations now",
                "durations landed");
    double videoAtOne = -1;
    double videoAtMost = -1;
    for (int n : counts) {
        const QStringList paths = all.mid(0, n);
        std::vector<double> video[2], durations[2];
        for (int run = 0; run < runs; ++run) {
            for (int landedRun = 0; landedRun < 2; ++landedRun) {
                if (landedRun && n > landedMax)
                    continue;
                std::unique_ptr<DRUI> window = newWindow();
                QElapsedTimer clock;
                clock.start();
                if (landedRun)
                    landedOpen(*window, landedTool, paths);
                else
                    window->OpenMediaFiles(paths);
                const double v = waitForVideo(*window, clock);
                const double d = n <= durationsMax ? waitForDurations(*window, clock, n) : 0;
                window->StopBtn();
                if (v < 0 || d < 0) {
                    std::fprintf(stderr, "N=%d %s: no %s\n", n, landedRun ? "landed" : "now",
                                 v < 0 ? "video line" : "durations");
                    return 1;
                }
                video[landedRun].push_back(v);
                durations[landedRun].push_back(d);
            }
        }
        std::printf("%6d %14.1f %14.1f %16.1f %16.1f\n", n, median(video[0]), median(video[1]),
                    median(durations[0]), median(durations[1]));
        if (n == 1)
            videoAtOne = median(video[0]);
        if (n == most)
            videoAtMost = median(video[0]);
        std::fflush(stdout);
    }
    if (videoAtOne > 0 && most > 1)
        std::printf("video at N=%d / video at N=1: %.2f (goal <= 1.5)\n", most, videoAtMost / videoAtOne);

    if (dialogNames > 0) {
        // Quoted names typed into the dialog's name field, then Return.
        QString typed;
        for (int i = 0; i < dialogNames; ++i)
            typed += QLatin1Char('"') + QFileInfo(all[i]).fileName() + QStringLiteral("\" ");
        std::vector<double> qtPart, ourPart, toVideo, openAlone;
        for (int run = 0; run < runs; ++run) {
            std::unique_ptr<DRUI> window = newWindow();
            QElapsedTimer clock;
            double handedOver = -1;
            QTimer chooser;
            QObject::connect(&chooser, &QTimer::timeout, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
                if (!edit || !edit->isVisible())
                    return;
                chooser.stop();
                QObject::connect(dialog, &QFileDialog::filesSelected,
                                 [&] { handedOver = clock.nsecsElapsed() / 1e6; });
                edit->setText(typed);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                clock.start();
                QCoreApplication::sendEvent(edit, &press);
            });
            chooser.start(20);
            window->btnOpenFile();
            const double opened = clock.nsecsElapsed() / 1e6;
            const double v = waitForVideo(*window, clock);
            window->StopBtn();
            if (handedOver < 0 || v < 0 || window->PlayList().Count() != dialogNames) {
                std::fprintf(stderr, "dialog run %d failed (%d rows)\n", run + 1, window->PlayList().Count());
                return 1;
            }
            qtPart.push_back(handedOver);
            ourPart.push_back(opened - handedOver);
            toVideo.push_back(v);

            // The window's own share: the same list handed to it directly.
            std::unique_ptr<DRUI> direct = newWindow();
            QStringList chosen = all.mid(0, dialogNames);
            QElapsedTimer alone;
            alone.start();
            direct->OpenMediaFiles(chosen);
            openAlone.push_back(alone.nsecsElapsed() / 1e6);
            if (waitForVideo(*direct, alone) < 0)
                return 1;
            direct->StopBtn();
        }
        std::printf("%d quoted names typed, Return -> dialog accepts the list: %.1f ms; "
                    "-> btnOpenFile's open returned (dialog closing + our open): %.1f ms more; "
                    "-> first VIDEO line: %.1f ms\n",
                    dialogNames, median(qtPart), median(ourPart), median(toVideo));
        std::printf("our open alone (OpenMediaFiles of the %d paths, to its return with the engine "
                    "and the first probes started): %.1f ms\n",
                    dialogNames, median(openAlone));
    }
    return 0;
}
