// Opening media into the play list and moving through it, with the real
// ffmpeg as the probe and the fake engine as the player.

#include "engine/engineprocess.h"
#include "fakeenginescript.h"
#include "mainwindow/drui.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class DruiPlayListTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_script;
    QString m_record;
    QStringList m_clips; // 2 s, 3 s, 4 s
    DRUI *m_window = nullptr;

    QTableWidget *table() { return m_window->findChild<QTableWidget *>("playListTable"); }
    FakeEngineRecord record() { return LoadFakeEngineRecord(m_record); }
    QString playedPath() { return record().arguments.value(record().arguments.size() - 1); }

    QStringList rowTexts()
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << table()->item(row, 0)->text();
        return texts;
    }

    // What the window's drop handling hands on: the MIME data's URLs.
    void drop(const QList<QUrl> &urls, const QString &text = QString())
    {
        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        // A folder that is no disc tree is answered by the message box.
        bool answered = false;
        QTimer::singleShot(100, this, [&answered] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                answered = true;
                box->close();
            }
        });
        m_window->OpenDropped(data.urls());
        QCOMPARE(answered, urls.size() == 1 && QFileInfo(urls.first().toLocalFile()).isDir());
    }

    void openAll()
    {
        m_window->OpenMediaFiles(m_clips);
        QTRY_COMPARE(playedPath(), m_clips[0]);
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath("data")));
        m_script = m_home.filePath("script.txt");
        m_record = m_home.filePath("record.json");
        SetFakeEngineFiles(m_script, m_record);
        int seconds = 2;
        for (const char *name : {"first clip.mkv", "second \"quoted\".mkv", "third é.mkv"}) {
            const QString path = m_home.filePath(QString::fromUtf8(name));
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                                    QStringLiteral("testsrc=duration=%1:size=64x48:rate=5").arg(seconds++), path});
            QVERIFY(ffmpeg.waitForFinished(30000));
            QCOMPARE(ffmpeg.exitCode(), 0);
            m_clips << path;
        }
    }

    void init()
    {
        QVERIFY(WriteFakeEngineScript(m_script, {"on get_time_pos ANS_TIME_POSITION=1.0"}));
        QFile::remove(m_record);
        m_window = new DRUI;
        m_window->InitWindow();
    }

    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
        QFile::remove(m_home.filePath("data/Velmora BluRay Player/RecentConfig.txt"));
    }

    void openingListsProbedFilesAndPlaysTheFirst()
    {
        openAll();
        QCOMPARE(rowTexts(), QStringList({"    first clip.mkv", "    second \"quoted\".mkv", "    third é.mkv"}));
        QStringList durations;
        for (int row = 0; row < 3; ++row)
            durations << table()->item(row, 0)->data(Qt::UserRole).value<PLAY_LIST_INFO>().strDuration;
        QCOMPARE(durations, QStringList({"00:00:02", "00:00:03", "00:00:04"}));
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(table()->rowHeight(row), 20);
            QCOMPARE(table()->rowViewportPosition(row), 20 * row);
        }
        QVERIFY(!table()->item(0, 0)->icon().isNull());
        QVERIFY(table()->item(1, 0)->icon().isNull());
        QCOMPARE(m_window->findChild<QSlider *>("seekBar")->maximum(), 2);

        // Opening a listed path again adds nothing and plays it.
        m_window->OpenMediaFiles({m_clips[2]});
        QTRY_COMPARE(playedPath(), m_clips[2]);
        QCOMPARE(table()->rowCount(), 3);
        QVERIFY(!table()->item(2, 0)->icon().isNull());
        QVERIFY(table()->item(0, 0)->icon().isNull());
    }

    // Left for later at start-up, the play list is built by the first paint,
    // or sooner by the first files opened (say, from the command line).
    void playListLeftForLater()
    {
        m_window->InitWindow(/*playListLater=*/true);
        QVERIFY(!table());
        openAll();
        QVERIFY(table());
        QCOMPARE(rowTexts().size(), 3);
        QVERIFY(!table()->item(0, 0)->icon().isNull());
        QVERIFY(!table()->isVisibleTo(m_window));

        m_window->InitWindow(true);
        QVERIFY(!table());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(table());
        QVERIFY(!table()->isVisibleTo(m_window));
        QCOMPARE(table()->parentWidget(), m_window->VideoSurface()->parentWidget()->parentWidget());
    }

    void previousAndNextDoNotWrap()
    {
        openAll();
        m_window->PlayPre(); // first item: nothing
        QCOMPARE(m_window->PlayingPath(), m_clips[0]);
        m_window->PlayNext();
        QTRY_COMPARE(playedPath(), m_clips[1]);
        m_window->PlayNext();
        QTRY_COMPARE(playedPath(), m_clips[2]);
        m_window->PlayNext(); // last item: nothing
        QCOMPARE(m_window->PlayingPath(), m_clips[2]);
        m_window->VideoPlay(); // pause; a step resumes and moves on
        QVERIFY(!m_window->IsPlaying());
        m_window->PlayPre();
        QTRY_COMPARE(playedPath(), m_clips[1]);
        QVERIFY(m_window->IsPlaying());
    }

    void stepsNeedAnEngineAndAListedPath()
    {
        m_window->PlayNext(); // no engine yet
        QVERIFY(!m_window->EngineProcess());
        m_window->OpenMediaFiles({m_clips[0]}); // a single item
        QTRY_COMPARE(playedPath(), m_clips[0]);
        m_window->PlayNext();
        m_window->PlayPre();
        QCOMPARE(m_window->PlayingPath(), m_clips[0]);
        QVERIFY(!record().commands().contains("q")); // nothing was stopped
    }

    void chaptersStepWithinABluRayTitle_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("previous");
        QTest::addColumn<QByteArray>("next");
        QTest::newRow("inside the first chapter") << 200 << QByteArray() << QByteArray("seek 300 2");
        QTest::newRow("inside the third chapter") << 650 << QByteArray("seek 300 2") << QByteArray("seek 900 2");
        QTest::newRow("inside the last chapter") << 950 << QByteArray("seek 600 2") << QByteArray();
    }
    void chaptersStepWithinABluRayTitle()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, previous);
        QFETCH(QByteArray, next);
        const QString disc = m_home.path();
        m_window->SetCurrentMedia(disc, 1000, 2);
        m_window->SetCurrentPlaylist("00001.mpls", false);
        m_window->SetChapterMarks("00001.mpls", {0, 300000, 600000, 900000});
        for (int step = 0; step < 2; ++step) {
            const QByteArray &expected = step == 0 ? previous : next;
            QFile::remove(m_record);
            m_window->StopBtn();
            m_window->SetStartPosition(position);
            m_window->SetCurrentMedia(disc, 1000, 2);
            m_window->VideoPlay();
            QTRY_VERIFY(record().commands().contains("get_time_pos")); // the position is known
            QTest::qWait(50);
            if (step == 0)
                m_window->PlayPre();
            else
                m_window->PlayNext();
            m_window->StopBtn();
            QTRY_COMPARE(record().end, QStringLiteral("quit"));
            QList<QByteArray> seeks;
            for (const QByteArray &c : record().commands())
                if (c.startsWith("seek ") && c != "seek " + QByteArray::number(position) + " 2")
                    seeks << c;
            QCOMPARE(seeks, expected.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{expected});
        }
    }

    void doubleClickPlaysThatRow()
    {
        openAll();
        emit table()->cellDoubleClicked(1, 0);
        QTRY_COMPARE(playedPath(), m_clips[1]);
        QCOMPARE(table()->rowCount(), 3);
        m_window->PlayListItemDoubleClick(7, 0); // no such row: nothing
        QCOMPARE(m_window->PlayingPath(), m_clips[1]);
    }

    void doubleClickStopsOnce()
    {
        // The engine keeps running on "q" so that every "q" it is sent shows;
        // the row's file is gone, so no second engine replaces the record.
        QVERIFY(WriteFakeEngineScript(m_script, {"@0 !stay"}));
        const QString gone = m_home.filePath("gone.mkv");
        QVERIFY(QFile::copy(m_clips[1], gone));
        m_window->OpenMediaFiles({m_clips[0], gone});
        QTRY_COMPARE(playedPath(), m_clips[0]);
        QVERIFY(QFile::remove(gone));
        emit table()->cellDoubleClicked(1, 0);
        QCOMPARE(m_window->CurrentPage(), int(DRUI::StartPage));
        m_window->VolumeSliderSeek(30); // a marker: everything before it has arrived
        QTRY_VERIFY(record().commands().contains("pausing_keep volume 30 100"));
        QCOMPARE(record().commands().count("q"), 1);
        QCOMPARE(record().arguments.last(), m_clips[0]); // still the first engine
    }

    void drops_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("played");
        QTest::newRow("a file") << 1 << false << QString() << "0";
        QTest::newRow("several files: the first") << 3 << false << QString() << "0";
        QTest::newRow("a folder that is no disc: the message, nothing plays") << 0 << true << QString() << "";
        QTest::newRow("plain text is ignored") << 0 << false << QString("/etc/passwd") << "";
    }
    void drops()
    {
        QFETCH(int, files);
        QFETCH(bool, folder);
        QFETCH(QString, text);
        QFETCH(QString, played);
        QList<QUrl> urls;
        for (int i = 0; i < files; ++i)
            urls << QUrl::fromLocalFile(m_clips[i]);
        if (folder)
            urls << QUrl::fromLocalFile(m_home.path());
        drop(urls, text);
        if (played.isEmpty()) {
            QCOMPARE(table()->rowCount(), 0);
            QVERIFY(!m_window->EngineProcess());
        } else {
            QTRY_COMPARE(playedPath(), m_clips[played.toInt()]);
            QCOMPARE(table()->rowCount(), 1);
        }
    }

    void startedPathsAreRemembered()
    {
        openAll();
        m_window->PlayNext();
        QTRY_COMPARE(playedPath(), m_clips[1]);
        QCOMPARE(m_window->RecentPaths(), QStringList({m_clips[1], m_clips[0]}));
        QStringList entries;
        for (QAction *a : m_window->RecentFilesMenu()->actions())
            entries << a->data().toString();
        QCOMPARE(entries, QStringList({m_clips[1], m_clips[0], "Clear Menu"}));
        QFile file(m_home.filePath("data/Velmora BluRay Player/RecentConfig.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), m_clips[1] + "\n" + m_clips[0] + "\n");

        // A rebuilt window reads the list back; Clear empties list, menu and file.
        m_window->InitWindow();
        QCOMPARE(m_window->RecentPaths(), QStringList({m_clips[1], m_clips[0]}));
        m_window->ClearRecentFiles();
        QVERIFY(m_window->RecentPaths().isEmpty());
        QVERIFY(m_window->RecentFilesMenu()->actions().isEmpty());
        QVERIFY(!file.exists());
    }
};

QTEST_MAIN(DruiPlayListTest)
#include "druiplaylisttest.moc"
