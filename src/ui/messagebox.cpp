/*
 * Builds and runs the program's modal information box: a fixed-size frameless dialog whose
 * caption, message and OK texts come from the text catalogue. The constructor sets only window
 * flags, title, icon and size; ShowInformation creates every child widget and layout, so it has to
 * run before the dialog is shown. The public result field starts at 1 and only the OK slot sets it
 * to 0, which is how the caller tells acceptance from any other close. Pressing and moving with
 * the left button drags the window; a right click closes it.
 */
#include "ui/messagebox.h"

#include "platform/platform.h"
#include "ui/textcatalogue.h"
#include "ui/uihelpers.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog's fixed size; the caption and button strips span the full width and the OK button's x
// is a third of it (400 / 3 = 133).
constexpr int kWidth = 400;
constexpr int kHeight = 180;

constexpr char kOkButtonStyle[] =
    "QPushButton{background-color:rgb(191, 191, 191);border-radius:10px;"
    "border:2px groove white;border-style:outset;}"
    "QPushButton:hover{background-color:rgb(156, 156, 156);}"
    "QPushButton:pressed{background-color:rgb(156, 156, 156);border-style:inset;}";

QFont calibri12()
{
    return ui::calibri(12);
}

} // namespace

CMessageBox::CMessageBox()
{
    setWindowFlags(platform::FramelessDialogFlags());
    setWindowTitle(CTextCatalogue::Instance().GetText("MainWnd/FreeTitle"));
    setWindowIcon(QIcon(QStringLiteral(":/image/logo.ico")));
    setFixedSize(kWidth, kHeight);
}

void CMessageBox::ShowInformation(const QString &text)
{
    const CTextCatalogue &catalogue = CTextCatalogue::Instance();

    // The caption text is a child label at a fixed position rather than a layout item, so the
    // strip's colour fills the whole width behind it.
    auto *caption = new QLabel;
    caption->setMinimumSize(kWidth, 20);
    caption->setStyleSheet(QStringLiteral("background-color: rgb(69, 78, 93);"));
    auto *captionText = new QLabel(QStringLiteral("  ") + catalogue.GetText("Messages/MSG0403"), caption);
    captionText->setObjectName(QStringLiteral("captionText"));
    captionText->setGeometry(0, 5, kWidth, 20);
    captionText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    captionText->setFont(calibri12());
    captionText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    auto *icon = new QLabel;
    icon->setPixmap(QPixmap(QStringLiteral(":/image/information.png")));
    icon->setAlignment(Qt::AlignCenter);

    m_pBodyLabel = new QLabel(text);
    m_pBodyLabel->setObjectName(QStringLiteral("bodyLabel"));
    // Leaves 80 pixels of the width for the icon and margins; word wrap lets a long message grow
    // in height instead of width.
    m_pBodyLabel->setMinimumSize(kWidth - 80, 60);
    m_pBodyLabel->setFont(calibri12());
    m_pBodyLabel->setStyleSheet(QStringLiteral("color: black;"));
    m_pBodyLabel->setWordWrap(true);

    auto *buttonStrip = new QLabel;
    buttonStrip->setMinimumSize(kWidth, 40);
    buttonStrip->setStyleSheet(QStringLiteral("background-color: rgb(220, 220, 220);"));
    auto *ok = new QPushButton(catalogue.GetText("MainWnd/OK"), buttonStrip);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(kWidth / 3, 5, 80, 25);
    ok->setFont(calibri12());
    ok->setFlat(true);
    ok->setCursor(Qt::PointingHandCursor);
    ok->setStyleSheet(QLatin1String(kOkButtonStyle));
    connect(ok, &QPushButton::clicked, this, &CMessageBox::btnSlotOK);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(5, 0, 0, 0);
    row->addWidget(icon);
    row->addWidget(m_pBodyLabel);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    column->addWidget(buttonStrip);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(20);
    outer->addWidget(caption);
    outer->addLayout(column);
}

void CMessageBox::btnSlotOK()
{
    // close() reached any other way leaves the 1 set at construction.
    result = 0;
    close();
}

void CMessageBox::btnSlotNO()
{
    result = 1;
    close();
}

void CMessageBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Keeps the cursor's offset from the window's top-left corner: a press at (500, 300) on a
        // window at (450, 280) stores (50, 20).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        close();
    }
}

void CMessageBox::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::LeftButton) {
        // Requires the left button alone to be held; moving the cursor to (600, 400) with that
        // stored offset puts the window at (550, 380).
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
    }
}

void CMessageBox::paintEvent(QPaintEvent *)
{
    // The labels draw everything; the dialog itself adds nothing.
}
