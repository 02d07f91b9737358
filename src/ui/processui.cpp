/*
 * Builds the preferences dialog where the user picks the snapshot folder and the image format, and
 * hands both back to the caller. The constructor only sets window properties; BuildContents reads
 * the stored folder and creates every child widget, so SetFormatIndex must come before it for the
 * format box to start on that index. Browse and Open act on the folder held in memory; only OK
 * writes it to the file and copies the box's index into the format index, while Cancel and the
 * close button leave the result at 1 and the index unchanged. The left button drags the frameless
 * window.
 */
#include "ui/processui.h"

#include "platform/platform.h"
#include "ui/outputpath.h"
#include "ui/textcatalogue.h"
#include "ui/uihelpers.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using ui::calibri;
using ui::text;

const char kTextButton[] =
    "QPushButton{background-color:rgb(48, 81, 109);color:white;border-radius:5px;"
    "border:2px groove white;border-style:outset;}"
    "QPushButton:hover{background-color:rgb(156, 156, 156);}"
    "QPushButton:pressed{background-color:rgb(156, 156, 156);border-style:inset;}";

// The label comes from the catalogue by key, and the button sits at an absolute geometry inside
// parent rather than in a layout.
QPushButton *textButton(const char *key, const QRect &geometry, QWidget *parent)
{
    auto *button = new QPushButton(text(key), parent);
    button->setGeometry(geometry);
    button->setFont(calibri(11));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QLatin1String(kTextButton));
    return button;
}

// Sizes the button to its picture and pins it to the top of parent at x with no border, so only
// the picture is drawn; with the dialog 680 wide, the minimise and close buttons land at 620 and
// 650.
QPushButton *imageButton(const char *image, int x, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    const QPixmap picture{QString::fromLatin1(image)};
    button->setIcon(picture);
    button->setIconSize(picture.size());
    button->setGeometry(x, 0, picture.width(), picture.height());
    button->setStyleSheet(QStringLiteral("border:none"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CProcessUI::CProcessUI(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(platform::FramelessDialogFlags());
    setFixedSize(680, 250);
    setWindowTitle(text("MainWnd/RegisterTitle"));
    setWindowIcon(QIcon(QStringLiteral(":/image/logo.ico")));
    setObjectName(QStringLiteral("preferencesDialog"));
}

CProcessUI::~CProcessUI() = default;

void CProcessUI::BuildContents(const QString &applicationDataFolder)
{
    m_strAppDataPath = applicationDataFolder;
    // Read once per build: later changes to the file are not seen until BuildContents runs again,
    // and Browse changes only this member.
    m_strFolder = ReadSnapshotFolder(applicationDataFolder);

    auto *titleStrip = new QLabel;
    titleStrip->setMinimumSize(width(), 40);
    titleStrip->setStyleSheet(QStringLiteral("background-color: rgb(69, 78, 93);"));
    auto *minimise = imageButton(":/image/min.png", width() - 60, titleStrip);
    auto *close = imageButton(":/image/close.png", width() - 30, titleStrip);
    minimise->setObjectName(QStringLiteral("minimiseButton"));
    close->setObjectName(QStringLiteral("closeButton"));
    auto *caption = new QLabel(text("MainWnd/Preferences"), titleStrip);
    caption->setGeometry(150, 5, 300, 30);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(calibri(12, true));
    caption->setStyleSheet(QStringLiteral("color:white;"));

    auto *panel = new QLabel;
    panel->setMinimumSize(width() - 80, 180);
    auto *folderLabel = new QLabel(text("MainWnd/SnapshotFolder") + QStringLiteral(": "), panel);
    folderLabel->setGeometry(20, 10, 150, 25);
    folderLabel->setWordWrap(true);
    folderLabel->setFont(calibri(11));
    folderLabel->setStyleSheet(QStringLiteral("color:black;"));
    m_pFolderEdit = new QLineEdit(panel);
    m_pFolderEdit->setObjectName(QStringLiteral("folderEdit"));
    m_pFolderEdit->setGeometry(180, 10, 250, 25);
    m_pFolderEdit->setFont(calibri(11));
    // Disabled, the field only displays the folder, which changes through Browse alone; the cursor
    // at 0 keeps the start of a long path in view.
    m_pFolderEdit->setEnabled(false);
    m_pFolderEdit->setText(m_strFolder);
    m_pFolderEdit->setCursorPosition(0);
    auto *browse = textButton("MainWnd/Browse", QRect(440, 10, 80, 25), panel);
    auto *open = textButton("MainWnd/Open", QRect(530, 10, 80, 25), panel);
    browse->setObjectName(QStringLiteral("browseButton"));
    open->setObjectName(QStringLiteral("openButton"));
    auto *formatLabel = new QLabel(text("MainWnd/SnapshotFormat") + QStringLiteral(": "), panel);
    formatLabel->setGeometry(20, 40, 150, 25);
    formatLabel->setFont(calibri(11));
    formatLabel->setStyleSheet(QStringLiteral("color:black;"));
    m_pFormatBox = new QComboBox(panel);
    m_pFormatBox->setObjectName(QStringLiteral("formatBox"));
    m_pFormatBox->setGeometry(180, 40, 150, 25);
    m_pFormatBox->setFont(calibri(12));
    m_pFormatBox->addItems({QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("BMP")});
    // Uses whatever SetFormatIndex stored; the default 0 selects JPEG.
    m_pFormatBox->setCurrentIndex(m_nFormatIndex);

    auto *buttonStrip = new QLabel;
    buttonStrip->setMinimumSize(width(), 40);
    auto *ok = textButton("MainWnd/OK", QRect(220, 0, 80, 30), buttonStrip);
    auto *cancel = textButton("MainWnd/Cancel", QRect(360, 0, 80, 30), buttonStrip);
    ok->setObjectName(QStringLiteral("okButton"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *spacer = new QLabel;
    spacer->setMinimumSize(width(), 10);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(titleStrip);
    auto *panelRow = new QHBoxLayout;
    panelRow->setContentsMargins(20, 0, 0, 0);
    panelRow->addWidget(panel);
    box->addLayout(panelRow);
    box->addWidget(buttonStrip);
    box->addWidget(spacer);

    connect(minimise, &QPushButton::clicked, this, &CProcessUI::btnMinSlot);
    connect(close, &QPushButton::clicked, this, &CProcessUI::btnCloseSlot);
    connect(browse, &QPushButton::clicked, this, &CProcessUI::btnChoosePath);
    connect(open, &QPushButton::clicked, this, &CProcessUI::btnOpenFolder);
    connect(ok, &QPushButton::clicked, this, &CProcessUI::btnOK);
    connect(cancel, &QPushButton::clicked, this, &CProcessUI::btnCloseSlot);
}

QString CProcessUI::FormatName() const
{
    // Empty until BuildContents has created the box.
    return m_pFormatBox ? m_pFormatBox->currentText() : QString();
}

void CProcessUI::btnCloseSlot()
{
    close();
}

void CProcessUI::btnMinSlot()
{
    showMinimized();
}

void CProcessUI::btnChoosePath()
{
    const QString picked = QFileDialog::getExistingDirectory(
        this, QString(), QString(), QFileDialog::ShowDirsOnly | m_fileDialogOptions);
    // An empty result means the chooser was cancelled; the current folder then stays.
    if (picked.isEmpty())
        return;
    // Ensures the trailing '/': "/home/u/Pictures" becomes "/home/u/Pictures/", while "/" stays
    // "/".
    m_strFolder = picked.endsWith(QLatin1Char('/')) ? picked : picked + QLatin1Char('/');
    m_pFolderEdit->setText(m_strFolder);
    m_pFolderEdit->setCursorPosition(0);
}

void CProcessUI::btnOpenFolder()
{
    // A missing folder is created first so the file manager has something to open.
    if (!QFileInfo(m_strFolder).isDir())
        QDir().mkpath(m_strFolder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_strFolder));
}

void CProcessUI::btnOK()
{
    m_nFormatIndex = m_pFormatBox->currentIndex();
    // A failed write is not the user's to fix here: the dialog still closes
    // as accepted and the format is still taken over.
    WriteSnapshotFolder(m_strAppDataPath, m_strFolder);
    m_nResult = 0;
    close();
}

void CProcessUI::mousePressEvent(QMouseEvent *event)
{
    // Buttons other than the left one get QDialog's own handling, so only the left button starts a
    // drag.
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The offset from the frame's top-left corner stays fixed while mouseMoveEvent moves the
    // window under the cursor.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void CProcessUI::mouseMoveEvent(QMouseEvent *event)
{
    // The drag goes on only while the left button is the sole button held; any other combination
    // falls back to QDialog.
    if (event->buttons() != Qt::LeftButton) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}
