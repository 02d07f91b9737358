// Starting, following and ending the engine: the window's side of playback.
// Command texts, the command line and the meaning of output lines come from
// the engine library; this file only decides what the window does with them.

#include "mainwindow/drui.h"

#include "engine/enginearguments.h"
#include "engine/enginecommands.h"
#include "engine/engineoutput.h"
#include "engine/engineprocess.h"
#include "engine/enginesnapshot.h"
#include "mainwindow/snapshotfile.h"
#include "platform/platform.h"
#include "ui/textcatalogue.h"
#include "util/formatting.h"
#include "util/loghandler.h"

#include <QAction>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>

QString DRUI::TimeText(qint64 seconds)
{
    return QString::fromLatin1(FormatTimeText(seconds));
}

void DRUI::SetCurrentMedia(const QString &path, qint64 lengthSeconds, int sourceKind)
{
    m_strCurrentPath = path;
    m_nLength = lengthSeconds;
    m_nSourceKind = sourceKind;
}

void DRUI::ReleaseEngine()
{
    if (!m_pMPlayerProcess)
        return;
    m_pMPlayerProcess->disconnect(this);
    m_pMPlayerProcess->kill();
    // The object may be the sender of the signal that led here.
    m_pMPlayerProcess->deleteLater();
    m_pMPlayerProcess = nullptr;
}

void DRUI::VideoPlay()
{
    if (m_strCurrentPath.isEmpty() || !QFile::exists(m_strCurrentPath))
        return;
    if (!engine::IsPlayablePath(m_nSourceKind, m_strCurrentPath)) {
        qDebug() << "Not played: no regular file or disc folder:" << m_strCurrentPath;
        return;
    }
    if (m_strCurrentPath == m_strPlayingPath) {
        if (m_bPlaying)
            Pause();
        else
            Resume();
        return;
    }
    m_strPlayingPath = m_strCurrentPath;
    ReleaseEngine();

    m_nPendingAudio = m_rememberedAudio.value(m_strCurrentPlaylist, -1) - 1;
    m_nPendingSubtitle = m_rememberedSubtitle.value(m_strCurrentPlaylist, -1) - 1;

    m_pPageStack->setCurrentIndex(VideoPage);
    m_pSeekBar->setEnabled(true);
    m_pSeekBar->setRange(0, int(m_nLength));
    m_pSeekBar->setValue(0);

    m_nAnswerCount = 0;
    m_nSeekTarget = 0;
    m_bStopped = false;
    if (m_nSourceKind != engine::BluRaySource) {
        m_pTitleMenu->clear();
        m_pChapterMenu->clear();
    }

    m_pMPlayerProcess = new engine::EngineProcess;
    connect(m_pMPlayerProcess, &engine::EngineProcess::lineReceived, this, &DRUI::MPlayerDataRecieve);
    connect(m_pMPlayerProcess, &engine::EngineProcess::startFailed, this, [this] {
        qDebug() << "The engine could not be started:" << engine::EngineProgram();
        EndOfMedia();
    });
    connect(m_pMPlayerProcess, &engine::EngineProcess::endedUnexpectedly, this, [this] {
        qDebug() << "The engine ended without reaching the end of the media";
    });
    // Its own end is the end of the media, whatever it printed before.
    connect(m_pMPlayerProcess, &engine::EngineProcess::finished, this, &DRUI::EndOfMedia);
    // A command that made the paused engine play on (mute, snapshot ...).
    connect(m_pMPlayerProcess, &engine::EngineProcess::resumedByCommand, this, [this] {
        if (!m_bPlaying)
            Resume();
    });

    AddRecentFile(m_strCurrentPath);

    m_nElapsedMs = 0;
    m_streams.reset();
    m_bToldIgnoredSnapshot = false;
    RestartLogAllowance();
    const QList<QAction *> channels = m_pChannelMenu->actions();
    for (int i = 0; i < channels.size(); ++i) {
        channels[i]->setCheckable(i == 0);
        channels[i]->setChecked(i == 0);
    }

    engine::EngineLaunch launch;
    launch.windowId = quint64(m_pVideoSurface->winId());
    // The engine splits its filter list at ',' and ':', so the user's own
    // folders (whatever they are called) are never handed to it.
    if (!m_pEngineSnapshotFolder)
        m_pEngineSnapshotFolder = std::make_unique<EngineSnapshotFolder>();
    m_strSnapshotPrefix = m_pEngineSnapshotFolder->Prefix();
    launch.applicationDataFolder = m_strSnapshotPrefix;
    launch.sourceKind = m_nSourceKind;
    launch.explicitTitle = m_bExplicitTitle;
    if (m_nSourceKind == engine::BluRaySource && m_bExplicitTitle) {
        // The engine numbers titles in its own list, which drops duplicates
        // and follows the file system's order; the table's number is only
        // right when that list cannot be had.
        launch.titleNumber = EngineTitleNumberOf(m_strCurrentPlaylist);
        if (!launch.titleNumber && m_titleNumbers.contains(m_strCurrentPlaylist))
            launch.titleNumber = m_titleNumbers.value(m_strCurrentPlaylist);
    }
    launch.path = m_strCurrentPath;
    m_nSnapshotsRequested = 0;
    m_pMPlayerProcess->start(engine::EngineProgram(), engine::EngineArguments(launch),
                             m_nSourceKind == engine::BluRaySource ? m_strEngineFolder : QString());

    ShowPauseIcon(true);
    SetPlayPauseAction("MainWnd/Pause", QStringLiteral("Pause"));
    m_bPlaying = true;

    m_pMPlayerProcess->write(engine::cmd::Volume(m_pVolumeSlider->value()));
    if (m_nStartPos > 0) {
        m_pMPlayerProcess->write(engine::cmd::Seek(m_nStartPos));
        m_nElapsedMs = qint64(m_nStartPos) * 1000;
    }
    m_pRefreshTimer->start(500);
    MarkCurrentPlayListRow(m_strCurrentPath);
}

// The engine quits by itself on "q"; its object stays until the next start.
bool DRUI::QuitEngine()
{
    if (!m_pMPlayerProcess)
        return false;
    m_pRefreshTimer->stop();
    m_pMPlayerProcess->write(engine::cmd::Quit());
    // Nothing is left to pause: the play entry (and Space) starts again.
    SetPlayPauseAction("MainWnd/Play", QStringLiteral("Play"));
    return true;
}

void DRUI::StopBtn()
{
    // Stopping what plays drops the probes still waiting; the end of the
    // media (which clears the playing path first) lets them finish.
    if (!m_strPlayingPath.isEmpty())
        CancelProbes();
    if (QuitEngine())
        m_pElapsedLabel->setText(QStringLiteral("00:00:00 "));
    m_bStopped = true;
    m_pNowPlaying->clear();
    m_strPlayingPath.clear();
    if (m_pPageStack->currentIndex() == VideoPage)
        m_pPageStack->setCurrentIndex(StartPage);
    m_pSeekBar->setValue(0);
    m_pSeekBar->setEnabled(false);
}

void DRUI::Navigation()
{
    if (QuitEngine())
        m_bStopped = true;
    m_strPlayingPath.clear();
    m_pPageStack->setCurrentIndex(m_nSourceKind == engine::BluRaySource ? DiscMenuPage : StartPage);
}

void DRUI::btnCloseSlot()
{
    if (QuitEngine()) {
        m_bStopped = true;
        ReleaseEngine();
    }
    close();
}

void DRUI::DoRefreshGui()
{
    if (!m_pMPlayerProcess)
        return;
    m_nElapsedMs += 500;
    m_nElapsedMs += 7;
    m_pMPlayerProcess->write(engine::cmd::GetTimeLength());
    m_pMPlayerProcess->write(engine::cmd::GetTimePos());
}

void DRUI::MPlayerDataRecieve(const engine::EngineLine &line)
{
    using Kind = engine::EngineLineKind;
    switch (line.kind) {
    case Kind::TimePosition:
        m_strPositionText = QString::number(m_nElapsedMs / 1000);
        if (++m_nAnswerCount == 5) {
            // While the user drags the handle it stays where the pointer is.
            if (!m_pSeekBar->isSliderDown())
                m_pSeekBar->setValue(m_strPositionText.toInt());
            m_nAnswerCount = 0;
        }
        break;
    case Kind::Length:
        m_nEngineLength = line.lengthSeconds;
        if (m_nSourceKind == engine::DvdSource && m_nLength == 0) {
            m_nLength = m_nEngineLength;
            m_pSeekBar->setRange(0, int(m_nLength));
        }
        m_pElapsedLabel->setText(TimeText(m_strPositionText.toLongLong()) + QLatin1Char(' '));
        m_pTotalLabel->setText(QLatin1Char(' ') + TimeText(m_nLength));
        break;
    case Kind::Playing:
        m_streams.reset();
        break;
    case Kind::End:
        // A title or a file name can print this; the engine's real end is
        // followed at once by its process ending, which is what counts.
        break;
    case Kind::Screenshot:
        TakeOverSnapshot(line.screenshotFile);
        break;
    case Kind::AudioStream:
    case Kind::SubtitleStream:
        m_streams.take(line);
        break;
    case Kind::VideoStarted:
        OnVideoStarted();
        break;
    case Kind::PercentPosition:
    case Kind::Other:
        break;
    }
}

void DRUI::EndOfMedia()
{
    m_pSeekBar->setValue(0);
    m_pElapsedLabel->setText(QStringLiteral("00:00:00 "));
    m_pTotalLabel->setText(QLatin1Char(' ') + TimeText(m_nLength));
    ShowPauseIcon(false);
    m_strPlayingPath.clear();
    m_bPlaying = false;
    StopBtn();
}

namespace {

// Checks the entry at `position` and unchecks the others.
void markEntry(QMenu *menu, int position)
{
    const QList<QAction *> entries = menu->actions();
    for (int i = 0; i < entries.size(); ++i) {
        if (i == position)
            entries[i]->setCheckable(true);
        entries[i]->setChecked(i == position);
    }
}

// The entries are made first and handed over in one call; their number is
// bounded by what the engine can announce (StreamCounter).
void fillStreamMenu(QMenu *menu, int count, const QString &entryText)
{
    menu->clear();
    QList<QAction *> entries;
    entries.reserve(count + 1);
    entries.append(new QAction(QStringLiteral("Disable"), menu));
    entries.last()->setData(0);
    for (int i = 1; i <= count; ++i) {
        entries.append(new QAction(entryText.arg(i), menu));
        entries.last()->setData(i);
    }
    menu->addActions(entries);
}

} // namespace

void DRUI::OnVideoStarted()
{
    if (m_nPendingSubtitle >= 0) {
        m_pMPlayerProcess->write(engine::cmd::SubDemux(m_nPendingSubtitle));
        markEntry(m_pSubtitleTrackMenu, m_nPendingSubtitle + 1);
    }
    if (m_nPendingAudio >= 0) {
        m_pMPlayerProcess->write(engine::cmd::SwitchAudio(m_nPendingAudio));
        markEntry(m_pAudioTrackMenu, m_nPendingAudio + 1);
    }
    const int audioCount = m_streams.audioCount();
    const int subtitleCount = m_streams.subtitleCount();
    if (audioCount > 0 && m_pAudioTrackMenu->actions().size() != audioCount + 1) {
        fillStreamMenu(m_pAudioTrackMenu, audioCount, QStringLiteral("Audio %1"));
        QAction *first = m_pAudioTrackMenu->actions().at(1);
        first->setCheckable(true);
        first->setChecked(true);
        m_pMPlayerProcess->write(engine::cmd::PausingKeepSwitchAudio(0));
    }
    if (subtitleCount > 0 && m_pSubtitleTrackMenu->actions().size() != subtitleCount + 1) {
        fillStreamMenu(m_pSubtitleTrackMenu, subtitleCount, QStringLiteral("Subtitle %1"));
        QAction *disable = m_pSubtitleTrackMenu->actions().at(0);
        disable->setCheckable(true);
        disable->setChecked(true);
    }
}

void DRUI::SetPlayPauseAction(const char *textKey, const QString &data)
{
    if (!m_pPlayPauseAction)
        return;
    m_pPlayPauseAction->setText(CTextCatalogue::Instance().GetText(textKey));
    m_pPlayPauseAction->setData(data);
}

void DRUI::Snapshot()
{
    if (!m_pMPlayerProcess)
        return;
    if (m_pMPlayerProcess->write(engine::cmd::Screenshot()) > 0)
        ++m_nSnapshotsRequested;
}

void DRUI::TakeOverSnapshot(const QString &engineFile)
{
    // The name comes from the engine's output, which media tags can forge:
    // only a picture the engine itself made, and only one that was asked for.
    if (m_nSnapshotsRequested <= 0 || !engine::IsEngineSnapshotName(m_strSnapshotPrefix, engineFile)) {
        // Once per playback: a clip can print such lines by the thousand.
        if (!m_bToldIgnoredSnapshot)
            qDebug() << "Ignored a screenshot line that names" << engineFile;
        m_bToldIgnoredSnapshot = true;
        return;
    }
    if (!QFile::exists(engineFile))
        return;
    --m_nSnapshotsRequested;
    const QString folder = ReadSnapshotFolder(m_strAppDataPath);
    if (FileSnapshot(engineFile, folder, QDateTime::currentDateTime(), m_strSnapshotFormat).isEmpty())
        qDebug() << "A snapshot could not be saved in" << folder;
}

void DRUI::btnOpenSnapshotFolder()
{
    const QString folder = ReadSnapshotFolder(m_strAppDataPath);
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    platform::OpenUrl(QUrl::fromLocalFile(folder).toString());
}
