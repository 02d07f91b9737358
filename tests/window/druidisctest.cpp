// Disc folders in the window, against the fake engine: what a folder opens,
// the disc page and its menus, and how a title, a chapter or a DVD is started.

#include "engine/engineprocess.h"
#include "fakeenginescript.h"
#include "mainwindow/drui.h"
#include "testfiles.h"
#include "ui/messagebox.h"
#include "ui/textcatalogue.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Collects the caption of each entry in order; a null menu gives an empty list, and a separator
// contributes an empty string.
QStringList texts(const QMenu *menu)
{
    QStringList list;
    if (menu) {
        for (const QAction *action : menu->actions())
            list << action->text();
    }
    return list;
}

// Collects each entry's data in order; unlike texts(), it reads the menu without a null check, so
// the menu must exist.
QVariantList datas(const QMenu *menu)
{
    QVariantList list;
    for (const QAction *action : menu->actions())
        list << action->data();
    return list;
}

// Three titles of 60, 90 and 45 s on clips 1-3, a byte copy of the 90 s one
// and a file that is no playlist. Clip information is written, no video.
const char kThreeTitles[] = R"({
  "name": "Velmora Test Disc",
  "thumbnail": {"href": "velmora_416.jpg", "size": "416x240"},
  "media": "clipinfo",
  "clips": [
    {"id": 1, "duration": 100, "audio": [{"lang": "jpn", "codec": "ac3"}]},
    {"id": 2, "duration": 100, "audio": [{"lang": "eng", "codec": "ac3"}, {"lang": "fra", "codec": "ac3"}],
     "subtitles": [{"lang": "eng"}, {"lang": "deu"}]},
    {"id": 3, "duration": 100, "audio": []}
  ],
  "titles": [
    {"playlist": 1, "items": [{"clip": 1, "in": 0, "out": 60}], "chapters": [0, 20, 40]},
    {"playlist": 2, "items": [{"clip": 2, "in": 0, "out": 90}], "chapters": [0, 30.5, 60]},
    {"playlist": 3, "items": [{"clip": 3, "in": 0, "out": 45}], "chapters": [0]}
  ],
  "duplicates": [{"playlist": 4, "of": 2}],
  "junk": [{"name": "readme.txt", "text": "not a playlist"}]
})";

} // namespace

// All tests share one temporary home and one generated disc, built once in initTestCase; each test
// gets a fresh window from init() and loses it in cleanup().
class DruiDiscTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Path of the script the fake engine reads at start; tests rewrite it to change what the
    // engine reports.
    QString m_script;
    // Path of the record the fake engine writes; init() deletes it so a valid record always
    // belongs to the current test.
    QString m_record;
    // The generated Blu-ray folder; its name holds a space, so every path built from it carries
    // one.
    QString m_disc;
    DRUI *m_window = nullptr;

    // Reads the record from disk on every call, so QTRY loops see what the engine wrote since the
    // last look.
    FakeEngineRecord record() { return LoadFakeEngineRecord(m_record); }
    QList<QByteArray> commands() { return record().commands(); }

    // Writes the description beside the folder as "<folder>.json" and runs the generator on it;
    // for "…/Disc One" the description is "…/Disc One.json". Returns false if the write fails, the
    // generator runs past 120 s, crashes or exits non-zero.
    bool makeDisc(const QString &folder, const QByteArray &description)
    {
        const QString json = folder + ".json";
        if (!testfiles::write(json, description))
            return false;
        QProcess gen;
        // The generator's path is joined at compile time from the source-folder macro and a
        // literal, so the test only needs python3 on the PATH.
        gen.start("python3", {VELMORA_SOURCE_DIR "/tools/bdgen/bdgen.py", json, folder, "--quiet"});
        return gen.waitForFinished(120000) && gen.exitStatus() == QProcess::NormalExit && gen.exitCode() == 0;
    }

    // QList::value returns nullptr for an index past the end, so a missing entry fails in the
    // comparison, not here.
    QAction *entry(QMenu *menu, int index) { return menu->actions().value(index); }

    // Closes the next message box that opens (OK or a right click) and
    // tells what it showed.
    void answerMessageBox(bool rightClick, QString *shown, int *result)
    {
        // The box is modal, so the call that opens it blocks in its own event loop; this timer
        // fires inside that loop after 200 ms. The pointers are captured by value and must outlive
        // the box.
        QTimer::singleShot(200, this, [=] {
            // If no message box is up by then, nothing is written: shown stays empty and result
            // keeps its start value, which the caller's comparisons catch.
            auto *box = qobject_cast<CMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            *shown = box->BodyLabel()->text();
            // The click lands at (10, 60) inside the box; the data rows expect 1 after a right
            // click and 0 after OK.
            if (rightClick) {
                QTest::mouseClick(box, Qt::RightButton, {}, QPoint(10, 60));
            } else {
                QTest::mouseClick(box->findChild<QPushButton *>("okButton"), Qt::LeftButton);
            }
            *result = box->result;
        });
    }

private slots:
    // Pointing HOME and XDG_DATA_HOME into the temporary folder makes every path derived from them
    // land there, away from the real user's files.
    void initTestCase()
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
        m_script = m_home.filePath("script.txt");
        m_record = m_home.filePath("record.json");
        // Tells the fake engine which script to read and where to write its record; every engine
        // the window starts uses these two files.
        SetFakeEngineFiles(m_script, m_record);
        // An empty script: the engine starts, records its arguments and reports nothing special.
        QVERIFY(WriteFakeEngineScript(m_script, {}));
        m_disc = m_home.filePath("Disc One");
        // Generated once for the whole run; the tests only read the disc, so sharing it is enough.
        QVERIFY(makeDisc(m_disc, kThreeTitles));
    }

    // Removing the record first means record().valid turns true only once this test's window has
    // started an engine.
    void init()
    {
        QFile::remove(m_record);
        m_window = new DRUI;
        m_window->InitWindow();
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void bluRayShowsTheDiscPageWithItsMenus()
    {
        // Opening a Blu-ray folder only shows the disc page; no engine runs until something on the
        // page is chosen.
        m_window->OpenDiscFolder(m_disc);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::DiscMenuPage));
        QVERIFY(!m_window->EngineProcess());
        QCOMPARE(m_window->DiscName(), QStringLiteral("Velmora Test Disc"));
        // The thumbnail's href is followed by its size and still loads.
        const QLabel *background = m_window->findChild<QLabel *>("discBackground");
        QVERIFY(background);
        // The pixmap keeps the 416x240 of the description's thumbnail entry.
        QCOMPARE(background->pixmap().size(), QSize(416, 240));
        // The chosen playlist is 00002, the 90 s title, which the titles menu also lists first.
        QCOMPARE(m_window->CurrentPlaylist(), m_disc + "/BDMV/PLAYLIST/00002.mpls");

        // Five entries on the disc page's menu; entry 0 starts the movie in the tests below.
        QCOMPARE(texts(m_window->DiscMenu()).size(), 5);
        QCOMPARE(texts(m_window->DiscTitlesMenu()),
                 QStringList({"1. 00:01:30", "2. 00:01:00", "3. 00:00:45"}));
        // Chapters of 00002 at 0, 30.5 and 60 s: captions drop the fraction (30.5 gives 00:00:30),
        // while the data keeps milliseconds (30500).
        QCOMPARE(texts(m_window->DiscChapterMenu()),
                 QStringList({"1. 00:00:00", "2. 00:00:30", "3. 00:01:00"}));
        QCOMPARE(datas(m_window->DiscChapterMenu()), QVariantList({0, 30500, 60000}));
        // Disable first, then one entry per stream of clip 2, language name followed by the codec
        // in capitals.
        QCOMPARE(texts(m_window->DiscAudioMenu()), QStringList({"Disable", "English AC3", "French AC3"}));
        // With nothing remembered yet, the first real stream (index 1) is active, not Disable.
        QCOMPARE(m_window->DiscAudioMenu()->activeAction(), entry(m_window->DiscAudioMenu(), 1));
        // The deu subtitle shows as its code in capitals, "DEU", where eng shows as "English".
        QCOMPARE(texts(m_window->DiscSubtitleMenu()), QStringList({"Disable", "English", "DEU"}));
        // Subtitles start on Disable, index 0.
        QCOMPARE(m_window->DiscSubtitleMenu()->activeAction(), entry(m_window->DiscSubtitleMenu(), 0));

        // Title numbers count the duplicate, not the file that is no playlist.
        QCOMPARE(m_window->TitleNumber(m_disc + "/BDMV/PLAYLIST/00001.mpls"), 1);
        // The third playlist file is title 3.
        QCOMPARE(m_window->TitleNumber(m_disc + "/BDMV/PLAYLIST/00003.mpls"), 3);
        // The duplicate of 00002 gets no title number: -1.
        QCOMPARE(m_window->TitleNumber(m_disc + "/BDMV/PLAYLIST/00004.mpls"), -1);
        // A playlist whose clip has no audio remembers 0; 00002 remembers 1, its first stream, and
        // subtitle 0, Disable.
        QCOMPARE(m_window->RememberedAudio(m_disc + "/BDMV/PLAYLIST/00003.mpls"), 0);
        QCOMPARE(m_window->RememberedAudio(m_disc + "/BDMV/PLAYLIST/00002.mpls"), 1);
        QCOMPARE(m_window->RememberedSubtitle(m_disc + "/BDMV/PLAYLIST/00002.mpls"), 0);

        // The menu strip's submenus hold the same chapter and title entries.
        QCOMPARE(m_window->findChild<QMenu *>("chapterMenu")->actions(),
                 m_window->DiscChapterMenu()->actions());
        // QCOMPARE on action lists compares pointers, so the strip's submenus hold the very same
        // action objects, not copies.
        QCOMPARE(m_window->findChild<QMenu *>("titleMenu")->actions(),
                 m_window->DiscTitlesMenu()->actions());
        // The audio submenu is only compared by caption, not by identity.
        QCOMPARE(texts(m_window->findChild<QMenu *>("audioTrackMenu")),
                 QStringList({"Disable", "English AC3", "French AC3"}));
    }

    void playMovieStartsTitleZeroInTheStreamFolder()
    {
        // Kept to prove the window's own working folder does not follow the engine's.
        const QString ownFolder = QDir::currentPath();
        m_window->OpenDiscFolder(m_disc);
        // Entry 0 of the disc menu starts playback; the engine is a separate process, so the test
        // waits for its record.
        m_window->BDMenuOperate(entry(m_window->DiscMenu(), 0));
        QTRY_VERIFY(record().valid);
        const FakeEngineRecord r = record();
        // The last three engine arguments name title 0 and the disc folder as the Blu-ray device.
        QCOMPARE(r.arguments.mid(r.arguments.size() - 3),
                 QStringList({"br://0", "-bluray-device", m_disc}));
        // The engine is started in the disc's BDMV/STREAM folder.
        QCOMPARE(r.workingFolder, m_disc + "/BDMV/STREAM");
        // Only the engine moves there; the window's Log.txt stays where it was.
        QCOMPARE(QDir::currentPath(), ownFolder);
        // The current path is the disc folder, not the playlist file.
        QCOMPARE(m_window->CurrentPath(), m_disc);
        // 90 s, the length of the 00002 title that was current.
        QCOMPARE(m_window->CurrentLength(), 90);
        // Kind 2 marks a Blu-ray title; play() in the menu tests passes the same number for that
        // case.
        QCOMPARE(m_window->SourceKind(), 2);
        // Starting the movie adds one play list entry of that kind, with the title's length as its
        // duration text.
        QCOMPARE(m_window->PlayList().Count(), 1);
        QCOMPARE(m_window->PlayList().At(0).nType, 2);
        QCOMPARE(m_window->PlayList().At(0).strDuration, QStringLiteral("00:01:30"));
        // The remembered first audio stream is asked for once video begins.
        QTRY_COMPARE(commands().value(0), QByteArray("volume 50 2"));
    }

    void chapterStartsAtItsMarkAndStepsBetweenChapters()
    {
        m_window->OpenDiscFolder(m_disc);
        // Entry 1 is the 30.5 s chapter of 00002; the start position is kept in whole seconds, so
        // 30.
        m_window->BDMenuOperate(entry(m_window->DiscChapterMenu(), 1));
        QCOMPARE(m_window->StartPosition(), 30);
        // A chapter does not make the title explicit, so the engine still gets title 0 and a seek
        // to the mark.
        QVERIFY(!m_window->IsExplicitTitle());
        QTRY_VERIFY(commands().contains("seek 30 2"));
        // mid(size - 3, 1) picks the third-last argument, the title URL.
        QCOMPARE(record().arguments.mid(record().arguments.size() - 3, 1), QStringList({"br://0"}));
    }

    void otherTitleUsesTheEngineNumberOfItsPlaylist()
    {
        m_window->OpenDiscFolder(m_disc);
        // The titles menu is ordered 90, 60, 45 s, so entry 1 is the 60 s title, and its data
        // holds the playlist file 00001.
        QAction *second = entry(m_window->DiscTitlesMenu(), 1);
        QCOMPARE(second->data().value<PLAY_LIST_INFO>().strPath, m_disc + "/BDMV/PLAYLIST/00001.mpls");
        m_window->BDMenuOperate(second);
        // Choosing from the titles menu marks the title explicit and makes that playlist current
        // before the engine starts.
        QVERIFY(m_window->IsExplicitTitle());
        QCOMPARE(m_window->CurrentPlaylist(), m_disc + "/BDMV/PLAYLIST/00001.mpls");
        QTRY_VERIFY(record().valid);

        // What the engine calls this playlist: its place in libbluray's list.
        QProcess titles;
        // Helper built next to the test binary; it prints one line per title in the order the
        // engine counts them.
        titles.start(QCoreApplication::applicationDirPath() + "/velmora-bdtitles", {m_disc});
        QVERIFY(titles.waitForFinished(10000));
        const QList<QByteArray> order = titles.readAllStandardOutput().trimmed().split('\n');
        const int engineNumber = int(order.indexOf("1")) + 1;
        QVERIFY2(engineNumber >= 1, order.join(' ').constData());
        const FakeEngineRecord r = record();
        QCOMPARE(r.arguments.mid(r.arguments.size() - 3),
                 QStringList({"br://" + QString::number(engineNumber), "-bluray-device", m_disc}));
        // 60 s, the length of the 00001 title.
        QCOMPARE(m_window->CurrentLength(), 60);
    }

    void streamChoicesAreRememberedAndPlayNothing()
    {
        m_window->OpenDiscFolder(m_disc);
        // Audio entry 2 is French and subtitle entry 1 is English; on the disc page these only
        // change the remembered choice.
        m_window->BDMenuOperate(entry(m_window->DiscAudioMenu(), 2));
        m_window->BDMenuOperate(entry(m_window->DiscSubtitleMenu(), 1));
        QVERIFY(!m_window->EngineProcess());
        QCOMPARE(m_window->RememberedAudio(m_window->CurrentPlaylist()), 2);
        QCOMPARE(m_window->RememberedSubtitle(m_window->CurrentPlaylist()), 1);
        QCOMPARE(m_window->DiscAudioMenu()->activeAction(), entry(m_window->DiscAudioMenu(), 2));

        // A script that makes the fake engine report a video line, so the remembered streams are
        // sent once video begins.
        QVERIFY(WriteFakeEngineScript(m_script, {"@100 VIDEO:  [H264]  320x180  24bpp  25.000 fps"}));
        m_window->BDMenuOperate(entry(m_window->DiscMenu(), 0));
        // Menu index 2 is sent as switch_audio 1 and subtitle index 1 as sub_demux 0: the engine's
        // numbers are the menu index minus one.
        QTRY_VERIFY(commands().contains("switch_audio 1"));
        QVERIFY(commands().contains("sub_demux 0"));
        // The script file is shared by all tests, so it goes back to empty for the ones that
        // follow.
        QVERIFY(WriteFakeEngineScript(m_script, {}));
    }

    void dvdPlaysAtOnceAndIsListedOnce()
    {
        // A folder holding only an empty VIDEO_TS folder is enough to be taken as a DVD.
        const QString dvd = m_home.filePath("dvd");
        QVERIFY(QDir().mkpath(dvd + "/VIDEO_TS"));
        m_window->OpenDiscFolder(dvd);
        QTRY_VERIFY(record().valid);
        // A DVD skips the disc page: title 1 plays at once with the folder as the DVD device.
        QCOMPARE(record().arguments.mid(record().arguments.size() - 3),
                 QStringList({"dvd://1", "-dvd-device", dvd}));
        QCOMPARE(m_window->CurrentPage(), int(DRUI::VideoPage));
        // Kept to tell the second engine apart from the first.
        const qint64 first = record().pid;
        m_window->OpenDiscFolder(dvd); // plays it again, a new engine
        QTRY_VERIFY(record().valid && record().pid != first);
        // Playing the same DVD twice leaves one play list entry, of kind 1.
        QCOMPARE(m_window->PlayList().Count(), 1);
        QCOMPARE(m_window->PlayList().At(0).nType, 1);
    }

    // make is empty for a bare folder, a relative path to create as folders, or "NAME=file" to
    // create NAME as a file.
    void aFolderThatIsNoDiscBringsTheMessage_data()
    {
        QTest::addColumn<QString>("make");
        QTest::addColumn<bool>("rightClick");
        QTest::addColumn<int>("result");
        QTest::newRow("plain folder, OK") << "" << false << 0;
        // BDMV/PLAYLIST exists but BDMV/STREAM does not, so the tree is not taken as a disc.
        QTest::newRow("BDMV without STREAM, right click") << "BDMV/PLAYLIST" << true << 1;
        // VIDEO_TS exists, but as a file, not a folder.
        QTest::newRow("VIDEO_TS as a file") << "VIDEO_TS=file" << false << 0;
    }

    void aFolderThatIsNoDiscBringsTheMessage()
    {
        QFETCH(QString, make);
        QFETCH(bool, rightClick);
        QFETCH(int, result);
        // The XXXXXX is replaced with random characters, so each row gets its own folder inside
        // the home.
        QTemporaryDir folder(m_home.filePath("plainXXXXXX"));
        // chopped(5) removes "=file": "VIDEO_TS=file" becomes a file named VIDEO_TS.
        if (make.endsWith("=file"))
            QVERIFY(testfiles::write(folder.filePath(make.chopped(5)), "x"));
        else if (!make.isEmpty())
            QVERIFY(QDir().mkpath(folder.filePath(make)));
        m_window->show();
        QString shown;
        int answered = -1;
        // Armed before the open call, because the message box blocks that call until it is
        // answered.
        answerMessageBox(rightClick, &shown, &answered);
        m_window->OpenDiscFolder(folder.path());
        // The message text comes from the catalogue for the current language.
        QCOMPARE(shown, CTextCatalogue::Instance().GetText("Messages/MSG0102"));
        // Without this, an empty catalogue text would match a box that never appeared.
        QVERIFY(!shown.isEmpty());
        QCOMPARE(answered, result);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        QVERIFY(!m_window->EngineProcess());
    }

    // A disc tree whose only playlist file is cut short yields no title.
    void aTreeWithoutTitlesStaysOnTheStartPage()
    {
        const QString empty = m_home.filePath("empty disc");
        QVERIFY(QDir().mkpath(empty + "/BDMV/STREAM"));
        QVERIFY(QDir().mkpath(empty + "/BDMV/PLAYLIST"));
        QVERIFY(testfiles::write(empty + "/BDMV/PLAYLIST/00001.mpls", "MPLS0200 but truncated"));
        m_window->OpenDiscFolder(empty);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        QVERIFY(m_window->CurrentPlaylist().isEmpty());
        // With no current playlist, asking to play the title starts no engine.
        m_window->PlayBlurayTitle(); // nothing to play
        QVERIFY(!m_window->EngineProcess());
    }
};

QTEST_MAIN(DruiDiscTest)
#include "druidisctest.moc"
