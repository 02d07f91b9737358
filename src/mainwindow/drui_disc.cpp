// Disc trees in the window: telling what a folder is, the disc page and its
// menus, and starting a DVD or a Blu-ray title. Reading the disc is the media
// library's work; this file only shows and plays what it found.

#include "mainwindow/drui.h"

#include "engine/enginearguments.h"
#include "media/discfolder.h"
#include "media/enginetitlequery.h"
#include "media/enginetitles.h"
#include "media/titleanalysis.h"
#include "mainwindow/styles.h"
#include "ui/messagebox.h"
#include "ui/textcatalogue.h"
#include "ui/uihelpers.h"
#include "util/formatting.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStackedLayout>
#include <QTimer>

namespace {

// libbluray reads a normal disc's title list in well under a second; a
// hostile tree can keep it forever.
constexpr int kEngineTitlesTimeoutMs = 10000;

// Chops every trailing slash but keeps a lone "/": "/media/disc//" becomes "/media/disc", while
// "/" stays "/".
QString folderWithoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

void DRUI::ShowInformationMessage(const char *textKey)
{
    CMessageBox box;
    box.setObjectName(QStringLiteral("messageBox"));
    // The box is placed a third of the window's width to the right and a third of its height below
    // the window's position; exec then blocks until the box closes.
    box.move(pos() + QPoint(width() / 3, height() / 3));
    box.resize(400, 180);
    box.ShowInformation(CTextCatalogue::Instance().GetText(textKey));
    box.exec();
}

void DRUI::OpenDiscFolder(const QString &folder)
{
    // Only a null string is dropped here; an empty but non-null one still goes on to
    // classification.
    if (folder.isNull())
        return;
    // Playback stops before the folder is classified, so it also stops when the folder turns out
    // to be no disc and only a message follows.
    StopBtn();
    switch (media::ClassifyDiscFolder(folder)) {
    case media::DiscKind::BluRay:
        AnalyseBluray(folder);
        break;
    case media::DiscKind::Dvd:
        OpenDvdFolder(folder);
        break;
    case media::DiscKind::None:
        ShowInformationMessage("Messages/MSG0102");
        break;
    }
}

void DRUI::OpenDvdFolder(const QString &path)
{
    PLAY_LIST_INFO item;
    item.nType = playlist::kDvdFolder;
    item.strPath = path;
    // The path is looked up in the play list, so reopening the same folder adds no second row.
    const bool listed = m_playList.FindRow(path) >= 0;
    m_strCurrentPath = path;
    m_nLength = 0;
    if (!listed)
        AddPlayListItems({item});
    m_nSourceKind = engine::DvdSource;
    // Called last, once the path, length and source kind are all set.
    VideoPlay();
}

QString DRUI::DiscName() const
{
    // Returns an empty string while the disc page has not been built.
    return m_pDiscTitle ? m_pDiscTitle->text() : QString();
}

void DRUI::AnalyseBluray(const QString &discFolder)
{
    const media::DiscAnalysis disc = media::AnalyseBlurayFolder(discFolder);

    m_pDiscTitle->setText(QString::fromLatin1(disc.metadata.name));
    QPixmap thumbnail;
    if (!disc.thumbnailPath.isEmpty()) {
        // The picture fills the page; a huge or broken file must not cost
        // more than a page-sized image.
        QImageReader reader(disc.thumbnailPath);
        const QSize size = reader.size();
        // A size over 8192 pixels on either side, or one that cannot be read, leaves the thumbnail
        // null and the page background empty.
        if (size.isValid() && size.width() <= 8192 && size.height() <= 8192)
            thumbnail = QPixmap::fromImageReader(&reader);
    }
    m_pDiscBackground->setPixmap(thumbnail);

    // These per-title maps are emptied for the new disc; the remembered choices and the disc
    // folder map are only written per playlist below, so entries for playlists not on this disc
    // remain.
    m_titleNumbers.clear();
    m_playItems.clear();
    m_subtitleStreams.clear();
    m_audioStreams.clear();
    m_chapterMarks.clear();
    m_playlistCopies.clear();

    QList<PLAY_LIST_INFO> titles;
    for (const media::TitleInfo &title : disc.titles) {
        m_titleNumbers.insert(title.playlist, title.number);
        m_playItems.insert(title.playlist, title.playItems);
        m_subtitleStreams.insert(title.playlist, title.subtitles);
        m_audioStreams.insert(title.playlist, title.audio);
        m_chapterMarks.insert(title.playlist, title.chapters);
        // Stream numbers count from 1, with 0 meaning Disable, so a title with audio starts on its
        // first stream and a title without audio starts on 0; subtitles always start on 0.
        m_rememberedAudio.insert(title.playlist, title.audio.isEmpty() ? 0 : 1);
        m_rememberedSubtitle.insert(title.playlist, 0);
        m_discFolders.insert(title.playlist, discFolder);
        m_playlistCopies.insert(title.playlist, title.copies);
        PLAY_LIST_INFO record;
        record.strPath = title.playlist;
        record.strDuration = title.durationText;
        titles.append(record);
    }

    // Any query from an earlier disc is dropped, whether a new one follows or not.
    delete m_pEngineTitles;
    m_pEngineTitles = nullptr;
    // With no titles, the current playlist is cleared, which makes PlayBlurayTitle return at once,
    // and the page stack stays where it was.
    if (titles.isEmpty()) {
        m_strCurrentPlaylist.clear();
        return;
    }
    m_pEngineTitles = new media::EngineTitleQuery(media::EngineTitlesProgram(), discFolder,
                                                  kEngineTitlesTimeoutMs, this);
    // Set before BuildDiscMenus, which reads the streams and chapters of m_strCurrentPlaylist, so
    // the menus show the first title's tracks.
    m_strCurrentPlaylist = titles.first().strPath;
    BuildDiscMenus(titles);
    m_pPageStack->setCurrentIndex(DiscMenuPage);
}

QMenu *DRUI::CreateDiscMenu()
{
    auto *menu = new QMenu(this);
    // Frameless and with a translucent background, so only what the style sheet draws shows around
    // the entries.
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setStyleSheet(QLatin1String(styles::kDiscMenu));
    menu->setFont(ui::calibri(20, true));
    QPalette palette = menu->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    menu->setPalette(palette);
    return menu;
}

void DRUI::BuildDiscMenus(const QList<PLAY_LIST_INFO> &titles)
{
    for (QMenu **menu : {&m_pDiscSubtitleMenu, &m_pDiscAudioMenu, &m_pDiscChapterMenu, &m_pDiscTitlesMenu}) {
        // Old menus are freed with deleteLater, which waits until control returns to the event
        // loop, rather than being deleted at once.
        if (*menu)
            (*menu)->deleteLater();
        *menu = CreateDiscMenu();
    }
    m_pDiscSubtitleMenu->setObjectName(QStringLiteral("discSubtitleMenu"));
    m_pDiscAudioMenu->setObjectName(QStringLiteral("discAudioMenu"));
    m_pDiscChapterMenu->setObjectName(QStringLiteral("discChapterMenu"));
    m_pDiscTitlesMenu->setObjectName(QStringLiteral("discTitlesMenu"));
    m_pSelectedSubtitle = nullptr;
    m_pSelectedAudio = nullptr;

    // Subtitles: off until chosen.
    m_pSubtitleTrackMenu->clear();
    // Only the current playlist's streams are offered; another title's tracks appear only when the
    // menus are rebuilt.
    const QList<media::StreamInfo> subtitles = m_subtitleStreams.value(m_strCurrentPlaylist);
    if (!subtitles.isEmpty()) {
        QAction *disable = m_pDiscSubtitleMenu->addAction(QStringLiteral("Disable"));
        disable->setData(0);
        // Disable carries data 0 and starts as the active entry here and the checked entry in the
        // bar menu; for three subtitles the entries carry 0, 1, 2 and 3.
        m_pDiscSubtitleMenu->setActiveAction(disable);
        m_pSelectedSubtitle = disable;
        QAction *barDisable = m_pSubtitleTrackMenu->addAction(QStringLiteral("Disable"));
        barDisable->setData(0);
        barDisable->setCheckable(true);
        barDisable->setChecked(true);
        for (int n = 1; n <= subtitles.size(); ++n) {
            const QString name = QString::fromLatin1(subtitles[n - 1].name);
            m_pDiscSubtitleMenu->addAction(name)->setData(n);
            m_pSubtitleTrackMenu->addAction(name)->setData(n);
        }
    }
    m_pSubtitleAction->setMenu(m_pDiscSubtitleMenu);

    // Audio: the first stream until another is chosen.
    m_pAudioTrackMenu->clear();
    const QList<media::StreamInfo> audio = m_audioStreams.value(m_strCurrentPlaylist);
    if (!audio.isEmpty()) {
        m_pDiscAudioMenu->addAction(QStringLiteral("Disable"))->setData(0);
        m_pAudioTrackMenu->addAction(QStringLiteral("Disable"))->setData(0);
        for (int n = 1; n <= audio.size(); ++n) {
            const QString name = QString::fromLatin1(audio[n - 1].name);
            QAction *entry = m_pDiscAudioMenu->addAction(name);
            entry->setData(n);
            QAction *copy = m_pAudioTrackMenu->addAction(name);
            copy->setData(n);
            // Only the first track's bar entry is made checkable and checked; the others stay
            // plain.
            if (n == 1) {
                m_pDiscAudioMenu->setActiveAction(entry);
                m_pSelectedAudio = entry;
                copy->setCheckable(true);
                copy->setChecked(true);
            }
        }
    }
    m_pAudioAction->setMenu(m_pDiscAudioMenu);

    // Chapters and titles: one entry each, shown in both menus.
    m_pChapterMenu->clear();
    const QList<qint32> marks = m_chapterMarks.value(m_strCurrentPlaylist);
    QList<QAction *> chapterEntries;
    // Marks are in milliseconds: a mark of 125000 is shown as its number, ". " and the text
    // FormatTimeText gives for 125 seconds, and the full 125000 becomes the entry's data.
    for (int n = 1; n <= marks.size(); ++n) {
        auto *entry = new QAction(QString::number(n) + QStringLiteral(". ")
                                      + QString::fromLatin1(FormatTimeText(marks[n - 1] / 1000)),
                                  m_pDiscChapterMenu);
        entry->setData(marks[n - 1]);
        chapterEntries.append(entry);
    }
    m_pDiscChapterMenu->addActions(chapterEntries);
    m_pChapterMenu->addActions(chapterEntries);
    m_pChapterAction->setMenu(m_pDiscChapterMenu);

    m_pTitleMenu->clear();
    QList<QAction *> titleEntries;
    for (int n = 1; n <= titles.size(); ++n) {
        auto *entry = new QAction(QString::number(n) + QStringLiteral(". ") + titles[n - 1].strDuration,
                                  m_pDiscTitlesMenu);
        // The whole play list record travels in the entry, so a choice can recover its playlist
        // path.
        entry->setData(QVariant::fromValue(titles[n - 1]));
        titleEntries.append(entry);
    }
    m_pDiscTitlesMenu->addActions(titleEntries);
    m_pTitleMenu->addActions(titleEntries);
    m_pOtherTitlesAction->setMenu(m_pDiscTitlesMenu);
}

void DRUI::BDMenuOperate(QAction *action)
{
    // Reset first, so the flag stays true only when an entry from the other-titles menu is chosen
    // below.
    m_bExplicitTitle = false;
    if (!action)
        return;
    auto *parentMenu = qobject_cast<QMenu *>(action->parent());
    // By default the owner is the entry the parent menu hangs under; the four disc submenus are
    // then matched directly.
    QAction *owner = parentMenu ? parentMenu->menuAction() : nullptr;
    // The disc menus are parented to the window; their owner is the disc
    // page entry they hang under.
    if (parentMenu == m_pDiscSubtitleMenu)
        owner = m_pSubtitleAction;
    else if (parentMenu == m_pDiscAudioMenu)
        owner = m_pAudioAction;
    else if (parentMenu == m_pDiscChapterMenu)
        owner = m_pChapterAction;
    else if (parentMenu == m_pDiscTitlesMenu)
        owner = m_pOtherTitlesAction;

    // A track choice only records its stream number for the current playlist and marks the entry
    // as selected; it starts no playback.
    if (owner && owner == m_pSubtitleAction) {
        m_pDiscSubtitleMenu->setActiveAction(action);
        m_pSelectedSubtitle = action;
        m_rememberedSubtitle[m_strCurrentPlaylist] = action->data().toInt();
        return;
    }
    if (owner && owner == m_pAudioAction) {
        m_pDiscAudioMenu->setActiveAction(action);
        m_pSelectedAudio = action;
        m_rememberedAudio[m_strCurrentPlaylist] = action->data().toInt();
        return;
    }
    m_nStartPos = 0;
    if (owner && owner == m_pChapterAction) {
        // Chapter data is in milliseconds, so a mark of 125000 starts the current title at 125
        // seconds.
        m_nStartPos = action->data().toInt() / 1000;
    } else if (owner && owner == m_pOtherTitlesAction) {
        m_strCurrentPlaylist = action->data().value<PLAY_LIST_INFO>().strPath;
        m_bExplicitTitle = true;
    } else if (action != m_pPlayMovieAction) {
        return;
    }
    PlayBlurayTitle();
}

void DRUI::PlayBlurayTitle()
{
    if (m_strCurrentPlaylist.isEmpty())
        return;
    // Falls back to the playlist name itself when no disc folder was recorded for it.
    const QString discFolder = m_discFolders.value(m_strCurrentPlaylist, m_strCurrentPlaylist);
    const bool listed = m_playList.FindRow(discFolder) >= 0;

    qint64 seconds = 0;
    // Each item is cut to whole seconds before summing: items of 1500 and 2500 ms give 1 + 2 = 3
    // seconds, not 4.
    for (const media::PlayItem &item : m_playItems.value(m_strCurrentPlaylist))
        seconds += item.durationMs / 1000;
    PLAY_LIST_INFO item;
    item.nType = playlist::kBlurayTitle;
    item.strPath = discFolder;
    item.strDuration = QString::fromLatin1(FormatTimeText(seconds));

    m_strCurrentPath = discFolder;
    // The length is parsed back from the formatted text rather than taken from seconds.
    m_nLength = ParseDurationSeconds(item.strDuration.toLatin1());
    if (!listed)
        AddPlayListItems({item});
    // "/media/disc/" gives "/media/disc/BDMV/STREAM"; trimming first keeps a double slash out of
    // the path.
    m_strEngineFolder = folderWithoutTrailingSlash(discFolder) + QStringLiteral("/BDMV/STREAM");
    m_nSourceKind = engine::BluRaySource;
    VideoPlay();
}

std::optional<int> DRUI::EngineTitleNumberOf(const QString &playlistName)
{
    // Without a query, or when the query gives no result, the answer is nullopt; otherwise the
    // number comes from matching the playlist name and its recorded copies against the query's
    // order.
    if (!m_pEngineTitles)
        return std::nullopt;
    const std::optional<QList<int>> order = m_pEngineTitles->Result();
    if (!order)
        return std::nullopt;
    return media::EngineTitleNumber(*order, playlistName, m_playlistCopies.value(playlistName));
}
