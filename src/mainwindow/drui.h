#pragma once
// The main window. Its slots keep the names the rest of the program knows
// them by, and stay thin: the work is done by the core libraries.

#include "engine/streamcounter.h"
#include "media/mplsreader.h"
#include "playlist/navigation.h"
#include "playlist/playlistinfo.h"
#include "playlist/playlistmodel.h"
#include "playlist/recentfiles.h"
#include "ui/menutable.h"

#include <QFileDialog>
#include <QIcon>
#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace media {
class DurationProbe;
class EngineTitleQuery;
struct ProbeResult;
} // namespace media

namespace engine {
class EngineProcess;
struct EngineLine;
} // namespace engine

class EngineSnapshotFolder;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QSlider;
class QStackedLayout;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class QWidget;

class DRUI : public QMainWindow
{
    Q_OBJECT

public:
    enum Page { StartPage = 0, DiscMenuPage = 1, VideoPage = 2 };

    explicit DRUI(QWidget *parent = nullptr);
    ~DRUI() override;

    // Builds (or rebuilds, after a change of language) the widget tree and
    // prepares the application-data folder. With playListLater the hidden
    // play list is only built once the first frame is painted (or when
    // something needs it sooner), so the window shows up earlier.
    void InitWindow(bool playListLater = false);

    // What the engine, the tests and the later parts of the window read.
    QString ApplicationDataPath() const { return m_strAppDataPath; }
    QWidget *VideoSurface() const;
    int CurrentPage() const;
    bool IsFullScreenMode() const { return m_bFullScreen; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsStopped() const { return m_bStopped; }
    QString PlayingPath() const { return m_strPlayingPath; }
    qint64 ElapsedMs() const { return m_nElapsedMs; }
    engine::EngineProcess *EngineProcess() const { return m_pMPlayerProcess; }

    // The item the play button starts: set by the open operations.
    void SetCurrentMedia(const QString &path, qint64 lengthSeconds, int sourceKind);
    // Where playback starts, in seconds (0: the beginning).
    void SetStartPosition(int seconds) { m_nStartPos = seconds; }
    // The Blu-ray playlist being played and whether its own title number is
    // asked for; the disc menus set these.
    void SetCurrentPlaylist(const QString &playlistName, bool explicitTitle)
    {
        m_strCurrentPlaylist = playlistName;
        m_bExplicitTitle = explicitTitle;
    }
    // Remembers the streams chosen for a playlist (indexes; -1 for none).
    void RememberStreams(const QString &playlistName, int audioIndex, int subtitleIndex)
    {
        m_rememberedAudio[playlistName] = audioIndex + 1;
        m_rememberedSubtitle[playlistName] = subtitleIndex + 1;
    }
    // Lists the new files and plays the first at once; their running times
    // fill in as the probes end (the first one's also sets the length).
    void OpenMediaFiles(const QStringList &paths);
    // The probes of the last open; null before the first.
    const media::DurationProbe *DurationProbe() const { return m_pDurationProbe; }
    void OpenDiscFolder(const QString &folder);
    void OpenDvdFolder(const QString &path);
    // Reads the playlists of a Blu-ray tree, fills the title tables and the
    // disc menus, and shows the disc page (nothing plays yet).
    void AnalyseBluray(const QString &discFolder);
    // The disc page's menus, for tests and the menu strip.
    QMenu *DiscMenu() const { return m_pDiscMenu; }
    QMenu *DiscChapterMenu() const { return m_pDiscChapterMenu; }
    QMenu *DiscAudioMenu() const { return m_pDiscAudioMenu; }
    QMenu *DiscSubtitleMenu() const { return m_pDiscSubtitleMenu; }
    QMenu *DiscTitlesMenu() const { return m_pDiscTitlesMenu; }
    QString DiscName() const;
    QString CurrentPlaylist() const { return m_strCurrentPlaylist; }
    bool IsExplicitTitle() const { return m_bExplicitTitle; }
    int StartPosition() const { return m_nStartPos; }
    int SourceKind() const { return m_nSourceKind; }
    qint64 CurrentLength() const { return m_nLength; }
    QString CurrentPath() const { return m_strCurrentPath; }
    int TitleNumber(const QString &playlistName) const { return m_titleNumbers.value(playlistName, -1); }
    int RememberedAudio(const QString &playlistName) const { return m_rememberedAudio.value(playlistName, -1); }
    int RememberedSubtitle(const QString &playlistName) const { return m_rememberedSubtitle.value(playlistName, -1); }
    // What a drop of these URLs opens: a folder as a disc, else the first file.
    void OpenDropped(const QList<QUrl> &urls);
    int AddPlayListItems(const QList<PLAY_LIST_INFO> &items);
    const playlist::PlayListModel &PlayList() const { return m_playList; }
    const QStringList &RecentPaths() const { return m_recentFiles.Paths(); }
    QMenu *RecentFilesMenu() const { return m_pRecentMenu; }
    void ClearRecentFiles();
    // Chapter marks (milliseconds) of a Blu-ray playlist; the disc reader fills them.
    void SetChapterMarks(const QString &playlistName, const QList<qint32> &marksMs)
    {
        m_chapterMarks[playlistName] = marksMs;
    }
    // Extra options for the open dialogs (tests ask for Qt's own dialog).
    void SetFileDialogOptions(QFileDialog::Options options) { m_fileDialogOptions = options; }
    // "JPEG", "PNG", "BMP" (anything else is written as JPEG).
    void SetSnapshotFormat(const QString &format) { m_strSnapshotFormat = format; }
    QString SnapshotFormat() const { return m_strSnapshotFormat; }
    int SnapshotFormatIndex() const { return m_nSnapshotFormatIndex; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

signals:
    // Once, just after the first frame: work that is not needed to show the
    // window waits for this.
    void FirstFramePainted();

public slots:
    void BDFileMenu(QAction *action);
    void BDControlsMenu(QAction *action);
    void BDVideoMenu(QAction *action);
    void BDAudioMenu(QAction *action);
    void BDToolMenu(QAction *action);
    void BDHelpMenu(QAction *action);
    void PlayPre();
    void PlayNext();
    void Navigation();
    void Snapshot();
    void DoRefreshGui();
    void btnMinSlot();
    void btnCloseSlot();
    void btnOpenUrl(const QString &url);
    void btnHelpSlot();
    void btnSupportSlot();
    void btnAboutSlot();
    void btnMenButtonSlot();
    void btnOpenFile();
    void btnLoadBDPath();
    void btnOpenSnapshotFolder();
    void VideoPlay();
    void StopBtn();
    void FullScreenBtn();
    void VolumeBtn();
    void MPlayerDataRecieve(const engine::EngineLine &line);
    void SliderSeek(int value);
    void SliderPress();
    void SliderRelease();
    // True when the press was taken as a seek and must not reach the slider.
    bool SliderMouseLButtonPress(QObject *slider, QEvent *event);
    void VolumeSliderSeek(int value);
    void PlayListItemDoubleClick(int row, int column);
    void BDMenuOperate(QAction *action);
    void PlayBlurayTitle();

private:
    void BuildUi();
    void BuildDiscMenus(const QList<PLAY_LIST_INFO> &titles);
    QMenu *CreateDiscMenu();
    void ShowInformationMessage(const char *textKey);
    // The engine's own number for the playlist, when its title list is known.
    std::optional<int> EngineTitleNumberOf(const QString &playlistName);
    QWidget *BuildStartPage();
    QWidget *BuildDiscMenuPage();
    QWidget *BuildVideoPage();
    QWidget *BuildControlBar();
    QPushButton *CreateMenuButton(int menuNumber, int x, QWidget *strip);
    QPushButton *CreateStartPageButton(const char *textKey, const char *icon);
    QPushButton *CreateTransportButton(const char *icon);
    QTableWidget *CreatePlayListTable();
    // Builds the play list if InitWindow left it for later; every use of
    // m_pPlayListTable goes through it first.
    void EnsurePlayListTable();
    void PrepareApplicationDataFolder();
    void SetControlsVisible(bool visible);
    void LeaveFullScreen();
    // Stops the clock and tells a running engine to quit; false without one.
    bool QuitEngine();
    static QString TimeText(qint64 seconds);
    void Pause();
    void Resume();
    void EndOfMedia();
    void OnVideoStarted();
    void TakeOverSnapshot(const QString &engineFile);
    void SetPlayPauseAction(const char *textKey, const QString &data);
    void SetVolumeIcon(bool muted);
    void ShowPauseIcon(bool pause);
    void ReleaseEngine();
    void MarkCurrentPlayListRow(const QString &path);
    void Step(playlist::StepDirection direction);
    void RunNavigation(const playlist::NavAction &action);
    void LoadRecentFiles();
    void AddRecentFile(const QString &path);
    void RebuildRecentMenu(bool withClearEntry);
    void DurationProbed(int index, const media::ProbeResult &result);
    void CancelProbes();
    // The six menus of the menu strip, built from their tables.
    void BuildMenus();
    QMenu *BuildMenuFromTable(menus::MenuId id, QPushButton *button);
    QMenu *SubMenuFor(menus::SubMenu subMenu) const;
    void BuildFileMenu(QPushButton *button);
    void BuildControlsMenu(QPushButton *button);
    void BuildVideoMenu(QPushButton *button);
    void BuildAudioMenu(QPushButton *button);
    void BuildToolsMenu(QPushButton *button);
    void BuildHelpMenu(QPushButton *button);
    void EnableVideoPageEntries();
    void ChangeLanguage(const QString &languageKey);
    void RunPreferences();
    void VolumeSliderAction(int action);

    // Layout and pages.
    QVBoxLayout *m_pTopLayout = nullptr;
    QStackedLayout *m_pOuterStack = nullptr;
    QStackedLayout *m_pPageStack = nullptr;
    QWidget *m_pContentRoot = nullptr;
    QLabel *m_pMenuStrip = nullptr;
    QTableWidget *m_pPlayListTable = nullptr;
    bool m_bPlayListLater = false;
    QLabel *m_pStartTitle = nullptr;
    QLabel *m_pDiscBackground = nullptr;
    QLabel *m_pDiscTitle = nullptr;
    QMenu *m_pDiscMenu = nullptr;
    // The disc page's five entries and the four menus hung under them,
    // made anew for every disc.
    QAction *m_pPlayMovieAction = nullptr;
    QAction *m_pChapterAction = nullptr;
    QAction *m_pAudioAction = nullptr;
    QAction *m_pSubtitleAction = nullptr;
    QAction *m_pOtherTitlesAction = nullptr;
    QMenu *m_pDiscChapterMenu = nullptr;
    QMenu *m_pDiscAudioMenu = nullptr;
    QMenu *m_pDiscSubtitleMenu = nullptr;
    QMenu *m_pDiscTitlesMenu = nullptr;
    QAction *m_pSelectedSubtitle = nullptr;
    QAction *m_pSelectedAudio = nullptr;
    QLabel *m_pVideoSurface = nullptr;
    QLabel *m_pControlBar = nullptr;

    // Control bar.
    QLabel *m_pElapsedLabel = nullptr;
    QLabel *m_pTotalLabel = nullptr;
    QSlider *m_pSeekBar = nullptr;
    QPushButton *m_pPlayBtn = nullptr;
    QPushButton *m_pStopBtn = nullptr;
    QPushButton *m_pPreBtn = nullptr;
    QPushButton *m_pNextBtn = nullptr;
    QPushButton *m_pVolumeBtn = nullptr;
    QSlider *m_pVolumeSlider = nullptr;
    QPushButton *m_pFullScreenBtn = nullptr;
    QLabel *m_pNowPlaying = nullptr;

    // Submenus the engine's output fills; the menu strip attaches them.
    QMenu *m_pAudioTrackMenu = nullptr;
    QMenu *m_pSubtitleTrackMenu = nullptr;
    QMenu *m_pChannelMenu = nullptr;
    QMenu *m_pTitleMenu = nullptr;
    QMenu *m_pChapterMenu = nullptr;
    QAction *m_pPlayPauseAction = nullptr;
    QMenu *m_pRecentMenu = nullptr;
    QPushButton *m_pMenuButtons[6] = {};
    QMenu *m_pMenus[6] = {}; // File, Controls, Video, Audio, Tools, Help
    QMenu *m_pVideoTrackMenu = nullptr;
    QMenu *m_pLanguageMenu = nullptr;
    QAction *m_pRecentFilesAction = nullptr;
    QAction *m_pSnapshotAction = nullptr;
    // Made once: the button switches between them on every start and pause.
    QIcon m_playIcon;
    QIcon m_pauseIcon;

    // Playback state.
    engine::EngineProcess *m_pMPlayerProcess = nullptr;
    QTimer *m_pRefreshTimer = nullptr;
    QString m_strAppDataPath;
    QString m_strSnapshotPrefix;  // the "-vf screenshot=" folder of the running engine
    QString m_strCurrentPath;
    QString m_strPlayingPath;
    QString m_strCurrentPlaylist; // Blu-ray playlist name, key of the tables below
    // The engine of a Blu-ray title runs in the disc's STREAM folder; set
    // only on the engine, so the window's own working folder (Log.txt) stays.
    QString m_strEngineFolder;
    QString m_strSnapshotFormat = QStringLiteral("JPG");
    int m_nSnapshotFormatIndex = 0;
    std::unique_ptr<EngineSnapshotFolder> m_pEngineSnapshotFolder;
    int m_nSourceKind = 2;
    bool m_bExplicitTitle = false;
    bool m_bFullScreen = false;
    bool m_bPlaying = false;
    bool m_bStopped = false;
    bool m_bMute = false;
    qint64 m_nLength = 0;         // seconds, the seek bar's maximum
    int m_nStartPos = 0;          // seconds
    int m_nPendingAudio = -1;
    int m_nPendingSubtitle = -1;
    qint64 m_nElapsedMs = 0;      // the window's own playback clock
    QString m_strPositionText;
    int m_nAnswerCount = 0;
    engine::StreamCounter m_streams; // audio and subtitle streams of the current item
    int m_nEngineLength = 0;
    int m_nSeekTarget = 0;
    bool m_bSeekBarMoved = false; // since the last press on the seek bar
    int m_nSnapshotsRequested = 0;
    bool m_bToldIgnoredSnapshot = false; // said once per playback in the log

    media::DurationProbe *m_pDurationProbe = nullptr;
    int m_nProbeFirstRow = -1;    // the play-list row of the probed list's first path; -1: not listed

    playlist::PlayListModel m_playList;
    playlist::RecentFiles m_recentFiles;
    QFileDialog::Options m_fileDialogOptions;

    // Per-playlist tables of the current disc, keyed by playlist name.
    QMap<QString, int> m_titleNumbers;
    QMap<QString, int> m_rememberedAudio;    // stream index + 1
    QMap<QString, int> m_rememberedSubtitle; // stream index + 1
    QMap<QString, QList<qint32>> m_chapterMarks;
    QMap<QString, QList<media::PlayItem>> m_playItems;
    QMap<QString, QList<media::StreamInfo>> m_subtitleStreams;
    QMap<QString, QList<media::StreamInfo>> m_audioStreams;
    QMap<QString, QString> m_discFolders;
    QMap<QString, QStringList> m_playlistCopies;
    // libbluray's title list of the disc last analysed, asked in a child
    // program while the user looks at the disc page.
    media::EngineTitleQuery *m_pEngineTitles = nullptr;
};
