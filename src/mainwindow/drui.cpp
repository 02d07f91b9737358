#include "mainwindow/drui.h"

#include "engine/engineprocess.h"
#include "mainwindow/snapshotfile.h"
#include "mainwindow/styles.h"
#include "platform/platform.h"
#include "ui/textcatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPixmap>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStackedLayout>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

DRUI::DRUI(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("DRUIClass"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    central->setStyleSheet(QLatin1String(styles::kCentralBackground));

    setWindowTitle(CTextCatalogue::Instance().GetText("MainWnd/ProTitle"));
    resize(1000, 680);
    setAcceptDrops(true);
    // The window icon is set once the first frame is painted (paintEvent):
    // reading it decodes every frame of the .ico, time the first frame
    // would otherwise wait for.

    // From pixmaps: an icon made from a file name first asks every icon
    // engine plugin whether it reads that suffix.
    m_playIcon = QIcon(QPixmap(QStringLiteral(":/image/play.png")));
    m_pauseIcon = QIcon(QPixmap(QStringLiteral(":/image/pause.png")));
    playlist::RegisterPlayListTypes();
    m_pRefreshTimer = new QTimer(this);
    connect(m_pRefreshTimer, &QTimer::timeout, this, &DRUI::DoRefreshGui);
}

// An engine still running when the window goes would draw into a window
// that no longer exists; it goes with the window.
DRUI::~DRUI()
{
    delete m_pMPlayerProcess;
}

void DRUI::InitWindow(bool playListLater)
{
    m_bPlayListLater = playListLater;
    delete m_pPageStack;
    m_pPageStack = new QStackedLayout;
    // Full screen belongs to the video page: whatever leaves that page (stop,
    // the end of the media, a failed engine, a disc menu) leaves it too, or
    // the start page would fill the screen with no menu strip and no controls.
    connect(m_pPageStack, &QStackedLayout::currentChanged, this, [this](int page) {
        if (page != VideoPage && m_bFullScreen)
            LeaveFullScreen();
    });
    delete m_pOuterStack;
    m_pOuterStack = new QStackedLayout;

    BuildUi();

    m_pOuterStack->addWidget(m_pContentRoot);
    m_pOuterStack->setCurrentWidget(m_pContentRoot);
    m_pOuterStack->setContentsMargins(0, 0, 0, 0);
    if (!m_pTopLayout) {
        m_pTopLayout = new QVBoxLayout(centralWidget());
        m_pTopLayout->setSpacing(0);
        m_pTopLayout->setContentsMargins(0, 0, 0, 0);
    }
    m_pTopLayout->addLayout(m_pOuterStack);

    PrepareApplicationDataFolder();
    m_playList.Clear();
    raise();
}

void DRUI::PrepareApplicationDataFolder()
{
    m_strAppDataPath = platform::ApplicationDataFolder();
    if (!platform::FolderExists(m_strAppDataPath))
        platform::CreateFolderPath(m_strAppDataPath);
    // An existing copy is never replaced: the user may have put another
    // ffmpeg build there on purpose.
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/tool");
    const QString destination = m_strAppDataPath + QStringLiteral("/tool.exe");
    if (!QFile::exists(destination))
        platform::CopyFileKeepingMode(source, destination);
}

QWidget *DRUI::VideoSurface() const
{
    return m_pVideoSurface;
}

int DRUI::CurrentPage() const
{
    return m_pPageStack ? m_pPageStack->currentIndex() : -1;
}

bool DRUI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pVideoSurface && event->type() == QEvent::MouseButtonDblClick) {
        FullScreenBtn();
    } else if (event->type() == QEvent::MouseButtonPress && m_pMPlayerProcess && !m_bStopped
               && (watched == m_pSeekBar || watched == m_pVolumeSlider)) {
        if (watched == m_pSeekBar)
            m_nAnswerCount = 0;
        if (SliderMouseLButtonPress(watched, event))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void DRUI::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void DRUI::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    if (m_bFullScreen)
        LeaveFullScreen();
}

void DRUI::paintEvent(QPaintEvent *event)
{
    if (!testAttribute(Qt::WA_SetWindowIcon)) {
        setAttribute(Qt::WA_SetWindowIcon); // posted once, not once per paint
        QTimer::singleShot(0, this, [this] {
            setWindowIcon(QIcon(QStringLiteral(":/image/logo.ico")));
            EnsurePlayListTable();
            m_pVideoSurface->winId(); // the engine's window, made off the way to the first frame
            emit FirstFramePainted();
        });
    }
    if (CurrentPage() == DiscMenuPage && m_nSourceKind == 2 && m_pDiscMenu) {
        m_pDiscMenu->show();
        if (m_pDiscAudioMenu && m_pSelectedAudio)
            m_pDiscAudioMenu->setActiveAction(m_pSelectedAudio);
        if (m_pDiscSubtitleMenu && m_pSelectedSubtitle)
            m_pDiscSubtitleMenu->setActiveAction(m_pSelectedSubtitle);
    }
    if (CurrentPage() == VideoPage)
        EnableVideoPageEntries();
    if (CurrentPage() == VideoPage && m_pNowPlaying) {
        const QString name = m_nSourceKind == 2 ? m_pDiscTitle->text()
                                                : QFileInfo(m_strCurrentPath).fileName();
        const QString text = QStringLiteral("    ") + name;
        if (m_pNowPlaying->text() != text)
            m_pNowPlaying->setText(text);
    }
    QMainWindow::paintEvent(event);
}

void DRUI::resizeEvent(QResizeEvent *event)
{
    if (centralWidget())
        centralWidget()->resize(size());
    QMainWindow::resizeEvent(event);
}

void DRUI::closeEvent(QCloseEvent *)
{
    QCoreApplication::quit();
}

void DRUI::btnMinSlot()
{
    showMinimized();
}

void DRUI::SetControlsVisible(bool visible)
{
    m_pMenuStrip->setVisible(visible);
    m_pControlBar->setVisible(visible);
}

// The play list stays hidden: it was hidden on the way in, and only the
// Tools menu shows it again.
void DRUI::LeaveFullScreen()
{
    SetControlsVisible(true);
    showNormal();
    m_bFullScreen = false;
}

void DRUI::FullScreenBtn()
{
    if (!m_pMPlayerProcess || m_bStopped)
        return;
    if (m_bFullScreen) {
        LeaveFullScreen();
        return;
    }
    SetControlsVisible(false);
    EnsurePlayListTable();
    m_pPlayListTable->hide();
    showFullScreen();
    m_bFullScreen = true;
}

