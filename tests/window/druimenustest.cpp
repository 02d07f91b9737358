// The menu strip as the window builds it, and what its entries do, against
// the fake engine. Runs from its own program folder: switching languages
// rewrites config.ini there, which no other test may see.

#include "engine/engineprocess.h"
#include "fakeenginescript.h"
#include "mainwindow/drui.h"
#include "mainwindow/snapshotfile.h"
#include "platform/platform.h"
#include "testfiles.h"
#include "ui/menutable.h"
#include "ui/processui.h"
#include "ui/textcatalogue.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Looks the key up in the catalogue's current language, so expected captions follow whatever
// language is set.
QString text(const char *key)
{
    return CTextCatalogue::Instance().GetText(key);
}

// config.ini beside the test binary; the language menu rewrites it, so cleanupTestCase restores
// the shipped bytes.
QString configPath()
{
    return QCoreApplication::applicationDirPath() + "/config.ini";
}

// One expected entry of a top menu. `enabled` holds one letter per state:
// before playback, while a file plays, while a Blu-ray title plays.
struct Expected {
    // Object name of the top menu the entry sits in; kStructure lists the entries grouped in
    // kMenus order.
    const char *menu;
    // Catalogue key of the caption; structure() swaps Play for Pause while something plays.
    const char *key;
    // True where the caption ends in "...".
    bool ellipsis;
    // The action's data, which stays the same in every language; entry() finds actions by it.
    const char *data;
    // The shortcut as QKeySequence::toString writes it, empty for none.
    const char *shortcut;
    // Indexed by the state 0, 1 or 2: "nyy" is off before playback and on in both playing states,
    // "nny" only on for a Blu-ray title.
    const char *enabled;
    // Object name of the attached submenu, empty for a plain entry.
    const char *subMenu;
};

// Must follow the entries of the six menus in order, because structure() compares one flat list
// against the window's actions.
const Expected kStructure[] = {
    {"fileMenu", "MainWnd/OpenFile", true, "Open File", "", "yyy", ""},
    {"fileMenu", "MainWnd/OpenDisc", true, "Open Disc", "", "yyy", ""},
    {"fileMenu", "MainWnd/RecentFiles", false, "Recent Files", "", "yyy", "recentFilesMenu"},
    {"fileMenu", "MainWnd/Eject", false, "Eject", "", "yyy", ""},
    {"fileMenu", "MainWnd/Close", false, "Close", "", "yyy", ""},
    {"controlsMenu", "MainWnd/Play", false, "Play", "Space", "yyy", ""},
    {"controlsMenu", "MainWnd/Stop", false, "Stop", "", "yyy", ""},
    {"controlsMenu", "MainWnd/Previous", false, "Pre", "", "nyy", ""},
    {"controlsMenu", "MainWnd/Next", false, "Next", "", "nyy", ""},
    {"controlsMenu", "MainWnd/Forward", false, "Forward", "Right", "nyy", ""},
    {"controlsMenu", "MainWnd/Backward", false, "Backward", "Left", "nyy", ""},
    {"controlsMenu", "MainWnd/VolumeUp", false, "VolumeUp", "Up", "yyy", ""},
    {"controlsMenu", "MainWnd/VolumeDown", false, "VolumeDown", "Down", "yyy", ""},
    {"controlsMenu", "MainWnd/NavigationPanel", false, "Navigation", "P", "nny", ""},
    {"controlsMenu", "MainWnd/Title", false, "Title", "", "nyy", "titleMenu"},
    {"controlsMenu", "MainWnd/Chapter", false, "Chapter", "", "nyy", "chapterMenu"},
    {"controlsMenu", "MainWnd/FullScreen", false, "FullScreen", "F", "nyy", ""},
    {"videoMenu", "MainWnd/HalfSize", false, "HalfSize", "", "nyy", ""},
    {"videoMenu", "MainWnd/NormalSize", false, "NormalSize", "", "nyy", ""},
    {"videoMenu", "MainWnd/DoubleSize", false, "DoubleSize", "", "nyy", ""},
    {"videoMenu", "MainWnd/Fit2Screen", false, "Fit2Screen", "", "nyy", ""},
    {"videoMenu", "MainWnd/VideoTrack", false, "VideoTrack", "", "nyy", "videoTrackMenu"},
    {"videoMenu", "MainWnd/SubtitleTrack", false, "SubtitleTrack", "", "nyy", "subtitleTrackMenu"},
    {"audioMenu", "MainWnd/AudioTrack", false, "AudioTrack", "", "nyy", "audioTrackMenu"},
    {"audioMenu", "MainWnd/AudioChannel", false, "AudioChannel", "", "nyy", "channelMenu"},
    {"toolsMenu", "MainWnd/PlayList", true, "PlayList", "", "yyy", ""},
    {"toolsMenu", "MainWnd/Preferences", true, "Preferences", "", "yyy", ""},
    {"toolsMenu", "MainWnd/Snapshot", false, "Snapshot", "S", "nyy", ""},
    {"helpMenu", "MainWnd/Help", false, "Help", "", "yyy", ""},
    {"helpMenu", "MainWnd/Support", false, "Support", "", "yyy", ""},
    {"helpMenu", "MainWnd/Language", false, "Language", "", "yyy", "languageMenu"},
};

// Button menuButton<i> opens kMenus[i - 1].
const char *const kMenus[] = {"fileMenu", "controlsMenu", "videoMenu", "audioMenu", "toolsMenu", "helpMenu"};

// Builds "caption|data|shortcut|on or off|submenu name", the same five fields in the same order as
// structure() builds its expected lines.
QString describe(const QAction *a)
{
    return QStringList({a->text(), a->data().toString(), a->shortcut().toString(),
                        a->isEnabled() ? "on" : "off", a->menu() ? a->menu()->objectName() : QString()})
        .join('|');
}

// "text|data|checked" for every entry of a submenu.
QStringList entries(const QMenu *menu)
{
    QStringList list;
    for (const QAction *a : menu->actions())
        list << a->text() + "|" + a->data().toString() + (a->isChecked() ? "|checked" : "|");
    return list;
}

} // namespace

// Each test gets a new, shown window; the catalogue language, config.ini permissions, data folder
// and snapshot folders are reset in cleanup() so no test sees another's changes.
class DruiMenusTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // A one-byte file; only its path reaches the fake engine.
    QString m_media;
    QString m_script;
    QString m_record;
    // The config.ini bytes as shipped, read before the two test languages are appended.
    QByteArray m_shippedConfig;
    DRUI *m_window = nullptr;
    // URLs handed to QDesktopServices, collected by openUrl() instead of being opened.
    QStringList m_openedUrls;

    // findChild searches all descendants, so nested buttons, sliders and menus are found by object
    // name alone.
    template <typename T> T *child(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }
    QMenu *menu(const char *name) { return child<QMenu>(name); }
    // Returns the first action whose data matches, or nullptr; matching on data keeps lookups
    // working in every language.
    QAction *entry(const char *menuName, const QString &data)
    {
        for (QAction *a : menu(menuName)->actions())
            if (a->data().toString() == data)
                return a;
        return nullptr;
    }
    QList<QByteArray> commands() { return LoadFakeEngineRecord(m_record).commands(); }
    // The folder the engine was told to write its pictures into.
    QString enginePrefix()
    {
        const QStringList arguments = LoadFakeEngineRecord(m_record).arguments;
        // Takes the argument after "-vf" and drops the "screenshot=" prefix: "screenshot=/tmp/e/"
        // gives "/tmp/e/".
        return arguments.value(arguments.indexOf("-vf") + 1).mid(int(strlen("screenshot=")));
    }
    // Callers append file names directly, as in dataFolder() + "OutputPath.txt".
    QString dataFolder() { return platform::ApplicationDataFolder(); }

    // The window is shown and exposed because the seek bar clicks, the size entries and focus
    // checks need real geometry.
    void makeWindow()
    {
        delete m_window;
        m_window = new DRUI;
        m_window->InitWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // Plays the fake engine and waits until the window has shown the video page.
    void play(const QList<QByteArray> &script, qint64 length = 3600, int sourceKind = 0)
    {
        // A new script and no old record, so the valid record waited for below belongs to this
        // engine.
        QVERIFY(WriteFakeEngineScript(m_script, script));
        QFile::remove(m_record);
        // For a Blu-ray state a playlist under the home is made current first, before the media is
        // set.
        if (sourceKind == 2)
            m_window->SetCurrentPlaylist(m_home.filePath("BDMV/PLAYLIST/00001.mpls"), false);
        // The default length of 3600 s is what the seek tests compute their targets from.
        m_window->SetCurrentMedia(m_media, length, sourceKind);
        m_window->VideoPlay();
        QTRY_VERIFY(LoadFakeEngineRecord(m_record).valid);
        // Snapshot is off before playback and on in both playing states, so this waits until the
        // window has switched to playing.
        QTRY_VERIFY(entry("toolsMenu", "Snapshot")->isEnabled());
    }

    // Picks the language entry by data and waits until the old first button is deleted, proving
    // the window rebuilt itself.
    void chooseLanguage(const QString &key)
    {
        QAction *language = nullptr;
        for (QAction *a : menu("languageMenu")->actions())
            if (a->data().toString() == key)
                language = a;
        QVERIFY2(language, qPrintable(key));
        // QPointer turns null when its widget is destroyed, which is what the wait below watches
        // for.
        QPointer<QPushButton> oldButton = child<QPushButton>("menuButton1");
        m_window->BDHelpMenu(language);
        QTRY_VERIFY(!oldButton); // rebuilt
    }

    // Captions of menuButton1 to menuButton6, the six top menu buttons.
    QStringList buttonTexts()
    {
        QStringList texts;
        for (int i = 1; i <= 6; ++i)
            texts << m_window->findChild<QPushButton *>(QStringLiteral("menuButton%1").arg(i))->text();
        return texts;
    }

public slots:
    // Registered as the handler for file: URLs; setUrlHandler calls it by name, so it has to be a
    // slot.
    void openUrl(const QUrl &url) { m_openedUrls << url.toString(); }

private slots:
    void initTestCase()
    {
        // HOME and XDG_DATA_HOME point into the temporary folder, so default snapshot and data
        // folders are created there.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
        m_media = m_home.filePath("clip.mkv");
        QVERIFY(testfiles::write(m_media, "x"));
        m_script = m_home.filePath("script.txt");
        m_record = m_home.filePath("record.json");
        SetFakeEngineFiles(m_script, m_record);
        // Every file: URL opened through QDesktopServices now lands in m_openedUrls.
        QDesktopServices::setUrlHandler("file", this, "openUrl");

        // Two more languages for the bad-input cases, offered before the
        // catalogue first reads config.ini: one without a file, one whose
        // file lacks half the keys (Eject among them).
        m_shippedConfig = testfiles::read(configPath());
        // An empty read means config.ini is missing beside the test binary, and every later test
        // would build on nothing.
        QVERIFY(!m_shippedConfig.isEmpty());
        // The first two bytes are dropped and the rest decoded as UTF-16LE; testfiles::utf16 turns
        // the edited text back into bytes below.
        QString config = QStringDecoder(QStringDecoder::Utf16LE)(m_shippedConfig.mid(2));
        // Each added line is data=caption: the menu later shows "Nowhere" with data "Missing", and
        // "Half" with data "Half".
        config += "Missing=Nowhere\r\nHalf=Half\r\n";
        QVERIFY(testfiles::write(configPath(), testfiles::utf16(config)));
        // English.ini split into lines to build Half.ini from.
        const QList<QByteArray> english = testfiles::read(QCoreApplication::applicationDirPath()
                                                          + "/Languages/English.ini").split('\n');
        QByteArray half;
        for (int i = 0; i < english.size(); ++i)
            if (i % 2 == 0 && !english[i].startsWith("Eject="))
                half += english[i] + '\n';
        QVERIFY(testfiles::write(QCoreApplication::applicationDirPath() + "/Languages/Half.ini", half));
        // The expected captions are looked up in English, so the run must start with it.
        QCOMPARE(CTextCatalogue::Instance().GetCurrentLanguage(), QStringLiteral("English"));
    }

    void cleanupTestCase()
    {
        // badLanguageFiles leaves config.ini read-only; write permission comes back before the
        // shipped bytes are restored.
        QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(testfiles::write(configPath(), m_shippedConfig));
        QFile::remove(QCoreApplication::applicationDirPath() + "/Languages/Half.ini");
    }

    void init()
    {
        // A fresh record and URL list per test, then a fresh window.
        QFile::remove(m_record);
        m_openedUrls.clear();
        makeWindow();
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        // Same permission reset as in cleanupTestCase, so a failed badLanguageFiles does not leave
        // later tests unable to switch language.
        QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner);
        if (CTextCatalogue::Instance().GetCurrentLanguage() != "English")
            CTextCatalogue::Instance().SetLanguage("English");
        // Removes everything the window wrote to the data folder, such as OutputPath.txt and the
        // recent files list.
        QDir(m_home.filePath("data")).removeRecursively();
        // The default snapshot folder, the test folder and the two odd-character folders the
        // snapshot rows create.
        for (const char *folder : {"Documents", "shots", "it's, a=b:c é", "o'brien, d=a:ta é"})
            QDir(m_home.filePath(QString::fromUtf8(folder))).removeRecursively();
        // snapshots() points XDG_DATA_HOME elsewhere per row; this puts it back.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
    }

    void structure_data()
    {
        // The state doubles as the index into each entry's enabled letters.
        QTest::addColumn<int>("state");
        QTest::newRow("before playback") << 0;
        QTest::newRow("an ordinary file plays") << 1;
        QTest::newRow("a Blu-ray title plays") << 2;
    }
    void structure()
    {
        QFETCH(int, state);
        // State 1 plays the file; state 2 plays it as a Blu-ray title, which also turns the
        // Navigation entry on.
        if (state == 1)
            play({});
        else if (state == 2)
            play({}, 3600, 2);
        QStringList expected;
        for (const Expected &e : kStructure) {
            // The play entry is found by its data, so the check holds in any language.
            const bool playEntry = QByteArray(e.data) == "Play";
            // Playing turns the play entry into the pause entry.
            const QString key = playEntry && state ? "MainWnd/Pause" : e.key;
            const QString data = playEntry && state ? "Pause" : e.data;
            // For Open File before playback this gives "<caption>...|Open File||on|".
            expected << QStringList({text(key.toLatin1()) + (e.ellipsis ? "..." : ""), data, e.shortcut,
                                     e.enabled[state] == 'y' ? "on" : "off", e.subMenu})
                            .join('|');
        }
        QStringList actual;
        // Fails with the menu's name if one of the six is missing.
        for (const char *name : kMenus) {
            QVERIFY2(menu(name), name);
            for (const QAction *a : menu(name)->actions())
                actual << describe(a);
        }
        // One flat comparison: a missing, extra or reordered entry anywhere shows as a list
        // difference.
        QCOMPARE(actual, expected);

        // The six buttons open the six menus.
        for (int i = 1; i <= 6; ++i)
            QCOMPARE(m_window->findChild<QPushButton *>(QStringLiteral("menuButton%1").arg(i))->menu(),
                     menu(kMenus[i - 1]));
        // Submenus filled at build.
        QCOMPARE(entries(menu("videoTrackMenu")), QStringList({"Disable|0|", text("MainWnd/Video") + " 1|1|checked"}));
        // Stereo is checked from the start; Left and Right are not.
        QCOMPARE(entries(menu("channelMenu")),
                 QStringList({text("MainWnd/Stereo") + "|Stereo|checked", text("MainWnd/Left") + "|Left|",
                              text("MainWnd/Right") + "|Right|"}));
        // Clear Menu is the last entry even when no recent file is listed.
        QCOMPARE(entries(menu("recentFilesMenu")).last(), text("MainWnd/ClearMenu") + "|Clear Menu|");
    }

    void buttonsAndSlidersTakeNoKeyboardFocus()
    {
        // Otherwise Space would "click" the button clicked last.
        QStringList focusable;
        // Every button of the window, named or not, is checked; the name and caption identify any
        // that can take focus.
        for (QAbstractButton *b : m_window->findChildren<QAbstractButton *>())
            if (b->focusPolicy() != Qt::NoFocus)
                focusable << b->objectName() + ":" + b->text();
        for (QSlider *s : m_window->findChildren<QSlider *>())
            if (s->focusPolicy() != Qt::NoFocus)
                focusable << s->objectName();
        // An empty list means no button or slider can hold the keyboard focus.
        QCOMPARE(focusable, QStringList());
        // And the keys reach their entries with the focus anywhere.
        play({});
        // A click would normally give the next button focus; here it must not.
        QTest::mouseClick(child<QPushButton>("nextButton"), Qt::LeftButton);
        // Space pauses, even right after a button was clicked.
        QTest::keyClick(m_window, Qt::Key_Space);
        QVERIFY(!m_window->IsPlaying());
        // Sent straight to the seek bar, Space still reaches the play entry and resumes.
        QTest::keyClick(child<QSlider>("seekBar"), Qt::Key_Space);
        QVERIFY(m_window->IsPlaying());
    }

    // German is listed and shown as "Deutsch"; Klingon is not listed, so nothing is marked.
    void languageSubmenuMarksTheCurrentLanguage_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("marked");
        QTest::newRow("listed") << "German" << "Deutsch";
        QTest::newRow("not listed") << "Klingon" << "";
    }
    void languageSubmenuMarksTheCurrentLanguage()
    {
        QFETCH(QString, current);
        QFETCH(QString, marked);
        // The catalogue is set directly and the window rebuilt, without the menu entry that would
        // rewrite config.ini.
        CTextCatalogue::Instance().SetLanguage(current);
        m_window->InitWindow();
        QStringList names, dotted;
        for (const QAction *a : menu("languageMenu")->actions()) {
            names << a->text() + "=" + a->data().toString();
            if (!a->icon().isNull())
                dotted << a->text();
        }
        // Entries show as caption=data; the last two are the languages initTestCase appended.
        QCOMPARE(names, QStringList({"English=English", "Deutsch=German", "Français=French", "Español=Spanish",
                                     "简体中文=SimplifiedChinese", "日本語=Japanese", "Nowhere=Missing", "Half=Half"}));
        // Only the current language carries an icon.
        QCOMPARE(dotted, marked.isEmpty() ? QStringList() : QStringList({marked}));
        const QAction *defaultAction = menu("languageMenu")->defaultAction();
        // The marked language is also the menu's default action; with none listed there is no
        // default.
        QCOMPARE(defaultAction ? defaultAction->text() : QString(), marked);
    }

    void seekingByAMinute_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("barValue");
        QTest::addColumn<QByteArray>("sent");
        // 3590 + 60 = 3650 is past the 3600 s length, so the seek stops at 3596, four seconds
        // short of the end.
        QTest::newRow("forward near the end") << "Forward" << 3590 << QByteArray("seek 3596 2");
        QTest::newRow("forward") << "Forward" << 100 << QByteArray("seek 160 2");
        // 30 - 60 = -30 is clamped to 0.
        QTest::newRow("backward near the start") << "Backward" << 30 << QByteArray("seek 0 2");
        QTest::newRow("backward") << "Backward" << 1000 << QByteArray("seek 940 2");
    }
    void seekingByAMinute()
    {
        QFETCH(QString, command);
        QFETCH(int, barValue);
        QFETCH(QByteArray, sent);
        play({});
        // The bar's value stands for the current position, and the minute step counts from it.
        child<QSlider>("seekBar")->setValue(barValue);
        entry("controlsMenu", command)->trigger();
        QTRY_VERIFY(commands().contains(sent));
        // The bar moves to the target at once, without waiting for the engine.
        QCOMPARE(child<QSlider>("seekBar")->value(), sent.split(' ').at(1).toInt());
    }

    void chaptersAndTitlesOfTheControlsMenu()
    {
        // A Blu-ray folder with a chapter at 125.5 s and a second title.
        const QString disc = m_home.filePath("Disc");
        // Two titles: 300 s with a chapter at 125.5 s, and 90 s with one chapter.
        QVERIFY(testfiles::write(disc + ".json", R"({"name": "Menus Disc", "media": "clipinfo",
            "clips": [{"id": 1, "duration": 300, "audio": []}, {"id": 2, "duration": 100, "audio": []}],
            "titles": [{"playlist": 1, "items": [{"clip": 1, "in": 0, "out": 300}], "chapters": [0, 125.5]},
                       {"playlist": 2, "items": [{"clip": 2, "in": 0, "out": 90}], "chapters": [0]}]})"));
        QProcess gen;
        gen.start("python3", {VELMORA_SOURCE_DIR "/tools/bdgen/bdgen.py", disc + ".json", disc, "--quiet"});
        QVERIFY(gen.waitForFinished(120000) && gen.exitCode() == 0);
        QVERIFY(WriteFakeEngineScript(m_script, {}));
        m_window->OpenDiscFolder(disc);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::DiscMenuPage));
        QMenu *chapters = menu("chapterMenu");
        // The strip's chapter submenu lists the current title's two chapters.
        QCOMPARE(chapters->actions().size(), 2);
        // The strip's chapter entries are children of the disc page's chapter menu, the same
        // objects, not copies.
        QCOMPARE(chapters->actions().at(1)->parent(), m_window->DiscChapterMenu());
        QCOMPARE(menu("titleMenu")->actions().size(), 2);

        // Play Movie, then the second chapter from the Controls menu.
        m_window->BDMenuOperate(m_window->DiscMenu()->actions().at(0));
        QTRY_VERIFY(LoadFakeEngineRecord(m_record).valid);
        const qint64 firstEngine = LoadFakeEngineRecord(m_record).pid;
        // The Chapter entry turns on once the title plays; Navigation is on too because it is a
        // Blu-ray title.
        QTRY_VERIFY(entry("controlsMenu", "Chapter")->isEnabled());
        QVERIFY(entry("controlsMenu", "Navigation")->isEnabled());
        m_window->BDControlsMenu(chapters->actions().at(1));
        // 125.5 s is sent as whole seconds, 125.
        QTRY_VERIFY(commands().contains("seek 125 2"));
        // The elapsed time follows the mark itself, within its second: 125000 to 125999 ms.
        QVERIFY(m_window->ElapsedMs() >= 125000 && m_window->ElapsedMs() < 126000);
        QCOMPARE(LoadFakeEngineRecord(m_record).pid, firstEngine); // a seek, not a new start

        // The second title: the engine quits and the title starts afresh,
        // even though the same disc folder plays.
        m_window->BDControlsMenu(menu("titleMenu")->actions().at(1));
        // A new engine: choosing another title restarts the engine instead of seeking.
        QTRY_VERIFY(LoadFakeEngineRecord(m_record).pid != firstEngine);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::VideoPage));
        QVERIFY(m_window->IsPlaying());
        QVERIFY(LoadFakeEngineRecord(m_record).arguments.contains("-bluray-device"));
    }

    void seekHandleDragsAndSeeksOnce()
    {
        play({});
        QSlider *bar = child<QSlider>("seekBar");
        // All presses and moves run along the middle of the bar.
        const int y = bar->height() / 2;
        // Gathers only the seek commands from the record, in the order sent.
        auto seeks = [&] {
            QList<QByteArray> sent;
            for (const QByteArray &c : commands())
                if (c.startsWith("seek "))
                    sent << c;
            return sent;
        };
        // Press on the handle (at 0, the left end), drag to the middle, let go.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(4, y));
        // Moves in 40-pixel steps so the handle follows the mouse, then lands exactly on the
        // middle.
        for (int x = 20; x <= bar->width() / 2; x += 40)
            QTest::mouseMove(bar, QPoint(x, y));
        QTest::mouseMove(bar, QPoint(bar->width() / 2, y));
        // Long enough for a seek sent during the drag to reach the record.
        QTest::qWait(300);
        QCOMPARE(seeks(), QList<QByteArray>()); // nothing while dragging
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, y));
        QTRY_COMPARE(seeks().size(), 1);
        // The middle of a 3600 s bar is about 1800; 40 s of slack allows for the handle's width
        // and pixel rounding.
        const int target = seeks().first().split(' ').at(1).toInt();
        QVERIFY2(qAbs(target - 1800) <= 40, seeks().first().constData());
        // After release the bar stays at the position that was sent.
        QCOMPARE(bar->value(), target);

        // A press and release on the handle that moves nothing sends nothing.
        const int handleX = bar->width() / 2;
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(handleX, y));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handleX, y));
        // A click on the groove seeks there, once.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, y));
        // Two seeks in all: the drag's and the groove click's; the press and release that moved
        // nothing added none.
        QTRY_COMPARE(seeks().size(), 2);
        // A pause, then the count again, to catch a second seek sent late by the release.
        QTest::qWait(300);
        QCOMPARE(seeks().size(), 2);
        QCOMPARE(seeks().last(), "seek " + QByteArray::number(bar->value()) + " 2");
        // A quarter of 3600 s is about 900.
        QVERIFY(qAbs(bar->value() - 900) <= 40);
    }

    void streamEntriesSendTheirCommands()
    {
        play({});
        QMenu *audio = menu("audioTrackMenu");
        QMenu *subtitles = menu("subtitleTrackMenu");
        // Entries with data 0, 1 and 2 in both submenus stand in for the engine's streams.
        for (int i = 0; i < 3; ++i) {
            audio->addAction(QString("a%1").arg(i))->setData(i);
            subtitles->addAction(QString("s%1").arg(i))->setData(i);
        }
        // Audio data 0 is sent as -2 and data 2 as 1; subtitle data 0 as -1 and data 1 as 0; the
        // Left channel as "balance -1 1".
        m_window->BDAudioMenu(audio->actions().at(0));
        m_window->BDAudioMenu(audio->actions().at(2));
        m_window->BDVideoMenu(subtitles->actions().at(0));
        m_window->BDVideoMenu(subtitles->actions().at(1));
        m_window->BDAudioMenu(entry("channelMenu", "Left"));
        const QList<QByteArray> expected{"pausing_keep switch_audio -2", "pausing_keep switch_audio 1",
                                         "pausing_keep sub_demux -1", "pausing_keep sub_demux 0",
                                         "pausing_keep balance -1 1"};
        // The last command arriving means all before it have been written.
        QTRY_VERIFY(commands().contains(expected.last()));
        QList<QByteArray> sent;
        // "pausing_keep s" and "pausing_keep b" catch the stream and balance commands but not
        // volume.
        for (const QByteArray &c : commands())
            if (c.startsWith("pausing_keep s") || c.startsWith("pausing_keep b"))
                sent << c;
        QCOMPARE(sent, expected);
        // Only the entry chosen last in each submenu stays checked.
        QCOMPARE(entries(audio), QStringList({"a0|0|", "a1|1|", "a2|2|checked"}));
        QCOMPARE(entries(subtitles), QStringList({"s0|0|", "s1|1|checked", "s2|2|"}));
        // Channel entries exclude one another: checking Left unchecks Stereo.
        QVERIFY(entry("channelMenu", "Left")->isChecked());
        QVERIFY(!entry("channelMenu", "Stereo")->isChecked());
    }

    void withoutAnEngineStreamEntriesSendNothingButTheVideoTrackWorks()
    {
        QMenu *audio = menu("audioTrackMenu");
        audio->addAction("Disable")->setData(0);
        audio->addAction("a1")->setData(1);
        // Without an engine the audio choice is neither sent nor checked.
        m_window->BDAudioMenu(audio->actions().at(1));
        // An entry without data, added to the subtitle menu, is also ignored without an engine.
        m_window->BDVideoMenu(menu("subtitleTrackMenu")->addAction("Disable"));
        // The Right channel is not taken either: Stereo stays checked.
        m_window->BDAudioMenu(entry("channelMenu", "Right"));
        QVERIFY(!m_window->EngineProcess());
        QCOMPARE(entries(audio), QStringList({"Disable|0|", "a1|1|"}));
        QVERIFY(entry("channelMenu", "Stereo")->isChecked());

        // Hiding the video needs no engine, so this entry works right away.
        m_window->BDVideoMenu(menu("videoTrackMenu")->actions().at(0)); // Disable
        QVERIFY(m_window->VideoSurface()->isHidden());
        // Disable is checked and the video entry unchecked.
        QCOMPARE(entries(menu("videoTrackMenu")), QStringList({"Disable|0|checked", text("MainWnd/Video") + " 1|1|"}));
        m_window->BDVideoMenu(menu("videoTrackMenu")->actions().at(1));
        QVERIFY(!m_window->VideoSurface()->isHidden());
    }

    void windowSizes()
    {
        // The test runs on a screen of one of these sizes (see CMakeLists.txt).
        const QMap<QString, QSize> doubleSizes{{"1920x1040", QSize(1920, 1040)}, {"2560x1400", QSize(2000, 1360)}};
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        const QString screen = QString("%1x%2").arg(available.width()).arg(available.height());
        // Fails with the actual screen size if it is neither of the two.
        QVERIFY2(doubleSizes.contains(screen), qPrintable(screen));
        play({});
        entry("videoMenu", "DoubleSize")->trigger();
        QTRY_COMPARE(m_window->size(), doubleSizes.value(screen));
        entry("videoMenu", "NormalSize")->trigger();
        // Normal size is 1000 x 680 on both screens.
        QTRY_COMPARE(m_window->size(), QSize(1000, 680));
        // Half size asks for 500 x 340; the window gets as close as its
        // layout lets it (the menu strip is as wide as the window was built).
        entry("videoMenu", "HalfSize")->trigger();
        // expandedTo keeps the larger of each side: a minimum hint of 620 x 300 would give 620 x
        // 340.
        QTRY_COMPARE(m_window->size(), m_window->minimumSizeHint().expandedTo(QSize(500, 340)));
        // Whatever the width, half size must at least lower the height.
        QVERIFY(m_window->height() < 680);
        entry("videoMenu", "Fit2Screen")->trigger();
        // Fit to screen maximizes, and the state is set at once, without waiting.
        QCOMPARE(m_window->windowState(), Qt::WindowMaximized);
    }

    void playBeforeAnythingIsOpenedDoesNothing()
    {
        bool dialogShown = false;
        // Any modal dialog that appears within half a second is noted and closed, so the test
        // cannot hang on one.
        QTimer::singleShot(500, this, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                dialogShown = true;
                modal->close();
            }
        });
        entry("controlsMenu", "Play")->trigger();
        // Longer than the timer, so the check above has run before the result is read.
        QTest::qWait(700);
        QVERIFY(!dialogShown);
        QVERIFY(!m_window->EngineProcess());
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
    }

    void playPausesAndResumesTheFileThatPlays()
    {
        play({});
        // While a file plays, the play entry carries the data "Pause".
        QAction *playPause = entry("controlsMenu", "Pause");
        QVERIFY(playPause);
        // The entry flips to Resume, caption and data, once it pauses.
        playPause->trigger();
        QVERIFY(!m_window->IsPlaying());
        QCOMPARE(playPause->data().toString(), QStringLiteral("Resume"));
        QCOMPARE(playPause->text(), text("MainWnd/Resume"));
        playPause->trigger();
        QVERIFY(m_window->IsPlaying());
        // After pausing and resuming, the record must hold one "pause" line.
        QTRY_COMPARE(commands().count("pause"), 1);
        // Stopped, the entry plays again: the same file, from the start.
        entry("controlsMenu", "Stop")->trigger();
        // Stop goes back to the start page and the entry back to Play.
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        QCOMPARE(playPause->data().toString(), QStringLiteral("Play"));
        QCOMPARE(playPause->text(), text("MainWnd/Play"));
        // The stopped engine, to tell the next one apart.
        const qint64 firstEngine = LoadFakeEngineRecord(m_record).pid;
        // Play after Stop starts a new engine with the same file.
        playPause->trigger();
        QTRY_VERIFY(LoadFakeEngineRecord(m_record).pid != firstEngine);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::VideoPage));
        QCOMPARE(m_window->PlayingPath(), m_media);
        QCOMPARE(playPause->data().toString(), QStringLiteral("Pause"));
    }

    void playReopensAStoppedDvd()
    {
        const QString dvd = m_home.filePath("dvd");
        QVERIFY(QDir().mkpath(dvd + "/VIDEO_TS"));
        QVERIFY(WriteFakeEngineScript(m_script, {}));
        m_window->OpenDiscFolder(dvd);
        QTRY_VERIFY(LoadFakeEngineRecord(m_record).valid);
        const qint64 firstEngine = LoadFakeEngineRecord(m_record).pid;
        // Stop is enabled only once the DVD engine runs.
        QTRY_VERIFY(entry("controlsMenu", "Stop")->isEnabled());
        entry("controlsMenu", "Stop")->trigger();
        // After Stop the entry is found by its data "Play" again.
        entry("controlsMenu", "Play")->trigger();
        QTRY_VERIFY(LoadFakeEngineRecord(m_record).pid != firstEngine);
        QVERIFY(LoadFakeEngineRecord(m_record).arguments.contains("dvd://1"));
        QCOMPARE(m_window->PlayingPath(), dvd);
        // Reopening the DVD leaves one play list entry.
        QCOMPARE(m_window->PlayList().Count(), 1);
        // While it plays, the entry pauses it.
        entry("controlsMenu", "Pause")->trigger();
        QVERIFY(!m_window->IsPlaying());
        QTRY_VERIFY(commands().contains("pause"));
    }

    void volumeEntriesAndTheWheelReachTheEngine()
    {
        play({});
        QSlider *volume = child<QSlider>("volumeSlider");
        // VolumeUp adds 5 to the start value of 50.
        entry("controlsMenu", "VolumeUp")->trigger();
        QCOMPARE(volume->value(), 55);
        entry("controlsMenu", "VolumeDown")->trigger();
        entry("controlsMenu", "VolumeDown")->trigger();
        QCOMPARE(volume->value(), 45);
        // One notch of the wheel over the slider.
        const QPoint centre = volume->rect().center();
        // An angle delta of 120 is one wheel notch in Qt's units.
        QWheelEvent wheel(centre, volume->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(volume, &wheel);
        // The wheel's step is not fixed here, only that it raises the volume.
        QVERIFY(volume->value() > 45);
        // Volume commands carry the level and 100.
        const QByteArray afterWheel = "pausing_keep volume " + QByteArray::number(volume->value()) + " 100";
        QTRY_VERIFY(commands().contains(afterWheel));
        // From the first 55 on, each change sent exactly one command, in order: up, down, down,
        // wheel.
        QCOMPARE(commands().mid(commands().indexOf("pausing_keep volume 55 100")),
                 QList<QByteArray>({"pausing_keep volume 55 100", "pausing_keep volume 50 100",
                                    "pausing_keep volume 45 100", afterWheel}));
        // The top is 100, for the slider and the engine alike.
        volume->setValue(98);
        entry("controlsMenu", "VolumeUp")->trigger();
        // 98 + 5 is clamped to 100, on the slider and in the command.
        QTRY_VERIFY(commands().contains("pausing_keep volume 100 100"));
    }

    void playListEntryShowsAndHidesTheList()
    {
        auto *table = child<QTableWidget>("playListTable");
        // The list starts hidden; the entry toggles it.
        QVERIFY(!table->isVisible());
        entry("toolsMenu", "PlayList")->trigger();
        QVERIFY(table->isVisible());
        // When shown, the list sits to the right of where the seek bar starts.
        QVERIFY(table->x() > child<QSlider>("seekBar")->x());
        entry("toolsMenu", "PlayList")->trigger();
        QVERIFY(!table->isVisible());
    }

    void helpAndSupportOpenTheShippedPages()
    {
        entry("helpMenu", "Help")->trigger();
        entry("helpMenu", "Support")->trigger();
        // About is reached through its button's slot; it opens a page the same way as Help and
        // Support.
        m_window->btnAboutSlot();
        // The three URLs in the order they were opened: guide, support, about.
        QCOMPARE(m_openedUrls, QStringList({menus::MakerPages().guide, menus::MakerPages().support,
                                            menus::MakerPages().about}));
        // Each URL must point to a file that exists on disk.
        for (const QString &url : m_openedUrls)
            QVERIFY2(QFileInfo(QUrl(url).toLocalFile()).isFile(), qPrintable(url));
    }

    void recentFilesClearMenu()
    {
        play({});
        // Playing a file puts its path on the recent list.
        QCOMPARE(m_window->RecentPaths(), QStringList({m_media}));
        // The entry's caption and data are both the full path.
        QCOMPARE(entries(menu("recentFilesMenu")).first(), m_media + "|" + m_media + "|");
        // The last entry is Clear Menu.
        m_window->BDFileMenu(menu("recentFilesMenu")->actions().last());
        QVERIFY(m_window->RecentPaths().isEmpty());
        QVERIFY(menu("recentFilesMenu")->actions().isEmpty());
        // Clearing the list deletes the file it was kept in.
        QVERIFY(!QFile::exists(dataFolder() + "RecentConfig.txt"));
        // Eject only stops.
        play({});
        entry("fileMenu", "Eject")->trigger();
        // Eject tells the engine to quit, and the window goes back to the start page.
        QTRY_COMPARE(LoadFakeEngineRecord(m_record).end, QStringLiteral("quit"));
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
    }

    void languageChangeStopsEmptiesThePlayListAndKeepsRecentFiles()
    {
        // A play list entry of one hour that the language change must remove.
        m_window->AddPlayListItems({playlist::MediaFileItem(m_media, "01:00:00")});
        play({});
        chooseLanguage("German");
        // Switching the language stops the playing engine.
        QTRY_COMPARE(LoadFakeEngineRecord(m_record).end, QStringLiteral("quit"));
        // German captions on all six buttons.
        QCOMPARE(buttonTexts(), QStringList({"Datei", "Wiedergabe", "Video", "Audio", "Extras", "Hilfe"}));
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        // The play list and its table are emptied.
        QCOMPARE(m_window->PlayList().Count(), 0);
        QCOMPARE(child<QTableWidget>("playListTable")->rowCount(), 0);
        // The recent entry survives; Clear Menu gets its German caption but keeps the data "Clear
        // Menu".
        QCOMPARE(entries(menu("recentFilesMenu")), QStringList({m_media + "|" + m_media + "|", "Liste leeren|Clear Menu|"}));
        QCOMPARE(CTextCatalogue::Instance().GetCurrentLanguage(), QStringLiteral("German"));
        // The new language is the default entry of the rebuilt language menu.
        QCOMPARE(menu("languageMenu")->defaultAction()->data().toString(), QStringLiteral("German"));
        // Only one widget tree and one set of menus remain.
        QCOMPARE(m_window->findChildren<QPushButton *>(QStringLiteral("menuButton1")).size(), 1);
        // A second controlsMenu here would mean the old menus outlived the rebuild.
        QCOMPARE(m_window->findChildren<QMenu *>(QStringLiteral("controlsMenu")).size(), 1);
        QCOMPARE(m_window->findChildren<QMenu *>(QStringLiteral("languageMenu")).size(), 1);
    }

    void preferencesTakeTheFormatOnlyWhenAccepted()
    {
        // Accepted with PNG: index 1, name "PNG"; the default folder is written.
        QTimer answer;
        // Read by the timer at every tick, so changing it before the second trigger turns OK into
        // Cancel.
        bool accept = true;
        // The dialog is modal, so trigger() blocks; this 50 ms timer runs inside its loop, picks a
        // format and presses a button.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<CProcessUI *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Index 1 is PNG on accept; index 2 is BMP on cancel.
            dialog->findChild<QComboBox *>("formatBox")->setCurrentIndex(accept ? 1 : 2);
            QTest::mouseClick(dialog->findChild<QPushButton *>(accept ? "okButton" : "cancelButton"), Qt::LeftButton);
        });
        answer.start(50);
        entry("toolsMenu", "Preferences")->trigger();
        // Accepted: the format index and name both change.
        QCOMPARE(m_window->SnapshotFormatIndex(), 1);
        QCOMPARE(m_window->SnapshotFormat(), QStringLiteral("PNG"));
        // The default folder under the home's Documents, with a trailing separator, is written to
        // OutputPath.txt.
        QCOMPARE(testfiles::read(dataFolder() + "OutputPath.txt"),
                 QFile::encodeName(m_home.filePath("Documents") + "/Velmora BluRay Player/"));
        // Cancelled with BMP: nothing changes.
        accept = false;
        entry("toolsMenu", "Preferences")->trigger();
        // Cancelled: the earlier PNG choice remains.
        QCOMPARE(m_window->SnapshotFormatIndex(), 1);
        QCOMPARE(m_window->SnapshotFormat(), QStringLiteral("PNG"));
    }

    void snapshots_data()
    {
        QTest::addColumn<QString>("dataHome");      // relative to the test home
        QTest::addColumn<QByteArray>("outputPath");  // OutputPath.txt; "-" for none; {shots} is the folder
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("folder");         // where the snapshots land
        // No OutputPath.txt: snapshots go to the default folder, which does not exist yet.
        QTest::newRow("default folder missing") << "data" << QByteArray("-") << 1 << "Documents/Velmora BluRay Player";
        // CRLF after the folder must not become part of the path.
        QTest::newRow("line end after the folder") << "data" << QByteArray("{shots}/\r\n") << 1 << "shots";
        // A folder without a trailing separator still receives the files.
        QTest::newRow("no trailing separator") << "data" << QByteArray("{shots}") << 1 << "shots";
        // Three snapshots in one second must get distinct names.
        QTest::newRow("three in one second") << "data" << QByteArray("{shots}/") << 3 << "shots";
        // The data folder itself has odd characters; the default snapshot folder is still used.
        QTest::newRow("apostrophe and comma in the data path")
            << "o'brien, d=a:ta é" << QByteArray("-") << 1 << "Documents/Velmora BluRay Player";
        // The snapshot folder has an apostrophe, comma, equals sign, colon and an accented letter.
        QTest::newRow("snapshot folder with odd characters")
            << "data" << QByteArray("{home}/it's, a=b:c é/") << 1 << "it's, a=b:c é";
    }
    void snapshots()
    {
        QFETCH(QString, dataHome);
        QFETCH(QByteArray, outputPath);
        QFETCH(int, count);
        QFETCH(QString, folder);
        // Set before the window is built, so its data folder follows this row.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(dataHome)));
        makeWindow();
        QVERIFY(QDir().mkpath(dataFolder()));
        const QString shots = m_home.filePath("shots");
        // Placeholders become real paths, written in the file system's encoding.
        if (outputPath != "-") {
            outputPath.replace("{shots}", QFile::encodeName(shots));
            outputPath.replace("{home}", QFile::encodeName(m_home.path()));
            QVERIFY(testfiles::write(dataFolder() + "OutputPath.txt", outputPath));
        }
        // The same one-line script the bad-folder test uses; snapshots come through the engine.
        play({"on screenshot !snapshot"});
        // Read while this engine's record is on disk.
        const QString enginePrefix = this->enginePrefix();
        // Start right after a second begins, so that all land in one second.
        QTRY_VERIFY_WITH_TIMEOUT(QTime::currentTime().msec() < 300, 2000);
        for (int i = 0; i < count; ++i)
            m_window->Snapshot();
        const QDir target(m_home.filePath(folder));
        // Waits until all snapshots have landed in the target folder.
        QTRY_COMPARE(target.entryList(QDir::Files).size(), count);
        QStringList names = target.entryList(QDir::Files);
        std::sort(names.begin(), names.end());
        // The length of the sample stamp, 28 characters, cuts the "Snapshot-date time" part off
        // the first name; the sample's digits are not used.
        const QString stamp = names.first().left(int(strlen("Snapshot-2024-03-05 07-08-09")));
        QVERIFY2(QRegularExpression("^Snapshot-\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d$").match(stamp).hasMatch(),
                 qPrintable(names.join(", ")));
        // With three snapshots: stamp.JPG, stamp (2).JPG and stamp (3).JPG.
        QStringList expected{stamp + ".JPG"};
        for (int n = 2; n <= count; ++n)
            expected << stamp + QString(" (%1).JPG").arg(n);
        // Sorted like the actual names: " (2)" sorts before ".JPG" because a space comes before a
        // dot.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(names, expected);
        // Each file must start with the JPEG start-of-image bytes.
        for (const QString &name : names)
            QCOMPARE(testfiles::read(target.filePath(name)).left(3), QByteArray("\xFF\xD8\xFF"));
        // Nothing else: no engine picture left, nothing beside the data files.
        QTRY_VERIFY(QDir(enginePrefix).entryList(QDir::Files).isEmpty());
        // The data folder must hold no PNG and no file named Snapshot, so nothing was saved there
        // on the way.
        const QStringList dataFiles = QDir(dataFolder()).entryList(QDir::Files);
        QVERIFY2(dataFiles.filter(".png").isEmpty() && dataFiles.filter("Snapshot").isEmpty(),
                 qPrintable(dataFiles.join(", ")));
        // When the snapshots went to the shots folder, the default folder must not have been
        // created.
        if (outputPath.startsWith(QFile::encodeName(shots)))
            QVERIFY(!QDir(m_home.filePath("Documents")).exists());
    }

    void badSnapshotFoldersLoseNothingAndCrashNothing_data()
    {
        QTest::addColumn<QByteArray>("outputPath");
        // A folder below /proc cannot be created.
        QTest::newRow("folder that cannot be created") << QByteArray("/proc/velmora/shots/");
        // The length is passed, so the embedded NUL bytes stay in the data.
        QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff\xfe/\x80\x00zz\n", 10);
        QTest::newRow("1 MB line") << ("/" + QByteArray(1024 * 1024, 'a') + "\n");
        // A relative folder must not be resolved against the working folder.
        QTest::newRow("relative folder") << QByteArray("shots/");
    }
    void badSnapshotFoldersLoseNothingAndCrashNothing()
    {
        QFETCH(QByteArray, outputPath);
        QVERIFY(QDir().mkpath(dataFolder()));
        // The bad content goes into OutputPath.txt before the window reads it.
        QVERIFY(testfiles::write(dataFolder() + "OutputPath.txt", outputPath));
        play({"on screenshot !snapshot"});
        const QString enginePrefix = this->enginePrefix();
        m_window->Snapshot();
        // The engine's picture stays where it is: nothing was saved.
        QTRY_COMPARE(QDir(enginePrefix).entryList(QDir::Files).size(), 1);
        // Waits, then counts again, to catch a late move of the picture.
        QTest::qWait(200);
        QCOMPARE(QDir(enginePrefix).entryList(QDir::Files).size(), 1);
        // No fallback to the default folder either.
        QVERIFY(!QDir(m_home.filePath("Documents")).exists());
        QVERIFY(!QDir(QDir::currentPath() + "/shots").exists());

        // The dialog shows what it can and closes.
        QTimer::singleShot(300, this, [] {
            // Closes the dialog through its close slot, not OK, so nothing is accepted.
            if (auto *dialog = qobject_cast<CProcessUI *>(QApplication::activeModalWidget()))
                dialog->btnCloseSlot();
        });
        entry("toolsMenu", "Preferences")->trigger();
        // Byte for byte unchanged: showing the dialog did not rewrite the file.
        QCOMPARE(testfiles::read(dataFolder() + "OutputPath.txt"), outputPath);
    }

    void badLanguageFiles()
    {
        // Language changes stop playback; the tests here check they still work mid-play.
        play({});
        // A language whose file is missing: every caption empty, nothing breaks.
        chooseLanguage("Missing");
        // A missing language file leaves all six captions empty.
        QCOMPARE(buttonTexts(), QStringList(6, QString()));
        // An empty caption still gets its "...".
        QCOMPARE(entry("fileMenu", "Open File")->text(), QStringLiteral("..."));
        // The missing language is still marked as current.
        QCOMPARE(menu("languageMenu")->defaultAction()->text(), QStringLiteral("Nowhere"));

        // Half the keys: missing ones are empty, and the entries still work.
        chooseLanguage("Half");
        // Half.ini has no Eject line, so the entry's caption is empty.
        QAction *eject = entry("fileMenu", "Eject");
        QVERIFY(eject->text().isEmpty());
        // The first button's key was dropped, the second kept.
        QCOMPARE(buttonTexts().mid(0, 2), QStringList({"", "Controls"}));
        // The language change stopped the earlier engine, so play again.
        play({});
        // Triggered without a caption, Eject still quits the engine.
        eject->trigger();
        QTRY_COMPARE(LoadFakeEngineRecord(m_record).end, QStringLiteral("quit"));
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));

        // A read-only config.ini: the language stays, the window is rebuilt.
        chooseLanguage("English");
        const QByteArray before = testfiles::read(configPath());
        // With config.ini read-only, the language choice cannot be stored.
        QVERIFY(QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // The window still rebuilds, since chooseLanguage waits for the new buttons.
        chooseLanguage("German");
        // The catalogue stays on English and the captions with it.
        QCOMPARE(CTextCatalogue::Instance().GetCurrentLanguage(), QStringLiteral("English"));
        QCOMPARE(buttonTexts().first(), QStringLiteral("File"));
        // The read-only file is left as it was.
        QCOMPARE(testfiles::read(configPath()), before);
        QCOMPARE(menu("languageMenu")->defaultAction()->data().toString(), QStringLiteral("English"));
    }
};

QTEST_MAIN(DruiMenusTest)
#include "druimenustest.moc"
