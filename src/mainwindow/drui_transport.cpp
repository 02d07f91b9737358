// Pause and resume, the seek bar, the volume slider and mute.

#include "mainwindow/drui.h"

#include "engine/enginecommands.h"
#include "engine/engineprocess.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

void DRUI::Pause()
{
    if (!m_pMPlayerProcess)
        return;
    m_pRefreshTimer->stop();
    m_pMPlayerProcess->write(engine::cmd::Pause());
    ShowPauseIcon(false);
    // Lines wait in the engine layer until resume, as they would in a pipe.
    m_pMPlayerProcess->pauseDelivery();
    m_bPlaying = false;
    SetPlayPauseAction("MainWnd/Resume", QStringLiteral("Resume"));
}

void DRUI::Resume()
{
    // After a stop there is nothing to resume: restarting the clock would
    // poll an engine that has quit.
    if (!m_pMPlayerProcess || m_bStopped)
        return;
    // No command: the next poll lacks "pausing_keep" and so unpauses.
    m_pRefreshTimer->start(500);
    m_pMPlayerProcess->resumeDelivery();
    ShowPauseIcon(true);
    m_bPlaying = true;
    SetPlayPauseAction("MainWnd/Pause", QStringLiteral("Pause"));
}

void DRUI::SliderSeek(int value)
{
    m_nSeekTarget = qMax(0, value);
    m_bSeekBarMoved = true;
}

void DRUI::SliderPress()
{
    m_nAnswerCount = 0;
    m_bSeekBarMoved = false;
}

void DRUI::SliderRelease()
{
    // A press and release on the handle that moved nothing is no seek.
    if (m_pMPlayerProcess && !m_bStopped && m_bSeekBarMoved) {
        m_pMPlayerProcess->write(engine::cmd::Seek(m_nSeekTarget));
        m_pSeekBar->setValue(m_nSeekTarget);
        m_nElapsedMs = qint64(m_nSeekTarget) * 1000;
        m_strPositionText = QString::number(m_nElapsedMs / 1000);
        m_pElapsedLabel->setText(TimeText(m_nSeekTarget));
        Resume();
    }
    m_nAnswerCount = 0;
}

bool DRUI::SliderMouseLButtonPress(QObject *slider, QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    auto *bar = qobject_cast<QSlider *>(slider);
    if (!bar || mouse->button() != Qt::LeftButton || bar->width() <= 0)
        return false;
    // A press on the handle starts a drag: the slider takes it, and the
    // release seeks (or sets the volume) where the handle was let go.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    option.subControls = QStyle::SC_All;
    const QRect handle = bar->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    if (handle.contains(mouse->position().toPoint()))
        return false;
    const double fraction = mouse->position().x() / double(bar->width());
    const int value = int(bar->minimum() + fraction * (bar->maximum() - bar->minimum()));
    if (value == bar->sliderPosition())
        return false;
    if (bar == m_pSeekBar) {
        m_nSeekTarget = qMax(0, value);
        m_bSeekBarMoved = true;
        bar->setValue(value);
        SliderRelease();
        // The handle now sits under the pointer: passed on, the press would
        // come back as a press and release of the handle, a second seek.
        return true;
    }
    if (bar == m_pVolumeSlider)
        VolumeSliderSeek(value);
    return false;
}

void DRUI::ShowPauseIcon(bool pause)
{
    m_pPlayBtn->setIcon(pause ? m_pauseIcon : m_playIcon);
}

void DRUI::SetVolumeIcon(bool muted)
{
    const QPixmap picture(muted ? QStringLiteral(":/image/no-volume.png") : QStringLiteral(":/image/volume.png"));
    m_pVolumeBtn->setIcon(picture);
    m_pVolumeBtn->setIconSize(picture.size());
    m_pVolumeBtn->resize(picture.size());
}

void DRUI::VolumeBtn()
{
    m_bMute = !m_bMute;
    SetVolumeIcon(m_bMute);
    m_pVolumeSlider->setValue(m_bMute ? 0 : 50);
    if (m_pMPlayerProcess)
        m_pMPlayerProcess->write(m_bMute ? engine::cmd::MuteOn() : engine::cmd::MuteOff());
}

void DRUI::VolumeSliderSeek(int value)
{
    value = qMax(0, value);
    m_pVolumeSlider->setValue(value);
    m_bMute = value == 0;
    SetVolumeIcon(m_bMute);
    if (m_pMPlayerProcess)
        m_pMPlayerProcess->write(engine::cmd::PausingKeepVolume(value));
}
