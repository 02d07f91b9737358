// Time from choosing one file in the open dialog (Return in Qt's own
// dialog) to the engine's first "VIDEO: " line: probe, play-list update and
// engine start together. Run it through tests/e2e/with-xvfb.sh.
//
//   open_bench [RUNS]

#include "engine/engineoutput.h"
#include "engine/engineprocess.h"
#include "mainwindow/drui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // With no argument there are ten runs; an argument that atoi reads as zero, negative or not a
    // number still gives one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    // The config is written with WriteOnly, so any existing one is replaced; ao=null keeps the
    // engine from needing a sound device on the X server the bench runs on.
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.mplayer"));
    QFile config(QDir::homePath() + QStringLiteral("/.mplayer/config"));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write("ao=null\n");
    config.close();

    // A ten-second clip; if ffmpeg has not finished within 60 s or exits with a nonzero code, the
    // bench ends with 1.
    QTemporaryDir media;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=duration=10:size=640x360:rate=25",
                  "-f", "lavfi", "-i", "sine=d=10", "-c:v", "libx264", "-g", "25", "-pix_fmt", "yuv420p",
                  "-c:a", "aac", media.filePath(QStringLiteral("clip.mkv"))});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return 1;
    // The name typed into the dialog below is the bare "clip.mkv", so the clip's folder becomes
    // the working directory.
    QDir::setCurrent(media.path());

    DRUI window;
    window.InitWindow();
    window.show();
    // Qt's own dialog is needed so that its "fileNameEdit" child can be found and typed into.
    window.SetFileDialogOptions(QFileDialog::DontUseNativeDialog);

    QElapsedTimer clock;
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        // The timer is started before btnOpenFile opens the modal dialog, so its ticks arrive
        // while that dialog is up and answer it from there.
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            // Until the dialog is active and its name field visible, a tick does nothing and the
            // next one, 20 ms later, tries again.
            if (!edit || !edit->isVisible())
                return;
            // Stopped before typing so no later tick types into the dialog a second time.
            chooser.stop();
            edit->setText(QStringLiteral("clip.mkv"));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // The clock starts just before Return, so the time leaves out the dialog's appearing
            // and the typing.
            clock.start();
            QCoreApplication::sendEvent(edit, &press);
        });
        chooser.start(20);
        window.btnOpenFile();

        // -1 means no VIDEO line was seen; it stays -1 if there is no engine process, which fails
        // the run below.
        double ms = -1;
        QEventLoop wait;
        if (engine::EngineProcess *engineProcess = window.EngineProcess()) {
            QObject::connect(engineProcess, &engine::EngineProcess::lineReceived,
                             [&](const engine::EngineLine &line) {
                                 // The ms < 0 test keeps only the first VideoStarted line of the
                                 // run.
                                 if (line.kind == engine::EngineLineKind::VideoStarted && ms < 0) {
                                     ms = clock.nsecsElapsed() / 1e6;
                                     wait.quit();
                                 }
                             });
            // The 15 s cap is tied to `wait`, so it is dropped with the loop at the end of the
            // iteration instead of firing into a later one.
            QTimer::singleShot(15000, &wait, &QEventLoop::quit);
            wait.exec();
        }
        window.StopBtn();
        if (ms < 0) {
            std::fprintf(stderr, "run %d: no video line\n", i + 1);
            return 1;
        }
        samples.push_back(ms);
    }
    // The median is the element at size/2, the upper middle for even counts: with ten runs it is
    // the sixth smallest.
    std::sort(samples.begin(), samples.end());
    std::printf("choose one file in the dialog -> first VIDEO line: median of %d = %.1f ms (min %.1f, max %.1f)\n",
                runs, samples[samples.size() / 2], samples.front(), samples.back());
    return 0;
}
