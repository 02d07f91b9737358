// The control bar's time labels: a new text must cover the old one wholly,
// although the label skips the background painting to stay cheap.

#include "mainwindow/timelabel.h"

#include <QImage>
#include <QScreen>
#include <QTest>

namespace {

// What the label left in its window's backing store: on the offscreen
// platform a window grab reads the backing store itself, stale pixels and
// all, where QWidget::grab() would paint the label afresh.
QImage backingStorePixels(QWidget *label)
{
    return label->screen()->grabWindow(label->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int brightPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 128;
    return count;
}

} // namespace

class TimeLabelTest : public QObject
{
    Q_OBJECT
private slots:
    void newTextCoversTheOld_data()
    {
        QTest::addColumn<QStringList>("earlier");
        QTest::addColumn<QString>("last");
        QTest::newRow("wide digits, then narrow") << QStringList{"88:88:88"} << "11:11:11";
        QTest::newRow("dashes, then a time") << QStringList{"   --:--:--"} << "00:00:00 ";
        QTest::newRow("a playback, then its end")
            << QStringList{"   --:--:--", "00:00:01 ", "00:00:02 ", "01:00:00 "} << "00:00:00 ";
    }
    void newTextCoversTheOld()
    {
        QFETCH(QStringList, earlier);
        QFETCH(QString, last);
        TimeLabel used(earlier.first());
        used.show();
        QVERIFY(QTest::qWaitForWindowExposed(&used));
        for (const QString &text : earlier + QStringList{last}) {
            used.setText(text);
            used.repaint();
        }

        TimeLabel fresh(last);
        const QImage expected = fresh.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(brightPixels(expected) > 20); // the digits were drawn at all
        const QImage seen = backingStorePixels(&used);
        QCOMPARE(seen.size(), expected.size());
        QCOMPARE(brightPixels(seen), brightPixels(expected));
        QVERIFY(seen == expected);
    }

    void fixedSizeSoTextsNeverRelayout()
    {
        TimeLabel label(QStringLiteral("   --:--:--"));
        QCOMPARE(label.minimumSize(), label.maximumSize());
        QCOMPARE(label.width(), 50);
        QVERIFY(label.testAttribute(Qt::WA_OpaquePaintEvent));
        const QSize before = label.size();
        label.setText(QStringLiteral("100:00:00 "));
        QCOMPARE(label.size(), before);
    }
};

QTEST_MAIN(TimeLabelTest)
#include "timelabeltest.moc"
