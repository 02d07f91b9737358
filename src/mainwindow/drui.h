#pragma once
// The main window. Its slots keep the names the rest of the program knows
// them by, and stay thin: the work is done by the core libraries.

#include <QMainWindow>
#include <QString>

class QLabel;
class QMenu;
class QProcess;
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
    // prepares the application-data folder.
    void InitWindow();

    // What the engine, the tests and the later parts of the window read.
    QString ApplicationDataPath() const { return m_strAppDataPath; }
    QWidget *VideoSurface() const;
    int CurrentPage() const;
    bool IsFullScreenMode() const { return m_bFullScreen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public slots:
    void PlayPre();
    void PlayNext();
    void btnMinSlot();
    void btnOpenFile();
    void btnLoadBDPath();
    void VideoPlay();
    void StopBtn();
    void FullScreenBtn();
    void VolumeBtn();
    void SliderSeek(int value);
    void SliderPress();
    void SliderRelease();
    void VolumeSliderSeek(int value);

private:
    void BuildUi();
    QWidget *BuildStartPage();
    QWidget *BuildDiscMenuPage();
    QWidget *BuildVideoPage();
    QWidget *BuildControlBar();
    QPushButton *CreateMenuButton(int menuNumber, int x, QWidget *strip);
    QPushButton *CreateStartPageButton(const char *textKey, const char *icon);
    QPushButton *CreateTransportButton(const char *icon);
    QTableWidget *CreatePlayListTable();
    void PrepareApplicationDataFolder();
    void SetControlsVisible(bool visible);

    // Layout and pages.
    QVBoxLayout *m_pTopLayout = nullptr;
    QStackedLayout *m_pOuterStack = nullptr;
    QStackedLayout *m_pPageStack = nullptr;
    QWidget *m_pContentRoot = nullptr;
    QLabel *m_pMenuStrip = nullptr;
    QTableWidget *m_pPlayListTable = nullptr;
    QLabel *m_pStartTitle = nullptr;
    QLabel *m_pDiscBackground = nullptr;
    QLabel *m_pDiscTitle = nullptr;
    QMenu *m_pDiscMenu = nullptr;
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

    // Playback state read by the window's own event handling.
    QProcess *m_pMPlayerProcess = nullptr;
    QTimer *m_pRefreshTimer = nullptr;
    QString m_strAppDataPath;
    QString m_strCurrentPath;
    int m_nSourceKind = 2;
    bool m_bFullScreen = false;
    bool m_bStopped = false;
};
