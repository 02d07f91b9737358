#pragma once
// The program's own message box: a small frameless dialog with a caption
// strip, an information icon, the message and one OK button. Built, placed,
// filled and run modally by its caller.

#include <QDialog>
#include <QPoint>

class QLabel;

class CMessageBox : public QDialog
{
    Q_OBJECT

public:
    CMessageBox();

    // Builds the information layout around the message. Call once, before exec().
    void ShowInformation(const QString &text);

    // 0 once OK was pressed, 1 when the box was closed any other way.
    int result = 1;

    QLabel *BodyLabel() const { return m_pBodyLabel; }

public slots:
    void btnSlotOK();
    void btnSlotNO();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint m_dragOffset;
    QLabel *m_pBodyLabel = nullptr;
};
