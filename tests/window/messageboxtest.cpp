// The program's own message box: how it closes, what it reports, and that a
// long message stays inside its fixed size.

#include "ui/messagebox.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class MessageBoxTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row names one way to close the box in "how": 0 clicks the OK button, 1 right-clicks the
    // box at (390, 170), near the lower right corner of its 400x180 size, and 2 right-clicks the
    // message label. "result" is the value the box's result field must then hold: 0 for OK and 1
    // for either right click.
    void closesWithItsResult_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << 0 << 0;
        QTest::newRow("right click") << 1 << 1;
        QTest::newRow("right click on the message") << 2 << 1;
    }

    void closesWithItsResult()
    {
        QFETCH(int, how);
        QFETCH(int, result);
        CMessageBox box;
        box.ShowInformation(QStringLiteral("Not a disc."));
        // exec() below runs its own event loop and blocks, so the click is queued on a timer with
        // the box as context. It fires 100 ms into that loop, once the box is showing.
        QTimer::singleShot(100, &box, [&] {
            if (how == 0)
                QTest::mouseClick(box.findChild<QPushButton *>("okButton"), Qt::LeftButton);
            else if (how == 1)
                QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(390, 170));
            else
                QTest::mouseClick(box.BodyLabel(), Qt::RightButton);
        });
        QTimer::singleShot(5000, &box, &QDialog::reject); // never hang
        box.exec();
        QCOMPARE(box.result, result);
        // Closing by any of the three ways must also hide the box, not merely return from exec().
        QVERIFY(!box.isVisible());
    }

    void leftDragMovesTheBox()
    {
        CMessageBox box;
        box.ShowInformation(QStringLiteral("Drag me."));
        box.move(100, 100);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QPoint start = box.pos();
        // Pressing at (200, 10) and moving to (230, 50) with the left button held must shift the
        // box by exactly the pointer's offset, (30, 40).
        QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(200, 10));
        QMouseEvent move(QEvent::MouseMove, QPointF(230, 50), box.mapToGlobal(QPointF(230, 50)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &move);
        QCOMPARE(box.pos(), start + QPoint(30, 40));
        // Both buttons held: no move.
        QMouseEvent both(QEvent::MouseMove, QPointF(260, 80), box.mapToGlobal(QPointF(260, 80)),
                         Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &both);
        QCOMPARE(box.pos(), start + QPoint(30, 40));
    }

    void aLongMessageWrapsInsideTheFixedBox()
    {
        CMessageBox box;
        const QString text = QStringLiteral("This folder holds neither a Blu-ray nor a DVD tree. ").repeated(6);
        box.ShowInformation(text);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.size(), QSize(400, 180));
        QLabel *body = box.BodyLabel();
        QVERIFY(body->wordWrap());
        QCOMPARE(body->text(), text);
        // geometry() is relative to the box, so a right edge below 400 keeps the label inside the
        // fixed width checked above.
        QVERIFY(body->geometry().right() < 400);
        // Wrapped onto several lines rather than cut to one.
        QVERIFY(body->heightForWidth(body->width()) > 2 * body->fontMetrics().height());
    }
};

QTEST_MAIN(MessageBoxTest)
#include "messageboxtest.moc"
