// The computations behind the menu commands, without a window.

#include "ui/menutable.h"
#include "ui/textcatalogue.h"

#include <QTest>

class MenuTableTest : public QObject
{
    Q_OBJECT
private slots:
    void seekTargets_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("barValue");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("target");
        // 3590 + 60 would go past 3600, so the target is four seconds before the end: 3600 - 4 =
        // 3596.
        QTest::newRow("forward near the end: four seconds before it") << true << 3590 << qint64(3600) << 3596;
        QTest::newRow("forward a minute") << true << 100 << qint64(3600) << 160;
        // 3540 + 60 = 3600 does not go past the length, so the full minute is kept.
        QTest::newRow("forward to exactly the end") << true << 3540 << qint64(3600) << 3600;
        // Four seconds before the end of a 3 s clip would be -1, so the target is held at 0.
        QTest::newRow("forward on a 3 s clip: the start, not -1") << true << 0 << qint64(3) << 0;
        QTest::newRow("forward with no length known") << true << 0 << qint64(0) << 0;
        // 30 - 60 would be negative, so the target stops at 0.
        QTest::newRow("backward near the start") << false << 30 << qint64(3600) << 0;
        QTest::newRow("backward a minute") << false << 100 << qint64(3600) << 40;
    }
    void seekTargets()
    {
        QFETCH(bool, forward);
        QFETCH(int, barValue);
        QFETCH(qint64, length);
        QFETCH(int, target);
        QCOMPARE(forward ? menus::ForwardTarget(barValue, length) : menus::BackwardTarget(barValue), target);
    }

    void doubleSize_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        // The rows fit each side being the smaller of the available size and 2000 x 1360.
        QTest::newRow("1920 x 1040") << QSize(1920, 1040) << QSize(1920, 1040);
        QTest::newRow("2560 x 1400") << QSize(2560, 1400) << QSize(2000, 1360);
        QTest::newRow("1280 x 1500") << QSize(1280, 1500) << QSize(1280, 1360);
    }
    void doubleSize()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, size);
        QCOMPARE(menus::DoubleSize(available), size);
    }

    void chapterSeconds()
    {
        // Milliseconds are cut to whole seconds, not rounded: 125500 gives 125 and 999 gives 0.
        QCOMPARE(menus::ChapterSeconds(125500), 125);
        QCOMPARE(menus::ChapterSeconds(999), 0);
        QCOMPARE(menus::ChapterSeconds(3723000), 3723);
    }

    void languageItemsMarkExactlyTheCurrentKey()
    {
        // German and german differ only in case, so the match has to be exact to mark just one
        // item.
        const QList<LanguageEntry> list{{"English", "English"}, {"German", "Deutsch"}, {"german", "deutsch"}};
        const auto marked = [&](const QString &current) {
            QStringList names;
            for (const menus::LanguageItem &item : menus::LanguageItems(list, current))
                if (item.current)
                    names << item.text;
            return names;
        };
        QCOMPARE(marked("German"), QStringList({"Deutsch"}));
        QCOMPARE(marked("Klingon"), QStringList());
        QCOMPARE(marked("/English"), QStringList()); // the built-in default is no listed key
        // Items keep the list's order, and an item's key is the language key, not its display
        // name.
        QCOMPARE(menus::LanguageItems(list, "x").at(1).key, QStringLiteral("German"));
    }

    void everyEntryCarriesACommandWord()
    {
        // Handlers dispatch on these words; two entries of one menu sharing
        // one would make one of them unreachable.
        using menus::MenuId;
        for (MenuId id : {MenuId::File, MenuId::Controls, MenuId::Video, MenuId::Audio, MenuId::Tools, MenuId::Help}) {
            QStringList words;
            for (const menus::MenuEntry &entry : menus::Entries(id))
                words << QString::fromLatin1(entry.command);
            // The set would be smaller than the list if any two entries in this menu shared a
            // word.
            QCOMPARE(QSet<QString>(words.begin(), words.end()).size(), words.size());
            QVERIFY(!words.contains(QString()));
        }
    }

    void pagesAreBesideTheProgram()
    {
        const menus::WebPages pages = menus::PagesIn("/opt/velmora player");
        // The folder path is joined into a file URL as it is, and the blank in it is kept.
        QCOMPARE(pages.guide, QStringLiteral("file:///opt/velmora player/help/guide.html"));
        QCOMPARE(pages.support, QStringLiteral("file:///opt/velmora player/help/support.html"));
        QCOMPARE(pages.about, QStringLiteral("file:///opt/velmora player/help/about.html"));
    }
};

QTEST_GUILESS_MAIN(MenuTableTest)
#include "menutabletest.moc"
