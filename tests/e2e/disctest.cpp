// Disc trees with the real MPlayer on the private X server of with-xvfb.sh:
// a Blu-ray tree and a DVD tree the test makes with the fixture generators.
// Each clip has its own background colour, so a grabbed frame tells which
// title plays. Set VELMORA_SHOTS to a folder to keep the screenshots.

#include "engine/engineoutput.h"
#include "engine/engineprocess.h"
#include "mainwindow/drui.h"
#include "ui/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Main title 00002 (clip 2, blue, 12 s, chapters at 0, 4 and 8 s), title
// 00001 (clip 1, red, 8 s) and 00003 (clip 3, green, 5 s), plus a copy.
const char kDisc[] = R"({
  "name": "Velmora Three Titles",
  "thumbnail": {"href": "velmora_416.jpg", "size": "416x240"},
  "clips": [
    {"id": 1, "duration": 8, "color": "0xC00000", "audio": [{"lang": "eng", "codec": "ac3"}]},
    {"id": 2, "duration": 12, "color": "0x0000C0",
     "audio": [{"lang": "eng", "codec": "ac3"}, {"lang": "fra", "codec": "ac3"}],
     "subtitles": [{"lang": "eng"}]},
    {"id": 3, "duration": 5, "color": "0x00C000", "audio": [{"lang": "eng", "codec": "ac3"}]}
  ],
  "titles": [
    {"playlist": 1, "items": [{"clip": 1}], "chapters": [0]},
    {"playlist": 2, "items": [{"clip": 2}], "chapters": [0, 4, 8]},
    {"playlist": 3, "items": [{"clip": 3}], "chapters": [0]}
  ],
  "duplicates": [{"playlist": 5, "of": 3}]
})";

bool run(const QString &program, const QStringList &args, int timeoutMs = 180000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(timeoutMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// How far past a mark the engine's answer may be: it lands on the key frame
// at or after the mark (one a second here), and reports the time of what its
// demuxer has read, a little ahead of the picture.
constexpr double kLead = 1.5;

enum class Hue { Red, Green, Blue, Other };

// The colour most of the picture has.
Hue dominantHue(const QImage &image)
{
    int counts[3] = {0, 0, 0};
    int all = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            ++all;
            if (c.red() > 120 && c.green() < 60 && c.blue() < 60)
                ++counts[0];
            else if (c.green() > 120 && c.red() < 60 && c.blue() < 60)
                ++counts[1];
            else if (c.blue() > 120 && c.red() < 60 && c.green() < 60)
                ++counts[2];
        }
    }
    // Without Xv the picture may not fill the surface: the clip's colour
    // must cover a fair part of it and clearly beat the other two.
    for (int i = 0; i < 3; ++i) {
        const int others = counts[(i + 1) % 3] + counts[(i + 2) % 3];
        if (counts[i] * 20 > all && counts[i] > 4 * others)
            return Hue(i);
    }
    return Hue::Other;
}

} // namespace

class DiscTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    QString m_disc;
    QString m_dvd;
    DRUI *m_window = nullptr;
    QList<engine::EngineLine> m_lines;
    bool m_video = false;

    void follow()
    {
        m_lines.clear();
        m_video = false;
        QVERIFY(m_window->EngineProcess());
        connect(m_window->EngineProcess(), &engine::EngineProcess::lineReceived, this,
                [this](const engine::EngineLine &line) {
                    m_lines << line;
                    m_video = m_video || line.kind == engine::EngineLineKind::VideoStarted;
                });
    }

    // The engine's position answers since the last start, oldest first.
    QList<double> positions() const
    {
        QList<double> seconds;
        for (const engine::EngineLine &line : m_lines)
            if (line.kind == engine::EngineLineKind::TimePosition)
                seconds << line.text.mid(18).toDouble();
        return seconds;
    }

    double lastPosition() const
    {
        const QList<double> seconds = positions();
        return seconds.isEmpty() ? -1 : seconds.last();
    }

    QImage grab(QWidget *widget)
    {
        const QPoint at = widget->mapToGlobal(QPoint());
        return widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
    }

    void keepShot(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("VELMORA_SHOTS");
        if (!folder.isEmpty())
            image.save(folder + "/" + name + ".png");
    }

    Hue playingHue()
    {
        const QImage shot = grab(m_window->VideoSurface());
        keepShot(shot, "surface");
        return dominantHue(shot);
    }

    void choose(QMenu *menu, int index)
    {
        QVERIFY(menu);
        QAction *action = menu->actions().value(index);
        QVERIFY(action);
        m_window->BDMenuOperate(action);
        follow();
        QTRY_VERIFY_WITH_TIMEOUT(m_video, 15000);
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(QDir::homePath() + "/.mplayer");
        QFile config(QDir::homePath() + "/.mplayer/config");
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("ao=null\n");
        config.close();

        m_disc = m_media.filePath("Three Titles");
        QFile description(m_media.filePath("disc.json"));
        QVERIFY(description.open(QIODevice::WriteOnly));
        description.write(kDisc);
        description.close();
        QVERIFY(run("python3", {VELMORA_SOURCE_DIR "/tools/bdgen/bdgen.py", description.fileName(), m_disc,
                                "--quiet"}));
        m_dvd = m_media.filePath("dvd");
        QVERIFY(run("python3", {VELMORA_SOURCE_DIR "/tools/bdgen/dvdgen.py", m_dvd}));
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

    void discPageShowsNameThumbnailAndMenu()
    {
        m_window->OpenDiscFolder(m_disc);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::DiscMenuPage));
        QCOMPARE(m_window->DiscName(), QStringLiteral("Velmora Three Titles"));
        const QLabel *background = m_window->findChild<QLabel *>("discBackground");
        QVERIFY(!background->pixmap().isNull());
        QTRY_VERIFY(m_window->DiscMenu()->isVisible());
        QTest::qWait(200);
        keepShot(m_window->grab().toImage(), "disc-page");
        QCOMPARE(m_window->DiscTitlesMenu()->actions().size(), 3);
    }

    void playMoviePlaysTheLongestTitle()
    {
        m_window->OpenDiscFolder(m_disc);
        choose(m_window->DiscMenu(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(playingHue() == Hue::Blue, 5000);
        keepShot(grab(m_window), "bluray-playing");
        QCOMPARE(m_window->CurrentLength(), 12);
    }

    void otherTitleTwoPlaysThatTitle()
    {
        m_window->OpenDiscFolder(m_disc);
        QCOMPARE(m_window->DiscTitlesMenu()->actions().value(1)->text(), QStringLiteral("2. 00:00:08"));
        choose(m_window->DiscTitlesMenu(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(playingHue() == Hue::Red, 5000);
        QCOMPARE(m_window->CurrentLength(), 8);
    }

    void chapterStartsAtItsMarkAndStepsBetweenChapters()
    {
        m_window->OpenDiscFolder(m_disc);
        choose(m_window->DiscChapterMenu(), 1); // 4 s
        // The engine may answer the first poll before it has read the seek,
        // and its answers run about 2.3 s ahead of the picture. Played from
        // the start instead, its third answer would still be below 3.5 s.
        QElapsedTimer played;
        played.start();
        QTRY_VERIFY_WITH_TIMEOUT(positions().size() >= 3, 6000);
        const QList<double> first = positions().mid(0, 3);
        const double expected = 4.0 + played.elapsed() / 1000.0;
        const QString seen = QStringLiteral("%1 %2 %3").arg(first[0]).arg(first[1]).arg(first[2]);
        QVERIFY2(first[1] >= 3.9 || first[2] >= 3.9, qPrintable(seen));
        QVERIFY2(first[2] <= expected + kLead, qPrintable(seen));

        m_window->PlayNext(); // to the mark at 8 s
        played.restart();
        QTRY_VERIFY_WITH_TIMEOUT(lastPosition() >= 7.5, 4000);
        QVERIFY2(lastPosition() <= 8.0 + played.elapsed() / 1000.0 + kLead,
                 qPrintable(QString::number(lastPosition())));

        // Past 9 s, previous goes to the start of the chapter before the
        // one that plays: the mark at 4 s.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->ElapsedMs() >= 9100, 4000);
        m_window->PlayPre();
        played.restart();
        QTRY_VERIFY_WITH_TIMEOUT(lastPosition() < 7.0, 4000);
        QVERIFY2(lastPosition() >= 3.0 && lastPosition() <= 4.0 + played.elapsed() / 1000.0 + kLead,
                 qPrintable(QString::number(lastPosition())));
        QVERIFY(m_window->EngineProcess()->isRunning());
    }

    void theTitleEndsOnTheStartPage()
    {
        m_window->OpenDiscFolder(m_disc);
        choose(m_window->DiscTitlesMenu(), 2); // 5 s
        QTRY_VERIFY_WITH_TIMEOUT(m_window->CurrentPage() == int(DRUI::StartPage), 15000);
    }

    void aTitleTheEngineCannotPlayEndsOnTheStartPage()
    {
        // Playlists and clip information, but no clip to play.
        const QString broken = m_media.filePath("no clips");
        QFile description(m_media.filePath("broken.json"));
        QVERIFY(description.open(QIODevice::WriteOnly));
        description.write(R"({"media": "clipinfo", "clips": [{"id": 1, "duration": 30}],
                              "titles": [{"playlist": 1, "items": [{"clip": 1}]}]})");
        description.close();
        QVERIFY(run("python3", {VELMORA_SOURCE_DIR "/tools/bdgen/bdgen.py", description.fileName(), broken,
                                "--quiet"}));
        m_window->OpenDiscFolder(broken);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::DiscMenuPage));
        m_window->BDMenuOperate(m_window->DiscMenu()->actions().value(0));
        QCOMPARE(m_window->CurrentPage(), int(DRUI::VideoPage));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->CurrentPage() == int(DRUI::StartPage), 15000);
    }

    void dvdPlaysAtOnce()
    {
        m_window->OpenDiscFolder(m_dvd);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::VideoPage));
        follow();
        QTRY_VERIFY_WITH_TIMEOUT(m_video, 15000);
        QCOMPARE(m_window->PlayList().Count(), 1);
        QCOMPARE(m_window->PlayList().At(0).nType, 1);
    }

    void plainFolderBringsTheMessageBox()
    {
        QTemporaryDir plain;
        QImage shot;
        int result = -1;
        QTimer::singleShot(300, this, [&] {
            auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shot = box->grab().toImage();
            QTest::mouseClick(box->findChild<QPushButton *>("okButton"), Qt::LeftButton);
            result = box->result;
        });
        m_window->OpenDiscFolder(plain.path());
        QCOMPARE(result, 0);
        QVERIFY(!shot.isNull());
        keepShot(shot, "message-box");
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
    }
};

QTEST_MAIN(DiscTest)
#include "disctest.moc"
