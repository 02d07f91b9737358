// Opening media, the play list, moving through it, and the recent files.
// The rules live in the play-list and media libraries; here they meet the
// dialogs, the table and the menus.

#include "mainwindow/drui.h"

#include "engine/enginecommands.h"
#include "engine/engineprocess.h"
#include "media/durationprobe.h"
#include "playlist/droptarget.h"
#include "playlist/navigation.h"
#include "ui/textcatalogue.h"
#include "util/formatting.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QTableWidget>

namespace {
// The first filter is the bare list of video extensions; ";;" starts a second filter that shows
// every file.
const char kOpenFileFilter[] =
    "*.rmvb *.rm *.mpeg *.mov *.avi *.wmv *.asf *.mp4 *.flv *.fla *.swf *.m4v *.3gp *.dv *.3g2 "
    "*.m4b *.mkv *.mts *.divx *.ogm *.moi *.vob *.ajp *.f4v *.mqv *.svi *.vid *.tod *.hdmov *.mod "
    "*.mxf *.m2ts *.lrv ;;All File(*.*)";
} // namespace

void DRUI::btnOpenFile()
{
    // The dialog starts in the working folder and returns an empty list when cancelled.
    OpenMediaFiles(QFileDialog::getOpenFileNames(this, QString(), QStringLiteral("."),
                                                 QString::fromLatin1(kOpenFileFilter), nullptr,
                                                 m_fileDialogOptions));
}

void DRUI::btnLoadBDPath()
{
    // The dialog returns an empty string when cancelled.
    OpenDiscFolder(QFileDialog::getExistingDirectory(this, QString(), QString(),
                                                     QFileDialog::ShowDirsOnly | m_fileDialogOptions));
}

void DRUI::OpenMediaFiles(const QStringList &paths)
{
    // The plan decides which paths are usable, which one becomes current, and whether they go into
    // the play list. Nothing else happens when it says not to open.
    const playlist::OpenFilesPlan plan = playlist::PlanOpenMediaFiles(m_playList, paths);
    if (!plan.skippedPaths.isEmpty())
        qDebug() << "Skipped" << plan.skippedPaths.size()
                 << "path(s) that are no regular file, the first:" << plan.skippedPaths.first();
    if (!plan.open)
        return;
    // What the last open still probes belongs to it: the new list comes first.
    CancelProbes();

    m_strCurrentPath = plan.currentPath;
    // The running time arrives with the first probe; until then the length
    // is unknown, unless this path is the one playing (a pause toggle).
    if (m_strCurrentPath != m_strPlayingPath)
        m_nLength = 0;
    // Probe results arrive by position in the probed list. This is the table row of position 0:
    // with 3 rows and 2 paths appended, the probes land on rows 3 and 4. It stays -1 when nothing
    // is appended, and DurationProbed then updates no row.
    m_nProbeFirstRow = -1;
    if (plan.appendToPlayList) {
        QList<PLAY_LIST_INFO> items;
        items.reserve(plan.paths.size());
        for (const QString &path : plan.paths)
            items.append(playlist::MediaFileItem(path, QString()));
        m_nProbeFirstRow = m_playList.Count();
        AddPlayListItems(items);
    }
    // Source kind 0 and an empty playlist key are set before VideoPlay. VideoPlay therefore
    // launches a plain file and looks up remembered tracks under the empty key; without an entry
    // the pending tracks are -2, and nothing is selected.
    m_nSourceKind = 0;
    m_strCurrentPlaylist.clear();
    VideoPlay();

    // One probe object is created on first use and reused; its results come back through
    // DurationProbed.
    if (!m_pDurationProbe) {
        m_pDurationProbe = new media::DurationProbe(this);
        connect(m_pDurationProbe, &media::DurationProbe::probed, this, &DRUI::DurationProbed);
    }
    // Unlisted paths need only the first one's length.
    m_pDurationProbe->Start(media::ProbeToolPath(),
                            plan.appendToPlayList ? plan.paths : QStringList{plan.currentPath});
}

void DRUI::CancelProbes()
{
    if (m_pDurationProbe)
        m_pDurationProbe->Cancel();
}

void DRUI::DurationProbed(int index, const media::ProbeResult &result)
{
    // Only the first probed path, while it is still current and a plain file, sets the length. The
    // seek bar and total label change only if that path already plays; otherwise VideoPlay takes
    // the range from m_nLength when it starts.
    if (index == 0 && result.path == m_strCurrentPath && m_nSourceKind == 0) {
        m_nLength = result.seconds;
        if (result.path == m_strPlayingPath) {
            m_pSeekBar->setRange(0, int(m_nLength));
            m_pTotalLabel->setText(QLatin1Char(' ') + TimeText(m_nLength));
        }
    }
    // SetDuration is also given the probed path; a false result leaves the table cell as it is.
    const int row = m_nProbeFirstRow < 0 ? -1 : m_nProbeFirstRow + index;
    if (row < 0 || !m_playList.SetDuration(row, result.path, result.durationText))
        return;
    if (QTableWidgetItem *cell = m_pPlayListTable->item(row, 0))
        cell->setData(Qt::UserRole, QVariant::fromValue(m_playList.At(row)));
}

// Rows are added to the table at its end and to the list model together, so a table row keeps the
// same number as its list entry. An empty list adds nothing and returns 0.
int DRUI::AddPlayListItems(const QList<PLAY_LIST_INFO> &items)
{
    if (items.isEmpty())
        return 0;
    EnsurePlayListTable();
    const int first = m_pPlayListTable->rowCount();
    m_pPlayListTable->setRowCount(first + int(items.size()));
    QFont font(QStringLiteral("Calibri"), 10);
    for (int i = 0; i < items.size(); ++i) {
        auto *cell = new QTableWidgetItem(playlist::PlayListRowText(items[i].strPath));
        cell->setFont(font);
        cell->setForeground(Qt::white);
        cell->setData(Qt::UserRole, QVariant::fromValue(items[i]));
        m_pPlayListTable->setItem(first + i, 0, cell);
        m_pPlayListTable->setRowHeight(first + i, 20);
    }
    return m_playList.Append(items);
}

void DRUI::MarkCurrentPlayListRow(const QString &path)
{
    EnsurePlayListTable();
    // Rows the list reports for the path get the playing icon, and every other row loses it.
    const QList<int> marked = m_playList.RowsToMark(path);
    for (int row = 0; row < m_pPlayListTable->rowCount(); ++row) {
        if (QTableWidgetItem *cell = m_pPlayListTable->item(row, 0))
            cell->setIcon(marked.contains(row) ? QIcon(QStringLiteral(":/image/playstatus.png")) : QIcon());
    }
    for (int row : marked) {
        m_pPlayListTable->selectRow(row);
        m_pPlayListTable->setFocus();
    }
}

void DRUI::dragEnterEvent(QDragEnterEvent *event)
{
    // Every drag is accepted; what is usable is decided only at the drop.
    event->acceptProposedAction();
}

void DRUI::dropEvent(QDropEvent *event)
{
    OpenDropped(event->mimeData()->urls());
}

void DRUI::OpenDropped(const QList<QUrl> &urls)
{
    const playlist::DropTarget target = playlist::DropTargetOf(urls);
    switch (target.kind) {
    case playlist::DropTarget::Kind::DiscFolder:
        // A disc folder drop opens only the first path.
        OpenDiscFolder(target.paths.first());
        break;
    case playlist::DropTarget::Kind::MediaFiles:
        OpenMediaFiles(target.paths);
        break;
    case playlist::DropTarget::Kind::None:
        break;
    }
}

void DRUI::RunNavigation(const playlist::NavAction &action)
{
    using Kind = playlist::NavAction::Kind;
    if (action.kind == Kind::Nothing)
        return;
    if (action.kind == Kind::Seek) {
        // A seek writes to the engine without a check; Step returns before this point when no
        // engine exists. The window's elapsed counter is set to the target as well.
        m_pMPlayerProcess->write(engine::cmd::Seek(action.seekSeconds));
        m_nElapsedMs = qint64(action.seekSeconds) * 1000;
        return;
    }
    if (action.stopFirst)
        StopBtn();
    if (action.kind == Kind::OpenDiscFolder)
        OpenDiscFolder(action.path);
    else
        OpenMediaFiles({action.path});
}

void DRUI::Step(playlist::StepDirection direction)
{
    Resume();
    if (!m_pMPlayerProcess)
        return;
    playlist::StepContext context;
    context.engineStarted = true;
    context.sourceKind = m_nSourceKind;
    context.currentPath = m_strCurrentPath;
    // The position comes from the text updated on each time answer from the engine.
    context.positionSeconds = playlist::PositionSeconds(m_strPositionText);
    // Chapter marks are kept per playlist; an unknown playlist gives an empty list.
    context.chapterMarksMs = m_chapterMarks.value(m_strCurrentPlaylist);
    RunNavigation(playlist::StepAction(direction, context, m_playList));
}

void DRUI::PlayPre()
{
    Step(playlist::StepDirection::Previous);
}

void DRUI::PlayNext()
{
    Step(playlist::StepDirection::Next);
}

void DRUI::PlayListItemDoubleClick(int row, int column)
{
    const QTableWidgetItem *cell = m_pPlayListTable->item(row, column);
    if (!cell)
        return;
    // The action stops playback first; stopping here too would tell the
    // engine to quit twice.
    RunNavigation(playlist::OpenItemAction(cell->data(Qt::UserRole).value<PLAY_LIST_INFO>()));
}

void DRUI::LoadRecentFiles()
{
    // The list is replaced by a fresh one before loading, so nothing from before survives a
    // reload.
    m_recentFiles = playlist::RecentFiles();
    m_recentFiles.Load();
    RebuildRecentMenu(true);
}

void DRUI::AddRecentFile(const QString &path)
{
    using Result = playlist::RecentFiles::AddResult;
    const Result result = m_recentFiles.Add(path);
    if (result == Result::SaveFailed)
        qDebug() << "The recent-file list could not be saved to" << m_recentFiles.FilePath();
    // Other results leave the menu as it is.
    if (result == Result::Saved || result == Result::SaveFailed)
        RebuildRecentMenu(true);
}

void DRUI::ClearRecentFiles()
{
    m_recentFiles.Clear();
    // After clearing, the menu gets no clear entry either, so it is left empty.
    RebuildRecentMenu(false);
}

void DRUI::RebuildRecentMenu(bool withClearEntry)
{
    m_pRecentMenu->clear();
    // Each entry's data is its path, which BDFileMenu opens when the entry is chosen.
    for (const QString &path : m_recentFiles.Paths())
        m_pRecentMenu->addAction(path)->setData(path);
    if (withClearEntry)
        m_pRecentMenu->addAction(CTextCatalogue::Instance().GetText("MainWnd/ClearMenu"))
            ->setData(QStringLiteral("Clear Menu"));
}
