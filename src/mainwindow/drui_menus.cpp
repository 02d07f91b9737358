// The six menus of the menu strip and what their entries do. The menus are
// built from the tables in ui/menutable; every handler recognises an entry
// by the submenu it was created in or by its command word, never by its
// shown text, so the menus work in every language.

#include "mainwindow/drui.h"

#include "engine/enginecommands.h"
#include "engine/engineprocess.h"
#include "playlist/playlistinfo.h"
#include "ui/processui.h"
#include "ui/textcatalogue.h"
#include "ui/uihelpers.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

namespace {

using ui::text;

// Style sheet for the title and chapter submenus: a white background with black text, and the
// highlighted entry drawn with a translucent dark tint. BuildControlsMenu applies it together with
// the frameless and translucent-background flags.
const char kLightSubMenu[] =
    "QMenu{background:rgba(255, 255, 255, 255);color: black;}"
    "QMenu::item:selected {background-color: rgba(0, 0, 0,30);}";

// BuildMenuFromTable looks up entry int(id) - 1, so the order of these names must follow the
// MenuId values, starting from 1. The same index picks the slot in m_pMenus and the button in
// BuildMenus.
const char *const kMenuNames[] = {"fileMenu", "controlsMenu", "videoMenu", "audioMenu", "toolsMenu", "helpMenu"};

// Checks `chosen` alone among the entries of `menu`.
void checkOnly(QMenu *menu, QAction *chosen)
{
    // This unchecks every entry, the chosen one included. Entries that were checkable before stay
    // checkable; only their check mark goes.
    for (QAction *entry : menu->actions())
        entry->setChecked(false);
    // Entries made by fillStreamMenu or addAction are not checkable, and setChecked does nothing
    // on such an entry. So the chosen entry is made checkable first.
    chosen->setCheckable(true);
    chosen->setChecked(true);
}

// An entry of `menu`: created in it, or (for copies made elsewhere) shown in it.
bool belongsTo(const QAction *action, const QMenu *menu)
{
    // The parent test finds entries created in the menu. The actions() test finds entries that
    // were only added to it. A null menu matches nothing. The const_cast is there only because
    // QList<QAction *>::contains takes a non-const pointer.
    return menu && (action->parent() == menu || menu->actions().contains(const_cast<QAction *>(action)));
}

} // namespace

// ---- building --------------------------------------------------------------

void DRUI::BuildMenus()
{
    // Each button gets the menu named at the same position in kMenuNames: button 0 is File, button
    // 5 is Help.
    BuildFileMenu(m_pMenuButtons[0]);
    BuildControlsMenu(m_pMenuButtons[1]);
    BuildVideoMenu(m_pMenuButtons[2]);
    BuildAudioMenu(m_pMenuButtons[3]);
    BuildToolsMenu(m_pMenuButtons[4]);
    BuildHelpMenu(m_pMenuButtons[5]);
    connect(m_pVolumeSlider, &QSlider::actionTriggered, this, &DRUI::VolumeSliderAction);
}

// Maps a table entry's submenu tag to the window's current QMenu. None gives nullptr, and that
// entry then gets no submenu. The pointer is read at build time, so BuildVideoMenu and
// BuildHelpMenu recreate their submenus before the table menu is built.
QMenu *DRUI::SubMenuFor(menus::SubMenu subMenu) const
{
    using S = menus::SubMenu;
    switch (subMenu) {
    case S::RecentFiles: return m_pRecentMenu;
    case S::Title: return m_pTitleMenu;
    case S::Chapter: return m_pChapterMenu;
    case S::VideoTrack: return m_pVideoTrackMenu;
    case S::SubtitleTrack: return m_pSubtitleTrackMenu;
    case S::AudioTrack: return m_pAudioTrackMenu;
    case S::Channel: return m_pChannelMenu;
    case S::Language: return m_pLanguageMenu;
    case S::None: break;
    }
    return nullptr;
}

// Menus belong to the window, as their submenus do: the content root's
// style sheet would otherwise reach them and hide the highlighted entry.
QMenu *DRUI::BuildMenuFromTable(menus::MenuId id, QPushButton *button)
{
    // On a rebuild the previous menu in this slot is deleted first; deleting a null pointer does
    // nothing. The new menu is parented to the window.
    const int index = int(id) - 1;
    delete m_pMenus[index];
    auto *menu = new QMenu(this);
    menu->setObjectName(QLatin1String(kMenuNames[index]));
    // The caption is the translated text key plus "..." when marked. The command word goes into
    // the entry's data, and every handler compares that data, never the caption.
    for (const menus::MenuEntry &entry : menus::Entries(id)) {
        QString caption = text(entry.textKey);
        if (entry.ellipsis)
            caption += QStringLiteral("...");
        QAction *action = menu->addAction(caption);
        action->setData(QString::fromLatin1(entry.command));
        // Entries that are disabled here stay so until EnableVideoPageEntries re-evaluates them.
        action->setEnabled(entry.enabledAtBuild);
        // An attached submenu's triggered entries also reach this menu's triggered signal. That is
        // why the handlers test an entry's parent before they look at its command word.
        if (QMenu *sub = SubMenuFor(entry.subMenu))
            action->setMenu(sub);
        if (entry.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
            // The window carries the shortcut as well, so the key works
            // whatever has the focus, full screen (strip hidden) included.
            addAction(action);
        }
    }
    // The button now pops this menu up when pressed; m_pMenus keeps it for EnableVideoPageEntries
    // and the next rebuild.
    button->setMenu(menu);
    m_pMenus[index] = menu;
    return menu;
}

void DRUI::BuildFileMenu(QPushButton *button)
{
    QMenu *menu = BuildMenuFromTable(menus::MenuId::File, button);
    // Depends on the File table's order: its third entry is kept as the recent-files entry.
    // Reordering the table means changing this index.
    m_pRecentFilesAction = menu->actions().at(2);
    connect(menu, &QMenu::triggered, this, &DRUI::BDFileMenu);
}

void DRUI::BuildControlsMenu(QPushButton *button)
{
    // Styles the title and chapter submenus before the Controls table attaches them.
    for (QMenu *sub : {m_pTitleMenu, m_pChapterMenu}) {
        sub->setWindowFlags(sub->windowFlags() | Qt::FramelessWindowHint);
        sub->setAttribute(Qt::WA_TranslucentBackground);
        sub->setStyleSheet(QLatin1String(kLightSubMenu));
    }
    m_pTitleMenu->setObjectName(QStringLiteral("titleMenu"));
    m_pChapterMenu->setObjectName(QStringLiteral("chapterMenu"));
    QMenu *menu = BuildMenuFromTable(menus::MenuId::Controls, button);
    // The first Controls entry is the play/pause entry. SetPlayPauseAction rewrites both its text
    // and its data ("Play" or "Pause"), so the same entry dispatches to different branches of
    // BDControlsMenu.
    m_pPlayPauseAction = menu->actions().at(0);
    connect(menu, &QMenu::triggered, this, &DRUI::BDControlsMenu);
}

void DRUI::BuildVideoMenu(QPushButton *button)
{
    // The video-track submenu is recreated on every build with two entries: "Disable" (data 0),
    // and track 1 (data 1), which is checked. BDVideoMenu hides the video surface when the chosen
    // entry's data is 0.
    delete m_pVideoTrackMenu;
    m_pVideoTrackMenu = new QMenu(this);
    m_pVideoTrackMenu->setObjectName(QStringLiteral("videoTrackMenu"));
    m_pVideoTrackMenu->addAction(QStringLiteral("Disable"))->setData(0);
    QAction *track = m_pVideoTrackMenu->addAction(text("MainWnd/Video") + QStringLiteral(" 1"));
    track->setData(1);
    track->setCheckable(true);
    track->setChecked(true);
    QMenu *menu = BuildMenuFromTable(menus::MenuId::Video, button);
    connect(menu, &QMenu::triggered, this, &DRUI::BDVideoMenu);
}

void DRUI::BuildAudioMenu(QPushButton *button)
{
    // The data of each channel entry is the command word BDAudioMenu compares. Stereo is checked,
    // matching VideoPlay, which resets the check to entry 0 on every start.
    m_pChannelMenu->clear();
    const struct { const char *key; const char *data; } channels[] = {
        {"MainWnd/Stereo", "Stereo"}, {"MainWnd/Left", "Left"}, {"MainWnd/Right", "Right"}};
    for (const auto &channel : channels)
        m_pChannelMenu->addAction(text(channel.key))->setData(QString::fromLatin1(channel.data));
    m_pChannelMenu->actions().at(0)->setCheckable(true);
    m_pChannelMenu->actions().at(0)->setChecked(true);
    QMenu *menu = BuildMenuFromTable(menus::MenuId::Audio, button);
    connect(menu, &QMenu::triggered, this, &DRUI::BDAudioMenu);
}

void DRUI::BuildToolsMenu(QPushButton *button)
{
    QMenu *menu = BuildMenuFromTable(menus::MenuId::Tools, button);
    // Depends on the Tools table's order: its third entry is kept as the snapshot entry.
    m_pSnapshotAction = menu->actions().at(2);
    connect(menu, &QMenu::triggered, this, &DRUI::BDToolMenu);
}

void DRUI::BuildHelpMenu(QPushButton *button)
{
    // The language menu is recreated on every build. The current language gets a dot icon and
    // becomes the menu's default action.
    delete m_pLanguageMenu;
    m_pLanguageMenu = new QMenu(this);
    m_pLanguageMenu->setObjectName(QStringLiteral("languageMenu"));
    const CTextCatalogue &catalogue = CTextCatalogue::Instance();
    const QIcon dot(QStringLiteral(":/image/dot.png"));
    for (const menus::LanguageItem &item :
         menus::LanguageItems(catalogue.GetLanguageList(), catalogue.GetCurrentLanguage())) {
        QAction *action = m_pLanguageMenu->addAction(item.current ? dot : QIcon(), item.text);
        action->setData(item.key);
        if (item.current)
            m_pLanguageMenu->setDefaultAction(action);
    }
    QMenu *menu = BuildMenuFromTable(menus::MenuId::Help, button);
    connect(menu, &QMenu::triggered, this, &DRUI::BDHelpMenu);
}

// Entries that need something playing come alive once the video page has
// been shown, and stay so until the window is rebuilt.
void DRUI::EnableVideoPageEntries()
{
    using menus::MenuId;
    // Only these four menus are re-evaluated; File and Help entries keep their build-time state. A
    // menu not built yet is skipped. Each entry's state comes from its command word and the
    // current source kind.
    for (MenuId id : {MenuId::Controls, MenuId::Video, MenuId::Audio, MenuId::Tools}) {
        QMenu *menu = m_pMenus[int(id) - 1];
        if (!menu)
            continue;
        for (QAction *action : menu->actions())
            action->setEnabled(menus::EnabledWhilePlaying(id, action->data().toString(), m_nSourceKind));
    }
}

// ---- handlers --------------------------------------------------------------

void DRUI::BDFileMenu(QAction *action)
{
    if (!action)
        return;
    const QString c = action->data().toString();
    // This test must come before the parent test, because RebuildRecentMenu puts the clear entry
    // into m_pRecentMenu as well.
    if (c == QLatin1String("Clear Menu")) {
        ClearRecentFiles();
    } else if (action->parent() == m_pRecentMenu) {
        StopBtn();
        if (QFileInfo(c).isDir())
            OpenDiscFolder(c);
        else
            OpenMediaFiles({c});
    } else if (c == QLatin1String("Open File")) {
        btnOpenFile();
    } else if (c == QLatin1String("Open Disc")) {
        btnLoadBDPath();
    } else if (c == QLatin1String("Eject")) {
        StopBtn();
    } else if (c == QLatin1String("Close")) {
        btnCloseSlot();
    }
}

void DRUI::BDControlsMenu(QAction *action)
{
    if (!action)
        return;
    // Reset for every entry; only a choice from the disc titles menu sets it again, just before
    // PlayBlurayTitle.
    m_bExplicitTitle = false;
    // A chapter entry's data is turned into seconds and seeked to. The elapsed counter is advanced
    // by the window itself, 507 ms per refresh tick, so it is set to the target here as well.
    if (m_pDiscChapterMenu && action->parent() == m_pDiscChapterMenu) {
        if (m_pMPlayerProcess) {
            Resume();
            const int seconds = menus::ChapterSeconds(action->data().toLongLong());
            m_pMPlayerProcess->write(engine::cmd::Seek(seconds));
            m_nElapsedMs = qint64(seconds) * 1000;
        }
        return;
    }
    // A title entry carries a PLAY_LIST_INFO; its strPath becomes the current playlist before the
    // engine is told to quit.
    if (m_pDiscTitlesMenu && action->parent() == m_pDiscTitlesMenu) {
        m_nSourceKind = 2;
        m_strCurrentPlaylist = action->data().value<PLAY_LIST_INFO>().strPath;
        if (QuitEngine())
            m_bStopped = true;
        // Another title of the disc that plays has the same path: without
        // this, starting it would only pause the one that plays.
        m_strPlayingPath.clear();
        m_bExplicitTitle = true;
        PlayBlurayTitle();
        return;
    }

    const QString c = action->data().toString();
    // This is reached through the play/pause entry whose data is "Play". With no current path, the
    // open dialog runs. For source kind 0, OpenMediaFiles with the playing path ends in VideoPlay,
    // which toggles pause. For kind 1 with the engine on the same path, pause is toggled directly;
    // otherwise the folder is reopened.
    if (c == QLatin1String("Play")) {
        if (m_nSourceKind == 2)
            PlayBlurayTitle();
        else if (m_strCurrentPath.isEmpty())
            btnOpenFile();
        else if (m_nSourceKind != 1)
            OpenMediaFiles({m_strCurrentPath});
        else if (m_pMPlayerProcess && m_strCurrentPath == m_strPlayingPath)
            VideoPlay(); // toggles pause
        else
            OpenDvdFolder(m_strCurrentPath);
    } else if (c == QLatin1String("Pause")) {
        Pause();
    } else if (c == QLatin1String("Resume")) {
        Resume();
    } else if (c == QLatin1String("Stop")) {
        StopBtn();
    } else if (c == QLatin1String("Pre")) {
        PlayPre();
    } else if (c == QLatin1String("Next")) {
        PlayNext();
    } else if (c == QLatin1String("Forward") || c == QLatin1String("Backward")) {
        Resume();
        if (!m_pMPlayerProcess)
            return;
        // The seek bar value is in seconds: VideoPlay sets its range to 0..length.
        const int value = m_pSeekBar->value();
        // Restarts the count of position answers, so the bar, which follows only every fifth
        // answer, does not jump back before the seek takes effect.
        m_nAnswerCount = 0;
        m_nSeekTarget = c == QLatin1String("Forward") ? menus::ForwardTarget(value, m_nLength)
                                                      : menus::BackwardTarget(value);
        // The seek then runs through SliderRelease, with m_nSeekTarget as the target.
        m_bSeekBarMoved = true;
        SliderRelease();
    } else if (c == QLatin1String("VolumeUp")) {
        // Volume up is capped at the slider's maximum.
        VolumeSliderSeek(qMin(m_pVolumeSlider->maximum(), m_pVolumeSlider->value() + 5));
    } else if (c == QLatin1String("VolumeDown")) {
        VolumeSliderSeek(m_pVolumeSlider->value() - 5);
    } else if (c == QLatin1String("Navigation")) {
        Navigation();
    } else if (c == QLatin1String("FullScreen")) {
        FullScreenBtn();
    }
}

void DRUI::BDVideoMenu(QAction *action)
{
    if (!action)
        return;
    // Subtitle entries carry 0 for "Disable" and 1..count for tracks. The engine gets n - 1:
    // "Subtitle 2" sends stream 1, and "Disable" sends -1. Without an engine nothing is sent and
    // the check mark does not move.
    if (belongsTo(action, m_pSubtitleTrackMenu)) {
        const int n = action->data().toInt();
        if (m_pMPlayerProcess) {
            m_pMPlayerProcess->write(engine::cmd::PausingKeepSubDemux(n - 1));
            checkOnly(m_pSubtitleTrackMenu, action);
        }
        return;
    }
    // Data 0 ("Disable") hides the video surface; any track entry shows it again. No engine
    // command is sent.
    if (belongsTo(action, m_pVideoTrackMenu)) {
        m_pVideoSurface->setVisible(action->data().toInt() != 0);
        checkOnly(m_pVideoTrackMenu, action);
        return;
    }
    const QString c = action->data().toString();
    // Fixed window sizes. DoubleSize is derived from the primary screen's available area; without
    // a primary screen nothing changes.
    if (c == QLatin1String("HalfSize")) {
        resize(500, 340);
    } else if (c == QLatin1String("NormalSize")) {
        resize(1000, 680);
    } else if (c == QLatin1String("DoubleSize")) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            resize(menus::DoubleSize(screen->availableGeometry().size()));
    } else if (c == QLatin1String("Fit2Screen")) {
        setWindowState(Qt::WindowMaximized);
    }
}

void DRUI::BDAudioMenu(QAction *action)
{
    if (!action)
        return;
    // "Disable" (data 0) is sent as -2, and a track n as n - 1, so "Audio 1" selects stream 0.
    if (belongsTo(action, m_pAudioTrackMenu)) {
        const int n = action->data().toInt();
        if (m_pMPlayerProcess) {
            m_pMPlayerProcess->write(engine::cmd::PausingKeepSwitchAudio(n == 0 ? -2 : n - 1));
            checkOnly(m_pAudioTrackMenu, action);
        }
        return;
    }
    // An unknown channel word leaves the command empty, so nothing is sent and the check mark
    // stays.
    if (belongsTo(action, m_pChannelMenu)) {
        const QString c = action->data().toString();
        QByteArray command;
        if (c == QLatin1String("Stereo"))
            command = engine::cmd::BalanceStereo();
        else if (c == QLatin1String("Left"))
            command = engine::cmd::BalanceLeft();
        else if (c == QLatin1String("Right"))
            command = engine::cmd::BalanceRight();
        if (m_pMPlayerProcess && !command.isEmpty()) {
            m_pMPlayerProcess->write(command);
            checkOnly(m_pChannelMenu, action);
        }
    }
}

void DRUI::BDToolMenu(QAction *action)
{
    if (!action)
        return;
    const QString c = action->data().toString();
    // The table is created on first use; each choice flips its visibility.
    if (c == QLatin1String("PlayList")) {
        EnsurePlayListTable();
        m_pPlayListTable->setVisible(m_pPlayListTable->isHidden());
    }
    else if (c == QLatin1String("Preferences"))
        RunPreferences();
    else if (c == QLatin1String("Snapshot"))
        Snapshot();
}

void DRUI::BDHelpMenu(QAction *action)
{
    if (!action)
        return;
    if (belongsTo(action, m_pLanguageMenu)) {
        ChangeLanguage(action->data().toString());
        return;
    }
    const QString c = action->data().toString();
    if (c == QLatin1String("Help"))
        btnHelpSlot();
    else if (c == QLatin1String("Support"))
        btnSupportSlot();
}

// The dialog runs modally. Only when Result() returns 0 are the chosen format index and name kept;
// TakeOverSnapshot uses that name when it files a picture.
void DRUI::RunPreferences()
{
    CProcessUI dialog;
    dialog.SetFormatIndex(m_nSnapshotFormatIndex);
    dialog.SetFileDialogOptions(m_fileDialogOptions);
    dialog.BuildContents(m_strAppDataPath);
    dialog.exec();
    if (dialog.Result() == 0) {
        m_nSnapshotFormatIndex = dialog.FormatIndex();
        m_strSnapshotFormat = dialog.FormatName();
    }
}

void DRUI::ChangeLanguage(const QString &languageKey)
{
    CTextCatalogue::Instance().SetLanguage(languageKey);
    // Playback is stopped before the window is rebuilt with the new language's texts.
    StopBtn();
    // The rebuild deletes the menus whose signal is being delivered right
    // now; it runs as soon as that delivery is over.
    QTimer::singleShot(0, this, [this] { InitWindow(); });
}

// ---- pages of the maker ----------------------------------------------------

void DRUI::btnOpenUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

void DRUI::btnHelpSlot()
{
    btnOpenUrl(menus::MakerPages().guide);
}

void DRUI::btnSupportSlot()
{
    btnOpenUrl(menus::MakerPages().support);
}

void DRUI::btnAboutSlot()
{
    btnOpenUrl(menus::MakerPages().about);
}

void DRUI::btnMenButtonSlot()
{
}

// ---- pointer ---------------------------------------------------------------

// The wheel, the arrow keys and clicks beside the handle move the volume
// slider without a sliderMoved signal; the engine must hear of them too. A
// drag is already sent through sliderMoved.
void DRUI::VolumeSliderAction(int action)
{
    // actionTriggered is emitted after sliderPosition has moved but before value does, so the new
    // position is read from sliderPosition.
    if (action == QAbstractSlider::SliderNoAction || m_pVolumeSlider->isSliderDown())
        return;
    VolumeSliderSeek(m_pVolumeSlider->sliderPosition());
}
