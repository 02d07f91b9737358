#pragma once
// The elapsed-time and total-time labels of the control bar. Their text
// changes twice a second while a clip plays, so they are made cheap to
// update: a fixed size (a new text never asks the layout for anything) and
// an opaque paint (nothing behind them is repainted). Being opaque, the
// label must cover every one of its pixels itself on each paint; a style
// sheet's background is not drawn for an opaque widget, and old digits
// would stay under the new ones.

#include <QLabel>

class TimeLabel : public QLabel
{
    Q_OBJECT

public:
    // Calibri 10, white on black, 50 pixels wide.
    explicit TimeLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
