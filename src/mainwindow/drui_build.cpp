// The widget tree of the main window: pages, menu strip and control bar.

#include "mainwindow/drui.h"

#include "mainwindow/styles.h"
#include "mainwindow/timelabel.h"
#include "ui/textcatalogue.h"
#include "ui/uihelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using ui::calibri;
using ui::text;

// Sets both colour roles: labels paint with WindowText, while widgets that draw item or editable
// text use Text, so one call whitens either kind.
void setWhiteText(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    widget->setPalette(palette);
}

// Makes a box layout of any QBoxLayout type with no margins and no spacing; given a parent widget,
// the layout is installed on that widget at once.
template <typename Box> Box *tightBox(QWidget *parent = nullptr)
{
    auto *box = new Box(parent);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

// Each call returns a new 40-point label, so the start page and the disc page each get their own
// title.
QLabel *titleLabel()
{
    auto *label = new QLabel;
    label->setFont(calibri(40));
    label->setStyleSheet(QLatin1String(styles::kTransparent));
    setWhiteText(label);
    return label;
}

// The seek bar and the volume slider both run from 0 to 100, so a value reads as a share of the
// whole range.
QSlider *slider(const char *style)
{
    auto *s = new QSlider(Qt::Horizontal);
    // Keys belong to the window's shortcuts, whatever was clicked last.
    s->setFocusPolicy(Qt::NoFocus);
    s->setRange(0, 100);
    s->setStyleSheet(QLatin1String(style));
    return s;
}

QLabel *timeLabel()
{
    // Each call makes a new label, and the dashed placeholder, with its three leading spaces, is
    // its first text.
    return new TimeLabel(QStringLiteral("   --:--:--"));
}

} // namespace

void DRUI::BuildUi()
{
    // Deleting the old root takes every widget under it along, which is why the play list pointer
    // is reset further down.
    delete m_pContentRoot;
    // Built in place, under the central widget's style sheet, and every
    // page joins the tree before the page stack shows one: each widget is
    // then polished once, with the style it keeps, not once on its own and
    // again when the tree moves under the central widget.
    m_pContentRoot = new QWidget(centralWidget());
    auto *root = tightBox<QVBoxLayout>(m_pContentRoot);

    // Menu strip with its six buttons.
    auto *stripBox = new QVBoxLayout;
    m_pMenuStrip = new QLabel;
    m_pMenuStrip->setStyleSheet(QLatin1String(styles::kMenuStrip));
    // The strip is as wide as the window at build time and 22 pixels high, which leaves room for
    // the 20-pixel buttons placed at y = 1.
    m_pMenuStrip->setMinimumSize(width(), 22);
    // Menu numbers run from 1 to 6, and button n sits at x = (n - 1) * 100; menu 3, for example,
    // lands at x = 200, so the six 100-pixel buttons cover 600 pixels side by side.
    for (int menu = 1; menu <= 6; ++menu)
        CreateMenuButton(menu, (menu - 1) * 100, m_pMenuStrip);
    stripBox->addWidget(m_pMenuStrip);
    // The stretch factors 1, 60 and 10 share the height between strip, pages and control bar,
    // though the bar's fixed 90-pixel height bounds its part.
    root->addLayout(stripBox, 1);

    // Pages beside the (hidden) play list.
    auto *middle = tightBox<QHBoxLayout>();
    m_pPageStack->setContentsMargins(0, 0, 0, 0);
    // The stack takes stretch 8 against the play list's 2 in this row; EnsurePlayListTable finds
    // this row as the stack's parent layout.
    middle->addLayout(m_pPageStack, 8);
    root->addLayout(middle, 60);
    // Pages are added in the order start, disc menu, video, and the StartPage and DiscMenuPage
    // indexes used with setCurrentIndex rely on that order.
    m_pPageStack->addWidget(BuildStartPage());
    m_pPageStack->addWidget(BuildDiscMenuPage());
    m_pPageStack->addWidget(BuildVideoPage());
    m_pPageStack->setCurrentIndex(StartPage);
    // Cleared so that EnsurePlayListTable builds a new table instead of returning early on the old
    // pointer.
    m_pPlayListTable = nullptr; // went with the old tree
    // With m_bPlayListLater set, the table is left for a later EnsurePlayListTable call.
    if (!m_bPlayListLater)
        EnsurePlayListTable();

    // The control bar is built here, so the buttons and sliders exist before the connect calls
    // below use their pointers.
    root->addWidget(BuildControlBar(), 10);

    // Submenus that playback fills; the menu strip hangs them in its menus.
    for (QMenu **menu : {&m_pAudioTrackMenu, &m_pSubtitleTrackMenu, &m_pChannelMenu, &m_pTitleMenu,
                         &m_pChapterMenu, &m_pRecentMenu}) {
        // Each old submenu is deleted and replaced by a new one parented to the window, so it
        // lives with the window rather than with the rebuilt tree.
        delete *menu;
        *menu = new QMenu(this);
    }
    m_pAudioTrackMenu->setObjectName(QStringLiteral("audioTrackMenu"));
    m_pSubtitleTrackMenu->setObjectName(QStringLiteral("subtitleTrackMenu"));
    m_pChannelMenu->setObjectName(QStringLiteral("channelMenu"));
    m_pTitleMenu->setObjectName(QStringLiteral("titleMenu"));
    m_pChapterMenu->setObjectName(QStringLiteral("chapterMenu"));
    m_pRecentMenu->setObjectName(QStringLiteral("recentFilesMenu"));
    // Runs after m_pRecentMenu has been replaced, so the recent files fill the new menu.
    LoadRecentFiles();

    connect(m_pPlayBtn, &QPushButton::clicked, this, &DRUI::VideoPlay);
    connect(m_pStopBtn, &QPushButton::clicked, this, &DRUI::StopBtn);
    connect(m_pPreBtn, &QPushButton::clicked, this, &DRUI::PlayPre);
    connect(m_pNextBtn, &QPushButton::clicked, this, &DRUI::PlayNext);
    connect(m_pVolumeBtn, &QPushButton::clicked, this, &DRUI::VolumeBtn);
    connect(m_pFullScreenBtn, &QPushButton::clicked, this, &DRUI::FullScreenBtn);
    connect(m_pSeekBar, &QSlider::sliderPressed, this, &DRUI::SliderPress);
    connect(m_pSeekBar, &QSlider::sliderMoved, this, &DRUI::SliderSeek);
    connect(m_pSeekBar, &QSlider::sliderReleased, this, &DRUI::SliderRelease);
    // Only sliderMoved is connected for the volume: a click on the groove changes the value
    // without emitting it, so such clicks never reach VolumeSliderSeek.
    connect(m_pVolumeSlider, &QSlider::sliderMoved, this, &DRUI::VolumeSliderSeek);
    // Runs last, once the submenus and buttons made above exist.
    BuildMenus();
}

QWidget *DRUI::BuildStartPage()
{
    // The page is itself a label, so its pixmap is the background behind the layouts set on it.
    auto *page = new QLabel;
    page->setScaledContents(true);
    // Scaled once to the size a parentless label starts with; the label then
    // stretches it to whatever size the page takes. Decoding straight at that
    // size lets the JPEG decoder skip most of the work at start-up.
    QImageReader background(QStringLiteral(":/image/bg.jpg"));
    // For example, a 1920x1080 image and a 640x480 label give 640x360, because the scaling keeps
    // the aspect ratio inside the label's size.
    background.setScaledSize(background.size().scaled(page->size(), Qt::KeepAspectRatio));
    page->setPixmap(QPixmap::fromImage(background.read()));

    m_pStartTitle = titleLabel();
    m_pStartTitle->setText(text("MainWnd/ProTitle"));

    auto *upper = new QVBoxLayout;
    upper->addStretch(1);
    upper->addWidget(m_pStartTitle);
    upper->addStretch(2);

    auto *lower = new QVBoxLayout;
    // The 280-pixel left margin moves both buttons right of the page edge; the spacings of 50 and
    // 100 set the gap between the buttons and the room below them.
    lower->setContentsMargins(280, 0, 0, 0);
    auto *openFile = CreateStartPageButton("MainWnd/OpenFile", ":/image/MoviesFolder.png");
    auto *openFolder = CreateStartPageButton("MainWnd/OpenFolder", ":/image/disc.png");
    connect(openFile, &QPushButton::clicked, this, &DRUI::btnOpenFile);
    connect(openFolder, &QPushButton::clicked, this, &DRUI::btnLoadBDPath);
    lower->addWidget(openFile);
    lower->addSpacing(50);
    lower->addWidget(openFolder);
    lower->addSpacing(100);

    // The two halves get equal height, and in the top half the stretches 1 and 2 put the title a
    // third of the way down.
    auto *halves = new QVBoxLayout;
    halves->addLayout(upper, 1);
    halves->addLayout(lower, 1);
    auto *outer = tightBox<QHBoxLayout>(page);
    outer->addLayout(halves);
    return page;
}

QWidget *DRUI::BuildDiscMenuPage()
{
    // The label is also the page itself and later takes the disc's thumbnail as its scaled
    // background.
    m_pDiscBackground = new QLabel;
    m_pDiscBackground->setObjectName(QStringLiteral("discBackground"));
    m_pDiscBackground->setScaledContents(true);
    m_pDiscTitle = titleLabel();

    // The menu is placed in the page's layout like an ordinary widget, and its five entries are
    // the page's controls.
    m_pDiscMenu = new QMenu;
    m_pDiscMenu->setObjectName(QStringLiteral("discMenu"));
    m_pDiscMenu->setStyleSheet(QLatin1String(styles::kDiscMenu));
    m_pDiscMenu->setFont(calibri(20, true));
    setWhiteText(m_pDiscMenu);
    m_pPlayMovieAction = m_pDiscMenu->addAction(text("MainWnd/PlayMovie"));
    m_pChapterAction = m_pDiscMenu->addAction(text("MainWnd/Chapter"));
    m_pAudioAction = m_pDiscMenu->addAction(text("MainWnd/Audio"));
    m_pSubtitleAction = m_pDiscMenu->addAction(text("MainWnd/Subtitle"));
    m_pOtherTitlesAction = m_pDiscMenu->addAction(text("MainWnd/OtherTitles"));
    // The old disc's menus hung under the entries just replaced.
    for (QMenu **menu : {&m_pDiscChapterMenu, &m_pDiscAudioMenu, &m_pDiscSubtitleMenu, &m_pDiscTitlesMenu}) {
        // Each pointer is set to null after the delete, so BuildDiscMenus, which calls deleteLater
        // on any non-null menu, leaves the freed ones alone.
        delete *menu;
        *menu = nullptr;
    }
    // The selected entries lived in those menus, so they are cleared along with them.
    m_pSelectedAudio = m_pSelectedSubtitle = nullptr;
    // BDMenuOperate tells which submenu an entry came from by the action's parent, so entries from
    // the submenus hung here later are handled by this slot as well.
    connect(m_pDiscMenu, &QMenu::triggered, this, &DRUI::BDMenuOperate);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_pDiscTitle);
    auto *menuColumn = tightBox<QVBoxLayout>();
    menuColumn->addWidget(m_pDiscMenu);
    // The stretch of 5 below keeps the menu at the top of its column; the title row and the menu
    // column share the height 3 to 7.
    menuColumn->addStretch(5);

    auto *outer = tightBox<QVBoxLayout>(m_pDiscBackground);
    outer->addLayout(titleRow, 3);
    outer->addLayout(menuColumn, 7);
    return m_pDiscBackground;
}

QWidget *DRUI::BuildVideoPage()
{
    auto *page = new QWidget;
    m_pVideoSurface = new QLabel;
    // The engine draws into this widget's X window. It is made just after the
    // first frame (or when an engine asks for it): a native child makes its
    // ancestors native too, and those windows cost the first frame time.
    m_pVideoSurface->installEventFilter(this);
    auto *box = tightBox<QHBoxLayout>(page);
    box->addWidget(m_pVideoSurface);
    return page;
}

QWidget *DRUI::BuildControlBar()
{
    m_pControlBar = new QLabel;
    // The fixed 90 pixels are split 1 to 10 between the time row and the button row below.
    m_pControlBar->setFixedHeight(90);

    m_pElapsedLabel = timeLabel();
    m_pTotalLabel = timeLabel();
    m_pSeekBar = slider(styles::kSeekBar);
    m_pSeekBar->setEnabled(false);
    // Events for the seek bar pass through the window's eventFilter before the slider sees them,
    // and the same holds for the volume slider below.
    m_pSeekBar->installEventFilter(this);
    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(0);
    timeRow->addWidget(m_pElapsedLabel);
    timeRow->addWidget(m_pSeekBar);
    timeRow->addWidget(m_pTotalLabel);

    m_pNowPlaying = new QLabel;
    m_pNowPlaying->setObjectName(QStringLiteral("nowPlaying"));
    m_pNowPlaying->setStyleSheet(QLatin1String(styles::kNowPlaying));
    m_pNowPlaying->setFont(calibri(10, true));
    m_pNowPlaying->setWordWrap(true);

    m_pStopBtn = CreateTransportButton(":/image/stop.png");
    m_pPlayBtn = CreateTransportButton(":/image/play.png");
    // play.png still sets the icon size and the first button size before m_playIcon replaces the
    // picture shown.
    m_pPlayBtn->setIcon(m_playIcon);
    m_pPreBtn = CreateTransportButton(":/image/pre.png");
    m_pNextBtn = CreateTransportButton(":/image/next.png");
    m_pVolumeBtn = CreateTransportButton(":/image/volume.png");
    m_pFullScreenBtn = CreateTransportButton(":/image/fullscreen.png");
    m_pVolumeSlider = slider(styles::kVolumeSlider);
    m_pVolumeSlider->setValue(50);
    m_pVolumeSlider->installEventFilter(this);

    // These names are what findChild lookups and style-sheet selectors match against.
    m_pSeekBar->setObjectName(QStringLiteral("seekBar"));
    m_pVolumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_pElapsedLabel->setObjectName(QStringLiteral("elapsedLabel"));
    m_pTotalLabel->setObjectName(QStringLiteral("totalLabel"));
    m_pPlayBtn->setObjectName(QStringLiteral("playButton"));
    m_pStopBtn->setObjectName(QStringLiteral("stopButton"));
    m_pVolumeBtn->setObjectName(QStringLiteral("volumeButton"));
    m_pPreBtn->setObjectName(QStringLiteral("previousButton"));
    m_pNextBtn->setObjectName(QStringLiteral("nextButton"));
    m_pFullScreenBtn->setObjectName(QStringLiteral("fullScreenButton"));

    auto *transport = new QHBoxLayout;
    transport->setSpacing(0);
    // The transport buttons run left to right in the order stop, play, previous, next.
    for (QPushButton *b : {m_pStopBtn, m_pPlayBtn, m_pPreBtn, m_pNextBtn})
        transport->addWidget(b);

    auto *buttonRow = new QWidget;
    buttonRow->setStyleSheet(QLatin1String(styles::kButtonRow));
    // The now-playing text sits at the left, the transport group sits centred between two equal
    // stretches, and the volume and full-screen controls sit at the right.
    auto *rowBox = new QHBoxLayout(buttonRow);
    rowBox->addWidget(m_pNowPlaying);
    rowBox->addStretch(4);
    rowBox->addLayout(transport);
    rowBox->addStretch(4);
    rowBox->addWidget(m_pVolumeBtn);
    rowBox->addWidget(m_pVolumeSlider);
    rowBox->addWidget(m_pFullScreenBtn);

    auto *bar = tightBox<QVBoxLayout>(m_pControlBar);
    bar->addLayout(timeRow, 1);
    bar->addWidget(buttonRow, 10);
    return m_pControlBar;
}

QPushButton *DRUI::CreateMenuButton(int menuNumber, int x, QWidget *strip)
{
    static const char *const keys[] = {"MainWnd/File",  "MainWnd/Controls", "MainWnd/Video",
                                       "MainWnd/Audio", "MainWnd/Tools",    "MainWnd/Help"};
    // Numbers outside 1 to 6 return null without making a button, which also keeps keys and
    // m_pMenuButtons from being indexed out of range.
    if (menuNumber < 1 || menuNumber > 6)
        return nullptr;
    auto *button = new QPushButton(text(keys[menuNumber - 1]), strip);
    button->setObjectName(QStringLiteral("menuButton%1").arg(menuNumber));
    // The geometry is absolute within the strip, not set by a layout: x comes from the caller, y
    // is 1, and each button is 100 by 20 pixels.
    button->setGeometry(x, 1, 100, 20);
    button->setFont(calibri(11));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QLatin1String(styles::kMenuButton));
    button->setFocusPolicy(Qt::NoFocus);
    // A second call with the same number replaces the stored pointer.
    m_pMenuButtons[menuNumber - 1] = button;
    return button;
}

QPushButton *DRUI::CreateStartPageButton(const char *textKey, const char *icon)
{
    // The three spaces before the text put a gap between the icon and the words.
    auto *button = new QPushButton(QStringLiteral("   ") + text(textKey));
    const QPixmap picture{QString::fromLatin1(icon)};
    button->setIcon(picture);
    // The icon size equals the picture's own size, so the icon is drawn unscaled.
    button->setIconSize(picture.size());
    button->setFont(calibri(20, true));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMaximumWidth(300);
    button->setMinimumHeight(85);
    button->setStyleSheet(QLatin1String(styles::kStartButton));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton *DRUI::CreateTransportButton(const char *icon)
{
    auto *button = new QPushButton;
    const QPixmap picture{QString::fromLatin1(icon)};
    button->setIcon(picture);
    button->setIconSize(picture.size());
    // The button starts out exactly as large as its picture.
    button->resize(picture.size());
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Space must never "click" the last button clicked.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void DRUI::EnsurePlayListTable()
{
    // Returns early when a table already exists, so repeated calls never add a second one.
    if (m_pPlayListTable)
        return;
    // Hidden before it joins the layout, so it never shows for a moment.
    CreatePlayListTable()->hide();
    // Beside the pages, in the row that holds them.
    static_cast<QBoxLayout *>(m_pPageStack->parent())->addWidget(m_pPlayListTable, 2);
}

QTableWidget *DRUI::CreatePlayListTable()
{
    m_pPlayListTable = new QTableWidget;
    // With mouse tracking, the table gets move events even when no button is pressed.
    m_pPlayListTable->setAttribute(Qt::WA_MouseTracking);
    m_pPlayListTable->setColumnCount(1);
    m_pPlayListTable->setColumnWidth(0, 200);
    // A header height of 0 hides the header while its settings still apply: the single column
    // starts at 200 pixels and stretches to the table's width.
    m_pPlayListTable->horizontalHeader()->setMaximumHeight(0);
    m_pPlayListTable->horizontalHeader()->setStretchLastSection(true);
    m_pPlayListTable->horizontalHeader()->setHighlightSections(false);
    m_pPlayListTable->verticalHeader()->hide();
    m_pPlayListTable->setStyleSheet(QLatin1String(styles::kPlayListTable));
    m_pPlayListTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pPlayListTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pPlayListTable->setObjectName(QStringLiteral("playListTable"));
    connect(m_pPlayListTable, &QTableWidget::cellDoubleClicked, this, &DRUI::PlayListItemDoubleClick);
    // The table is returned as well as stored, so EnsurePlayListTable can hide it in the same
    // statement.
    return m_pPlayListTable;
}
