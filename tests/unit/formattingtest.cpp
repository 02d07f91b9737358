/*
 * Checks FormatTimeText, which turns a count of seconds into hours:minutes:seconds text, and
 * ParseDurationSeconds, which reads such text back into seconds. Each _data slot fills rows that
 * the slot of the same name fetches by column name and compares. A round-trip slot feeds one
 * function's output to the other, and a last slot checks the AnsiToWide and WideToAnsi code-page
 * conversions on empty input.
 */
#include "util/formatting.h"

#include <QTest>

class FormattingTest : public QObject
{
    Q_OBJECT
private slots:
    void formatTimeText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << qint64(0) << QByteArray("00:00:00");
        QTest::newRow("59") << qint64(59) << QByteArray("00:00:59");
        QTest::newRow("60") << qint64(60) << QByteArray("00:01:00");
        QTest::newRow("3599") << qint64(3599) << QByteArray("00:59:59");
        QTest::newRow("3600") << qint64(3600) << QByteArray("01:00:00");
        QTest::newRow("3723") << qint64(3723) << QByteArray("01:02:03");
        // The hours field is not limited to two digits: 360000 / 3600 = 100.
        QTest::newRow("100 hours") << qint64(360000) << QByteArray("100:00:00");
        // With negative input the expected text has its sign only in the seconds field, with zero
        // hours and minutes.
        QTest::newRow("negative") << qint64(-5) << QByteArray("00:00:-5");
        // The value is past 32 bits: 10000000000 / 3600 = 2777777 with 2800 left over, and 2800 =
        // 46 * 60 + 40.
        QTest::newRow("beyond 32 bits") << qint64(10000000000LL) << QByteArray("2777777:46:40");
    }
    void formatTimeText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QByteArray, text);
        QCOMPARE(FormatTimeText(seconds), text);
    }

    void parseDurationSeconds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("h:m:s") << QByteArray("01:02:03") << qint64(3723);
        // Anything after the whole seconds is dropped: 1 * 60 + 23 = 83.
        QTest::newRow("fraction ignored") << QByteArray("00:01:23.45") << qint64(83);
        // Fields fill from hours downward, so two fields are hours and minutes: 1 * 3600 + 2 * 60
        // = 3720.
        QTest::newRow("h:m") << QByteArray("1:2") << qint64(3720);
        QTest::newRow("hours only") << QByteArray("7") << qint64(25200);
        QTest::newRow("empty") << QByteArray("") << qint64(0);
        QTest::newRow("letters") << QByteArray("N/A, bit") << qint64(0);
        // Leading blanks and a sign are accepted in each field, and each field keeps its own sign:
        // +1 h, -2 min, +3 s.
        QTest::newRow("leading blanks and sign") << QByteArray("  +1: -2:3") << qint64(3600 - 120 + 3);
        QTest::newRow("comma after seconds") << QByteArray("00:00:06.00, start") << qint64(6);
        // 999999 * 3600 = 3599996400 is larger than INT_MAX, so the sum has to be built in 64
        // bits.
        QTest::newRow("huge hours do not overflow")
            << QByteArray("999999:00:00") << qint64(999999) * 3600;
        // Beyond the int range each field is clamped to it (glibc's atoi
        // would give -1 for twenty nines): huge stays huge, sign kept.
        QTest::newRow("hours beyond int clamp to INT_MAX")
            << QByteArray("99999999999999999999") << qint64(2147483647) * 3600;
        QTest::newRow("just past INT_MAX clamps")
            << QByteArray("2147483648:0:0") << qint64(2147483647) * 3600;
        QTest::newRow("INT_MAX itself is kept")
            << QByteArray("0:0:2147483647") << qint64(2147483647);
        QTest::newRow("negative beyond int clamps to INT_MIN")
            << QByteArray("0:-99999999999999999999") << qint64(-2147483647 - 1) * 60;
        // Each field is clamped to INT_MAX first, and only then scaled and added in 64 bits.
        QTest::newRow("every field clamped, no overflow")
            << QByteArray("99999999999:99999999999:99999999999")
            << qint64(2147483647) * 3600 + qint64(2147483647) * 60 + 2147483647;
    }
    void parseDurationSeconds()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, seconds);
        QCOMPARE(ParseDurationSeconds(text), seconds);
    }

    void roundTrip()
    {
        // Every value here is non-negative and includes a three-digit hours case; each must
        // survive formatting and parsing unchanged.
        for (qint64 s : {0LL, 1LL, 61LL, 3599LL, 3601LL, 86399LL, 360000LL})
            QCOMPARE(ParseDurationSeconds(FormatTimeText(s)), s);
    }

    void codePageEmptyText()
    {
        QCOMPARE(AnsiToWide(QByteArray()), QString());
        QCOMPARE(WideToAnsi(QString()), QByteArray());
    }
};

// Makes a main() that runs the slots under a QCoreApplication; the .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(FormattingTest)
#include "formattingtest.moc"
