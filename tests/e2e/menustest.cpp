// The menus and keys driven like a user, with real X input events (xdotool)
// on the real window, the real MPlayer and clips made with ffmpeg, under a
// window manager. Runs from its own program folder: it switches the language.

#include "engine/engineoutput.h"
#include "engine/engineprocess.h"
#include "mainwindow/drui.h"
#include "ui/textcatalogue.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Renders ffmpeg's test pattern at 320x180 and 5 frames a second with a sine tone, `seconds` long,
// as H.264 with a key frame every 5 frames (one a second at this rate) and AAC audio; true only
// when ffmpeg finishes within two minutes with exit code 0.
bool makeClip(const QString &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                            QStringLiteral("testsrc=duration=%1:size=320x180:rate=5").arg(seconds), "-f", "lavfi",
                            "-i", QStringLiteral("sine=d=%1").arg(seconds), "-c:v", "libx264", "-g", "5",
                            "-pix_fmt", "yuv420p", "-c:a", "aac", path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

// QProcess::execute blocks until xdotool exits, so its events have been sent before the step's act
// returns; the exit code is not looked at.
void xdo(const QStringList &args)
{
    QProcess::execute("xdotool", args);
}

// Moves the real X pointer to a global screen point, then clicks; in X, button 1 is the left
// button and button 4 one wheel step up, which the volume step uses.
void clickAt(const QPoint &global, int button = 1)
{
    xdo({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", QString::number(button)});
}

QPoint centreOf(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

// Finds the entry by its action data, not its text, so the lookup holds in any language; the steps
// call it only after waiting for the menu to be shown.
QPoint centreOf(QMenu *menu, const QString &data)
{
    for (QAction *a : menu->actions())
        if (a->data().toString() == data)
            return menu->mapToGlobal(menu->actionGeometry(a).center());
    // No action carries that data: the null point (0, 0), so the click goes to the screen's
    // top-left corner.
    return {};
}

} // namespace

class MenusE2eTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_media;
    // Made inside the test slot, after the working folder is set, and deleted only in
    // cleanupTestCase.
    DRUI *m_window = nullptr;
    // A QPointer turns null when the process object is destroyed, so follow() then connects to the
    // next one instead of comparing against a dangling pointer.
    QPointer<engine::EngineProcess> m_engine;
    // Lines from every engine process followed during the session, never cleared; the lookups
    // below scan from the newest.
    QList<engine::EngineLine> m_lines;

    // A user's session as a list of steps: each waits until `ready` holds,
    // then acts. A timer drives them, so they go on inside the nested event
    // loops of menus and dialogs as they would for a person.
    struct Step {
        QString name;
        // Polled on every driver tick (100 ms) until it first returns true; it must return
        // quickly.
        std::function<bool()> ready;
        // Runs once, right after its ready() first holds; it may open a menu or dialog with its
        // own nested event loop.
        std::function<void()> act;
    };
    QList<Step> m_steps;
    // Index of the step now waiting; check() blames the step before it, whose act has just run.
    int m_next = 0;
    // Only the first failure is kept; any text here stops the driver and fails the test.
    QString m_failure;

    template <typename T> T *child(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }

    // Called on every tick: when the window now has a different engine process (after Next, say),
    // its lines are added to m_lines as well, alongside the older ones.
    void follow()
    {
        engine::EngineProcess *current = m_window->EngineProcess();
        if (current && current != m_engine) {
            m_engine = current;
            connect(current, &engine::EngineProcess::lineReceived, this,
                    [this](const engine::EngineLine &line) { m_lines << line; });
        }
    }

    // The newest position answer, parsed from its text from character 18 on; -1 before the first.
    double lastPosition() const
    {
        for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it)
            if (it->kind == engine::EngineLineKind::TimePosition)
                return it->text.mid(18).toDouble();
        return -1;
    }
    // Counted over the whole session, so the pause steps compare counts taken before and after.
    int positionAnswers() const
    {
        int n = 0;
        for (const engine::EngineLine &l : m_lines)
            n += l.kind == engine::EngineLineKind::TimePosition;
        return n;
    }
    // The rest of the newest line starting with `prefix`, or empty when no line does.
    QByteArray answer(const QByteArray &prefix) const
    {
        for (auto it = m_lines.crbegin(); it != m_lines.crend(); ++it)
            if (it->text.startsWith(prefix))
                return it->text.mid(prefix.size());
        return QByteArray();
    }
    bool menuShown(const char *name)
    {
        QMenu *m = child<QMenu>(name);
        return m && m->isVisible();
    }
    // The step's name comes from m_next - 1 because run() advances m_next before act; value()
    // gives an empty name when m_next is 0.
    void check(bool ok, const QString &what)
    {
        if (!ok && m_failure.isEmpty())
            m_failure = m_steps.value(m_next - 1).name + ": " + what;
    }
    QStringList buttonTexts()
    {
        QStringList texts;
        for (int i = 1; i <= 6; ++i)
            texts << child<QPushButton>(QStringLiteral("menuButton%1").arg(i).toLatin1())->text();
        return texts;
    }

    // Plays m_steps in order from the first step, each one waiting at most 20 s and the whole
    // session at most `timeoutMs`.
    void run(int timeoutMs)
    {
        m_next = 0;
        // A local timer: QTRY_VERIFY below keeps processing events, and its ticks also arrive
        // inside the nested event loops of menus and dialogs that the acts open.
        QTimer driver;
        QElapsedTimer stepClock;
        stepClock.start();
        // Captures run()'s locals by reference; the timer is stopped before they go out of scope.
        connect(&driver, &QTimer::timeout, this, [&] {
            // Called before any ready(), so lines of a process started by the previous act are
            // already being collected.
            follow();
            if (m_next >= m_steps.size() || !m_failure.isEmpty())
                return;
            // On a time-out, the open dialog or popup is closed so that a nested loop an act sits
            // in returns and run() can report the failure.
            if (stepClock.elapsed() > 20000) {
                m_failure = "timed out waiting before: " + m_steps[m_next].name;
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                return;
            }
            Step &step = m_steps[m_next];
            if (!step.ready())
                return;
            // Advanced before act: an act that opens a menu or dialog does not return until it
            // closes, and the ticks arriving meanwhile must move on to the next step instead of
            // running this one again.
            ++m_next;
            stepClock.restart();
            step.act();
        });
        driver.start(100);
        QTRY_VERIFY_WITH_TIMEOUT(m_next >= m_steps.size() || !m_failure.isEmpty(), timeoutMs);
        driver.stop();
        QVERIFY2(m_failure.isEmpty(), qPrintable(m_failure));
    }

private slots:
    void initTestCase()
    {
        // xdotool sends real X events, so the window must be on the xcb platform.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QDir().mkpath(QDir::homePath() + "/.mplayer");
        QFile config(QDir::homePath() + "/.mplayer/config");
        QVERIFY(config.open(QIODevice::WriteOnly));
        // MPlayer's ao=null option: sound is decoded but sent to no audio device.
        config.write("ao=null\n");
        config.close();
        QVERIFY(makeClip(m_media.filePath("one.mkv"), 20));
        // Three minutes long, so the one-minute seek from about 2 s still lands inside the clip.
        QVERIFY(makeClip(m_media.filePath("two.mkv"), 180));
        // The session ends by switching to German; it must start from English for the label checks
        // to mean anything.
        QCOMPARE(CTextCatalogue::Instance().GetCurrentLanguage(), QStringLiteral("English"));
    }

    void cleanupTestCase()
    {
        delete m_window;
        // The language choice outlasts the window, so it is put back for the next run, whose
        // initTestCase expects English.
        CTextCatalogue::Instance().SetLanguage("English");
    }

    void aUserSession()
    {
        QVERIFY(QDir::setCurrent(m_media.path())); // the open dialog starts in "."
        m_window = new DRUI;
        // Qt's own dialog has a name field called fileNameEdit that the steps can wait for and
        // type into.
        m_window->SetFileDialogOptions(QFileDialog::DontUseNativeDialog);
        m_window->InitWindow();
        m_window->show();
        // Active, not only exposed: xdotool's key events go to the window that has the focus.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        const QString one = m_media.filePath("one.mkv");
        const QString two = m_media.filePath("two.mkv");
        const QString snapshots = QDir::homePath() + "/Documents/Velmora BluRay Player/";
        double pausedAt = -1;
        int answersAtPause = 0;
        double beforeRight = -1;
        QElapsedTimer wait;

        m_steps = {
            {"File", [] { return true; }, [&] { clickAt(centreOf(child<QPushButton>("menuButton1"))); }},
            {"Open File...", [&] { return menuShown("fileMenu"); },
             [&] { clickAt(centreOf(child<QMenu>("fileMenu"), "Open File")); }},
            {"type the names",
             [&] {
                 // Ready only once the dialog's name field is shown and has the focus, so the
                 // typed names land in it.
                 auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                 auto *edit = dialog ? dialog->findChild<QLineEdit *>("fileNameEdit") : nullptr;
                 return edit && edit->isVisible() && edit->hasFocus();
             },
             [&] { xdo({"type", "--delay", "30", "\"one.mkv\" \"two.mkv\""}); xdo({"key", "Return"}); }},
            {"Next", [&] { return m_window->PlayingPath() == one && m_window->CurrentPage() == DRUI::VideoPage; },
             [&] { clickAt(centreOf(child<QPushButton>("nextButton"))); }},
            {"Space pauses",
             [&] { return m_window->PlayingPath() == two && lastPosition() >= 2.0 && m_engine == m_window->EngineProcess(); },
             [&] { xdo({"key", "space"}); }},
            {"wait while paused",
             [&] { return !m_window->IsPlaying(); },
             [&] { pausedAt = lastPosition(); answersAtPause = positionAnswers(); wait.start(); }},
            {"Space resumes", [&] { return wait.elapsed() > 3000; },
             [&] {
                 // A paused window should stop asking for the position: at most one more answer in
                 // three seconds.
                 check(positionAnswers() <= answersAtPause + 1, "the paused window kept asking");
                 // New baseline, so the next step waits for two fresh answers after resuming.
                 answersAtPause = positionAnswers();
                 xdo({"key", "space"});
             }},
            {"the engine had paused",
             [&] { return m_window->IsPlaying() && positionAnswers() >= answersAtPause + 2; },
             [&] {
                 // Three seconds passed while paused; a paused engine did not
                 // move (one that played on would be 3.5 s or more further).
                 check(lastPosition() < pausedAt + 2.5, QString("%1 after %2").arg(lastPosition()).arg(pausedAt));
                 beforeRight = lastPosition();
                 xdo({"key", "Right"});
             }},
            {"Right seeks a minute on",
             [&] { return lastPosition() >= beforeRight + 55; },
             [&] {
                 // At most 66 s further: the minute's seek plus the lead of the engine's answers
                 // over the picture.
                 check(lastPosition() <= beforeRight + 66, QString::number(lastPosition()));
                 const QPoint slider = centreOf(child<QSlider>("volumeSlider"));
                 xdo({"mousemove", QString::number(slider.x()), QString::number(slider.y()), "click", "4"});
             }},
            {"the wheel moved the slider", [&] { return child<QSlider>("volumeSlider")->value() > 50; },
             [&] { m_engine->write("pausing_keep get_property volume\n"); }},
            {"the engine has that volume", [&] { return !answer("ANS_volume=").isEmpty(); },
             [&] {
                 // Asked for with pausing_keep so the query itself does not change the pause
                 // state; the engine's volume must match the slider within half a step.
                 const double volume = answer("ANS_volume=").toDouble();
                 const int slider = child<QSlider>("volumeSlider")->value();
                 check(qAbs(volume - slider) < 0.5, QString("engine %1, slider %2").arg(volume).arg(slider));
                 // The folder must be absent before S is pressed, so any snapshot found afterwards
                 // comes from that key.
                 check(!QFileInfo::exists(snapshots), "the snapshot folder existed before");
                 xdo({"key", "s"});
             }},
            {"S wrote a snapshot", [&] { return !QDir(snapshots).entryList({"Snapshot-*.JPG"}).isEmpty(); },
             [&] { clickAt(centreOf(child<QPushButton>("menuButton6"))); }},
            {"Help, Language", [&] { return menuShown("helpMenu"); },
             [&] {
                 // Only hovering: moving onto the Language entry opens its submenu, which the next
                 // step waits for.
                 const QPoint p = centreOf(child<QMenu>("helpMenu"), "Language");
                 xdo({"mousemove", QString::number(p.x()), QString::number(p.y())});
             }},
            {"Deutsch", [&] { return menuShown("languageMenu"); },
             [&] { clickAt(centreOf(child<QMenu>("languageMenu"), "German")); }},
            {"relabelled", [&] { return buttonTexts().first() == "Datei"; }, [] {}},
        };
        // Two minutes for the whole session; each step still has its own 20 s limit.
        run(120000);
        QCOMPARE(buttonTexts(), QStringList({"Datei", "Wiedergabe", "Video", "Audio", "Extras", "Hilfe"}));
        // The language menu's default action marks the chosen language, found by its data.
        QCOMPARE(child<QMenu>("languageMenu")->defaultAction()->data().toString(), QStringLiteral("German"));
        QVERIFY(!m_window->EngineProcess() || m_window->IsStopped());
    }
};

QTEST_MAIN(MenusE2eTest)
#include "menustest.moc"
