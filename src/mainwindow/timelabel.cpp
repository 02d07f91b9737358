#include "mainwindow/timelabel.h"

#include <QPainter>

TimeLabel::TimeLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setFont(QFont(QStringLiteral("Calibri"), 10));
    // The background is painted here, so the label needs no style sheet of
    // its own; the palette gives the text colour.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::Text, Qt::white);
    setPalette(colours);
    setFixedSize(50, sizeHint().height());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimeLabel::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
    }
    QLabel::paintEvent(event);
}
