// The window with the real MPlayer on the private X server of
// with-xvfb.sh, on clips the test makes with ffmpeg.

#include "engine/engineoutput.h"
#include "engine/engineprocess.h"
#include "mainwindow/drui.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

namespace {

// A test pattern at 320x240 and 25 frames a second; with `withStreams`, two sine tracks (440 and
// 880 Hz) and a subtitle file are muxed in as well.
bool makeClip(const QString &path, int seconds, bool withStreams)
{
    QStringList args{"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                     QStringLiteral("testsrc=duration=%1:size=320x240:rate=25").arg(seconds)};
    if (withStreams) {
        // The subtitle file is written beside the clip and left there.
        const QString srt = path + ".srt";
        QFile subs(srt);
        if (!subs.open(QIODevice::WriteOnly))
            return false;
        // One cue, "Hello", from 0 to 5 s.
        subs.write("1\n00:00:00,000 --> 00:00:05,000\nHello\n\n");
        subs.close();
        // Every input is mapped explicitly: by default ffmpeg takes only one stream of each kind,
        // and the test expects two audio tracks.
        args << "-f" << "lavfi" << "-i" << QStringLiteral("sine=f=440:d=%1").arg(seconds) << "-f" << "lavfi"
             << "-i" << QStringLiteral("sine=f=880:d=%1").arg(seconds) << "-i" << srt << "-map" << "0"
             << "-map" << "1" << "-map" << "2" << "-map" << "3" << "-c:a" << "aac" << "-c:s" << "srt";
    }
    // A key frame exactly every 25 frames, one a second, so a seek lands within a second of its
    // mark.
    args << "-c:v" << "libx264" << "-g" << "25" << "-keyint_min" << "25" << "-pix_fmt" << "yuv420p" << path;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// The picture's extent on the video surface: the run of bright pixels
// through the middle row and the middle column (the clip is one light
// colour; the surface around the picture is black).
QSize pictureExtent(QWidget *surface)
{
    // The surface's own X window, which the engine draws into: no screen
    // coordinates involved, which lag behind the window manager in full screen.
    const QImage shot = surface->screen()->grabWindow(surface->winId()).toImage();
    // Gray level above 100: for the clip's flat colour 0xE0C040 qGray gives 183, while the black
    // border stays near 0.
    auto bright = [&](int x, int y) { return qGray(shot.pixel(x, y)) > 100; };
    int left = -1, right = -1, top = -1, bottom = -1;
    // The left end is the first bright pixel on the middle row and the right end the last, so a
    // dark gap in between still counts as picture; the middle column gives top and bottom the same
    // way.
    for (int x = 0; x < shot.width(); ++x)
        if (bright(x, shot.height() / 2)) {
            left = left < 0 ? x : left;
            right = x;
        }
    for (int y = 0; y < shot.height(); ++y)
        if (bright(shot.width() / 2, y)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    // Ends are inclusive: bright from x 0 to 639 gives a width of 640. With no bright pixel on
    // either line, an invalid QSize() comes back, which fits() rejects.
    return left < 0 || top < 0 ? QSize() : QSize(right - left + 1, bottom - top + 1);
}

} // namespace

class PlaybackTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_clip;  // 12 s, two audio tracks, one subtitle track
    QString m_short; // 3 s
    // Made in init() and deleted in cleanup(), so each test starts with a fresh window.
    DRUI *m_window = nullptr;
    // Lines of the engine process started by the latest play(); cleared on each call.
    QList<engine::EngineLine> m_lines;
    QElapsedTimer m_clock;
    // Milliseconds from play() to the first VideoStarted line, or -1 until then.
    qint64 m_videoAt = -1;

    void play(const QString &path, qint64 length)
    {
        m_lines.clear();
        m_videoAt = -1;
        m_window->SetCurrentMedia(path, length, 0);
        // The clock starts before VideoPlay, so m_videoAt also counts the engine's start-up.
        m_clock.start();
        m_window->VideoPlay();
        // VideoPlay must have created the engine process by the time it returns, or there is
        // nothing to connect to.
        QVERIFY(m_window->EngineProcess());
        connect(m_window->EngineProcess(), &engine::EngineProcess::lineReceived, this,
                [this](const engine::EngineLine &line) {
                    m_lines << line;
                    if (line.kind == engine::EngineLineKind::VideoStarted && m_videoAt < 0)
                        m_videoAt = m_clock.elapsed();
                });
    }

    // The newest position answer, parsed from its text from character 18 on; -1 before the first.
    double lastPosition() const
    {
        for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it)
            if (it->kind == engine::EngineLineKind::TimePosition)
                return it->text.mid(18).toDouble();
        return -1;
    }

    QLabel *label(const char *name) { return m_window->findChild<QLabel *>(QLatin1String(name)); }

    // Pictures the engine wrote and nobody took over, in our private folders.
    static QStringList enginePictures()
    {
        // Any file left in a snapshot folder under XDG_RUNTIME_DIR is a picture the window did not
        // take over.
        QStringList left;
        const QDir runtime(QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")));
        for (const QString &folder : runtime.entryList({"velmora-snapshots-*"}, QDir::Dirs))
            left += QDir(runtime.filePath(folder)).entryList(QDir::Files);
        return left;
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(QDir::homePath() + "/.mplayer");
        QFile config(QDir::homePath() + "/.mplayer/config");
        QVERIFY(config.open(QIODevice::WriteOnly));
        // MPlayer's ao=null option: sound is decoded but sent to no audio device.
        config.write("ao=null\n");
        config.close();
        // Blanks and a non-ASCII letter in the name, which must reach the engine and come back
        // unchanged.
        m_clip = m_media.filePath("clip with blanks é.mkv");
        m_short = m_media.filePath("short.mkv");
        QVERIFY(makeClip(m_clip, 12, true));
        QVERIFY(makeClip(m_short, 3, false));
    }

    void init()
    {
        m_window = new DRUI;
        m_window->InitWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void picturePlaysInsideTheWindowAndSeeks()
    {
        play(m_clip, 12);
        QTRY_VERIFY_WITH_TIMEOUT(m_videoAt >= 0, 10000);
        // Stream lines from the engine's start-up output: the two audio tracks and one subtitle
        // track that makeClip muxed in.
        int audio = 0, subtitles = 0;
        for (const engine::EngineLine &l : m_lines) {
            audio += l.kind == engine::EngineLineKind::AudioStream;
            subtitles += l.kind == engine::EngineLineKind::SubtitleStream;
        }
        QCOMPARE(audio, 2);
        QCOMPARE(subtitles, 1);

        // The picture: the video surface is not one flat colour.
        QWidget *surface = m_window->VideoSurface();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The surface's area grabbed from the whole screen, at its global position.
                const QImage shot = surface->screen()->grabWindow(0, surface->mapToGlobal(QPoint()).x(),
                                                                  surface->mapToGlobal(QPoint()).y(),
                                                                  surface->width(), surface->height())
                                        .toImage();
                QSet<QRgb> colours;
                for (int y = 0; y < shot.height(); y += 8)
                    for (int x = 0; x < shot.width(); x += 8)
                        colours.insert(shot.pixel(x, y));
                // Sampled every 8 pixels: more than 20 distinct colours means the moving test
                // pattern is drawn, not a flat fill.
                return colours.size() > 20;
            }(),
            5000);

        // The labels advance with the window's clock.
        QTRY_VERIFY_WITH_TIMEOUT(label("elapsedLabel")->text() >= QStringLiteral("00:00:02"), 5000);
        QCOMPARE(label("totalLabel")->text(), QStringLiteral(" 00:00:12"));

        // A click at three quarters of the bar seeks to 9 s.
        QSlider *bar = m_window->findChild<QSlider *>("seekBar");
        // 3/4 of the bar on a 12 s clip is 9 s; the bar must jump to the clicked point, as the
        // next line checks.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
        QCOMPARE(bar->value(), 9);
        QTRY_VERIFY_WITH_TIMEOUT(lastPosition() >= 9.0, 3000);
        // Within a second of 9 s, since the key frames are one a second apart.
        QVERIFY2(qAbs(lastPosition() - 9.0) <= 1.0, qPrintable(QString::number(lastPosition())));

        // A snapshot lands in the snapshot folder as JPEG; the engine's PNG
        // goes. The home is fresh: the folder does not exist before.
        const QString folder = QDir::homePath() + "/Documents/Velmora BluRay Player/";
        // The home folder is fresh, so a JPEG found later was written by this snapshot.
        QVERIFY(!QFileInfo::exists(folder));
        m_window->Snapshot();
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(folder).entryList({"Snapshot-*.JPG"}).isEmpty(), 5000);
        QFile shot(folder + QDir(folder).entryList({"Snapshot-*.JPG"}).first());
        QVERIFY(shot.open(QIODevice::ReadOnly));
        // Every JPEG file starts with the bytes FF D8 FF.
        QCOMPARE(shot.read(3), QByteArray("\xFF\xD8\xFF"));
        QVERIFY(QDir(m_window->ApplicationDataPath()).entryList({"*.png"}).isEmpty());
        // Retried until every snapshot folder under the runtime directory is empty again.
        QTRY_COMPARE(enginePictures(), QStringList());
        m_window->StopBtn();
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
    }

    void oddDataAndSnapshotFoldersStillPlayAndSnapshot()
    {
        // A comma once cut the engine's filter list short, so that nothing
        // played; an apostrophe cut the picture's name short, so that no
        // snapshot was ever taken over.
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        const QString data = QDir::homePath() + "/d,at'a é=x:y";
        const QString shots = QDir::homePath() + "/shots, it's é/";
        // Set before the new window is made, so the window works with the odd data folder; the old
        // window is deleted first.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        delete m_window;
        m_window = new DRUI;
        m_window->InitWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(QDir().mkpath(data + "/Velmora BluRay Player"));
        // OutputPath.txt in the data folder names the snapshot folder, here with a comma, an
        // apostrophe and a non-ASCII letter.
        QFile output(data + "/Velmora BluRay Player/OutputPath.txt");
        QVERIFY(output.open(QIODevice::WriteOnly));
        output.write(QFile::encodeName(shots));
        output.close();
        qputenv("XDG_DATA_HOME", savedData);

        play(m_clip, 12);
        QTRY_VERIFY_WITH_TIMEOUT(m_videoAt >= 0, 10000);
        // Position past 1 s, so a frame is on screen before the snapshot.
        QTRY_VERIFY_WITH_TIMEOUT(lastPosition() >= 1.0, 5000);
        m_window->Snapshot();
        // Exactly one JPEG, in the folder named by OutputPath.txt.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(shots).entryList({"Snapshot-*.JPG"}).size() == 1, 5000);
        QTRY_COMPARE(enginePictures(), QStringList());
        QVERIFY(QDir(data + "/Velmora BluRay Player").entryList({"*.png"}).isEmpty());
        m_window->StopBtn();
    }

    void theEndReturnsToTheStartPage()
    {
        play(m_short, 3);
        QTRY_VERIFY_WITH_TIMEOUT(m_videoAt >= 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->CurrentPage() == int(DRUI::StartPage), 10000);
        const qint64 afterVideo = m_clock.elapsed() - m_videoAt;
        // The start page must come within the clip's 3 s plus 2 s after the first picture.
        QVERIFY2(afterVideo <= 3000 + 2000, qPrintable(QString::number(afterVideo)));
        QVERIFY(m_window->IsStopped());
    }

    // Plain X11 output (Xvfb has no Xv) scales the picture to the surface,
    // aspect kept, in the window and in full screen; the end of the clip
    // leaves full screen with the video page.
    void pictureFillsTheSurfaceAndTheEndLeavesFullScreen()
    {
        // 320x180 is 16:9, one flat colour, so bright pixels show the picture's extent; 14 s gives
        // the window and full-screen checks time before the end.
        const QString clip = m_media.filePath("wide.mkv");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                "color=c=0xE0C040:size=320x180:rate=25:duration=14", "-c:v", "libx264",
                                "-pix_fmt", "yuv420p", clip});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        play(clip, 14);
        // Measured once the engine draws: its output set up and the clock past 0.
        QTRY_VERIFY_WITH_TIMEOUT(lastPosition() > 0.2, 10000);
        QWidget *surface = m_window->VideoSurface();

        for (bool fullScreen : {false, true}) {
            if (fullScreen) {
                m_window->FullScreenBtn();
                QTRY_VERIFY(m_window->isFullScreen());
                // The surface must cover the whole screen before the picture is measured.
                QTRY_COMPARE(surface->size(), surface->screen()->size());
            }
            // The picture spans the surface's width and is nowhere cut off:
            // at least as high as the clip's aspect asks (plain X11 output
            // stretches it to the surface's own shape).
            const int height = qRound(surface->width() * 180.0 / 320.0);
            QVERIFY(height <= surface->height());
            QSize seen;
            auto fits = [&] {
                seen = pictureExtent(surface);
                // Width within 2% of the surface, height at least 98% of the aspect height and no
                // higher than the surface.
                return qAbs(seen.width() - surface->width()) <= surface->width() * 0.02
                    && seen.height() >= height * 0.98 && seen.height() <= surface->height();
            };
            auto shown = [&] {
                return QStringLiteral("picture %1x%2 on a %3x%4 surface, page %5")
                    .arg(seen.width()).arg(seen.height()).arg(surface->width()).arg(surface->height())
                    .arg(m_window->CurrentPage());
            };
            // Retried for up to 8 s, so the engine has time to redraw at the new size after going
            // full screen.
            QTRY_VERIFY2_WITH_TIMEOUT(fits(), qPrintable(shown()), 8000);

        }

        // Up to 20 s for the rest of the 14 s clip to play out.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->CurrentPage() == int(DRUI::StartPage), 20000);
        QVERIFY(!m_window->IsFullScreenMode());
        QTRY_VERIFY(!m_window->isFullScreen());
        QVERIFY(m_window->findChild<QSlider *>("seekBar")->isVisible());
    }

    void openThreeClipsThroughTheDialog()
    {
        QTemporaryDir folder;
        QStringList names{"one.mkv", "two.mkv", "three.mkv"};
        // 2, 3 and 4 s long, so each row's running time tells the files apart.
        for (int i = 0; i < 3; ++i)
            QVERIFY(makeClip(folder.filePath(names[i]), 2 + i, false));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path())); // the dialog starts in "."

        // Qt's own dialog, filled in as a user would: the name field, then Return.
        m_window->SetFileDialogOptions(QFileDialog::DontUseNativeDialog);
        QTimer fill;
        // Fires every 100 ms until the dialog's name field is visible; Return then accepts the
        // three names, which are relative to the working folder set above.
        connect(&fill, &QTimer::timeout, this, [] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *edit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
            if (!edit || !edit->isVisible())
                return;
            edit->setText("\"one.mkv\" \"two.mkv\" \"three.mkv\"");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        fill.start(100);
        // Closes a dialog still open after 20 s, so that btnOpenFile returns and the test can fail
        // instead of hanging.
        QTimer::singleShot(20000, this, [] {
            if (QWidget *stuck = QApplication::activeModalWidget())
                stuck->close();
        });
        // Returns only once the dialog has closed; the two timers above run inside its event loop.
        m_window->btnOpenFile();
        fill.stop();
        QDir::setCurrent(previous);

        auto *table = m_window->findChild<QTableWidget *>("playListTable");
        QCOMPARE(table->rowCount(), 3);
        // The rows come at once; their running times as the probes end.
        const auto rows = [table] {
            QStringList texts;
            for (int row = 0; row < 3; ++row)
                texts << table->item(row, 0)->text().trimmed() + " "
                             + table->item(row, 0)->data(Qt::UserRole).value<PLAY_LIST_INFO>().strDuration;
            return texts;
        };
        // Retried: the duration of each row is filled in when its probe ends.
        QTRY_COMPARE(rows(), QStringList({"one.mkv 00:00:02", "two.mkv 00:00:03", "three.mkv 00:00:04"}));
        QCOMPARE(m_window->PlayingPath(), folder.filePath("one.mkv"));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->CurrentPage() == int(DRUI::VideoPage), 5000);

        m_window->PlayNext();
        // PlayNext switches the path at once; the new engine process is followed below for its
        // first picture.
        QCOMPARE(m_window->PlayingPath(), folder.filePath("two.mkv"));
        m_lines.clear();
        m_videoAt = -1;
        m_clock.start();
        connect(m_window->EngineProcess(), &engine::EngineProcess::lineReceived, this,
                [this](const engine::EngineLine &line) {
                    if (line.kind == engine::EngineLineKind::VideoStarted && m_videoAt < 0)
                        m_videoAt = m_clock.elapsed();
                });
        QTRY_VERIFY_WITH_TIMEOUT(m_videoAt >= 0, 10000);
        m_window->StopBtn();
    }

    void badMediaEndsInTheStartPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not media") << "text";
        QTest::newRow("engine killed") << "kill";
        QTest::newRow("file deleted while playing") << "delete";
        QTest::newRow("no engine installed") << "noengine";
    }
    void badMediaEndsInTheStartPage()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = m_short;
        // Saved, so the "noengine" row can empty PATH only while play() starts the engine.
        const QByteArray savedPath = qgetenv("PATH");
        if (kind == "text") {
            path = dir.filePath("notes.mkv");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("just some words\n");
        } else if (kind == "delete") {
            path = dir.filePath("doomed.mkv");
            QVERIFY(QFile::copy(m_short, path));
        } else if (kind == "noengine") {
            // PATH holds only an empty temporary folder, so the engine program cannot be found.
            qputenv("PATH", QFile::encodeName(dir.path()));
        }
        play(path, 3);
        qputenv("PATH", savedPath);
        if (kind == "kill" || kind == "delete") {
            // The failure must strike during playback, so it waits for the first picture before
            // killing the engine or deleting the file.
            QTRY_VERIFY_WITH_TIMEOUT(m_videoAt >= 0, 10000);
            if (kind == "kill")
                ::kill(pid_t(m_window->EngineProcess()->processId()), SIGKILL);
            else
                QVERIFY(QFile::remove(path));
        }
        // Whatever went wrong, the window must come back to the start page, stopped and not
        // playing.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->CurrentPage() == int(DRUI::StartPage), 10000);
        QVERIFY(m_window->IsStopped());
        QVERIFY(!m_window->IsPlaying());
    }
};

QTEST_MAIN(PlaybackTest)
#include "playbacktest.moc"
