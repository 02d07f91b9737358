/*
 * Table-driven tests of the navigation helpers that turn a request into a NavAction. One group
 * checks how a chapter step picks a seek target from millisecond marks and a position in seconds.
 * Another checks how a play-list step picks the neighbouring entry. StepAction is checked for
 * choosing between these from a StepContext, and OpenItemAction and PositionSeconds are checked on
 * their own. Rows state the expected kind, seek seconds, row, path and whether playback is stopped
 * first. StepDirection and NavAction::Kind are declared as metatypes so they can be table columns.
 */
#include "playlist/navigation.h"

#include <QLocale>
#include <QTest>

using playlist::NavAction;
using playlist::StepDirection;
using Kind = NavAction::Kind;

// Needed so addColumn and QFETCH can carry these enums by value.
Q_DECLARE_METATYPE(StepDirection)
Q_DECLARE_METATYPE(NavAction::Kind)

namespace {

// Play-list entry with only type and path set; the rows below name type 1 as DVD and 2 as Blu-ray.
PLAY_LIST_INFO entry(const QString &path, qint32 type = 0)
{
    PLAY_LIST_INFO info;
    info.nType = type;
    info.strPath = path;
    return info;
}

// Model filled by one Append call, keeping the given order.
playlist::PlayListModel modelOf(const QList<PLAY_LIST_INFO> &items)
{
    playlist::PlayListModel model;
    model.Append(items);
    return model;
}

// Chapter starts in milliseconds: 0, 300, 600 and 900 seconds.
const QList<qint32> kMarks{0, 300000, 600000, 900000};

const StepDirection Prev = StepDirection::Previous;
const StepDirection Next = StepDirection::Next;

} // namespace

class NavigationTest : public QObject
{
    Q_OBJECT
private slots:
    void chapterStep_data()
    {
        QTest::addColumn<QList<qint32>>("marks");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<StepDirection>("direction");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("seek");
        // Previous needs two marks before the position, the current chapter start and the one
        // before it. At 200 s only 0 lies before, so there is nothing to go to.
        QTest::newRow("200 prev: first chapter") << kMarks << qint64(200) << Prev << Kind::Nothing << 0;
        QTest::newRow("200 next") << kMarks << qint64(200) << Next << Kind::Seek << 300;
        // A mark equal to the position counts as the current chapter start, so only 0 lies
        // strictly before 300.
        QTest::newRow("300 prev: the mark itself not counted")
            << kMarks << qint64(300) << Prev << Kind::Nothing << 0;
        QTest::newRow("300 next") << kMarks << qint64(300) << Next << Kind::Seek << 600;
        // Marks 0 and 300 lie before 450; 300 is the current chapter start, so the target is 0.
        QTest::newRow("450 prev") << kMarks << qint64(450) << Prev << Kind::Seek << 0;
        QTest::newRow("450 next") << kMarks << qint64(450) << Next << Kind::Seek << 600;
        QTest::newRow("650 prev") << kMarks << qint64(650) << Prev << Kind::Seek << 300;
        QTest::newRow("650 next") << kMarks << qint64(650) << Next << Kind::Seek << 900;
        QTest::newRow("950 prev") << kMarks << qint64(950) << Prev << Kind::Seek << 600;
        QTest::newRow("950 next: last chapter") << kMarks << qint64(950) << Next << Kind::Nothing << 0;
        // Next wants a mark strictly after the position, and 900 is not after 900.
        QTest::newRow("900 next: on the last mark") << kMarks << qint64(900) << Next << Kind::Nothing << 0;
        QTest::newRow("0 prev") << kMarks << qint64(0) << Prev << Kind::Nothing << 0;
        // Without marks both directions give Nothing with a zero seek.
        QTest::newRow("no marks prev") << QList<qint32>{} << qint64(450) << Prev << Kind::Nothing << 0;
        QTest::newRow("no marks next") << QList<qint32>{} << qint64(450) << Next << Kind::Nothing << 0;
        // Marks are milliseconds; whole seconds are compared.
        QTest::newRow("ms truncated next") << QList<qint32>{0, 1500, 2999} << qint64(1) << Next
                                           << Kind::Seek << 2;
        // 0, 1500 and 2999 ms truncate to 0, 1 and 2 s. At 5 s all three lie before, and the
        // second-last of them, 1, is the target.
        QTest::newRow("ms truncated prev") << QList<qint32>{0, 1500, 2999} << qint64(5) << Prev
                                           << Kind::Seek << 1;
        QTest::newRow("first mark after the start")
            << QList<qint32>{120000, 240000} << qint64(60) << Next << Kind::Seek << 120;
        // Stored order is kept: counting stops at the first mark not before the position.
        QTest::newRow("unsorted prev stops early")
            << QList<qint32>{0, 700000, 300000} << qint64(500) << Prev << Kind::Nothing << 0;
        // Scanning 0, 700, 600 from the front, 700 is the first mark above 500 and wins over the
        // nearer 600.
        QTest::newRow("unsorted next takes first greater")
            << QList<qint32>{0, 700000, 600000} << qint64(500) << Next << Kind::Seek << 700;
    }
    void chapterStep()
    {
        QFETCH(QList<qint32>, marks);
        QFETCH(qint64, position);
        QFETCH(StepDirection, direction);
        QFETCH(Kind, kind);
        QFETCH(int, seek);
        // Every chapter row also expects stopFirst to stay false.
        const NavAction action = playlist::ChapterStep(marks, position, direction);
        QCOMPARE(action.kind, kind);
        QCOMPARE(action.seekSeconds, seek);
        QVERIFY(!action.stopFirst);
    }

    void playListStep_data()
    {
        QTest::addColumn<QList<PLAY_LIST_INFO>>("items");
        QTest::addColumn<QString>("current");
        QTest::addColumn<StepDirection>("direction");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("path");
        const QList<PLAY_LIST_INFO> abc{entry("/v/a.mkv"), entry("/v/b.mkv"), entry("/v/c.mkv")};
        // The current path is found by exact comparison, and the neighbour in the given direction
        // is opened. The first and last rows do not wrap around.
        QTest::newRow("middle prev") << abc << "/v/b.mkv" << Prev << Kind::OpenMediaFile << 0 << "/v/a.mkv";
        QTest::newRow("middle next") << abc << "/v/b.mkv" << Next << Kind::OpenMediaFile << 2 << "/v/c.mkv";
        QTest::newRow("first prev: no wrap") << abc << "/v/a.mkv" << Prev << Kind::Nothing << -1 << "";
        QTest::newRow("first next") << abc << "/v/a.mkv" << Next << Kind::OpenMediaFile << 1 << "/v/b.mkv";
        QTest::newRow("last next: no wrap") << abc << "/v/c.mkv" << Next << Kind::Nothing << -1 << "";
        QTest::newRow("last prev") << abc << "/v/c.mkv" << Prev << Kind::OpenMediaFile << 1 << "/v/b.mkv";
        QTest::newRow("absent") << abc << "/v/z.mkv" << Next << Kind::Nothing << -1 << "";
        // Paths compare case-sensitively, so /v/B.mkv matches no entry.
        QTest::newRow("case differs: absent") << abc << "/v/B.mkv" << Prev << Kind::Nothing << -1 << "";
        QTest::newRow("single prev") << QList<PLAY_LIST_INFO>{entry("/v/a.mkv")} << "/v/a.mkv" << Prev
                                     << Kind::Nothing << -1 << "";
        QTest::newRow("single next") << QList<PLAY_LIST_INFO>{entry("/v/a.mkv")} << "/v/a.mkv" << Next
                                     << Kind::Nothing << -1 << "";
        QTest::newRow("empty") << QList<PLAY_LIST_INFO>{} << "/v/a.mkv" << Next << Kind::Nothing << -1 << "";
        // Entries of type 1 and 2 open as disc folders rather than media files.
        const QList<PLAY_LIST_INFO> mixed{entry("/d/DVD", 1), entry("/v/a.mkv"), entry("/d/BD", 2)};
        QTest::newRow("DVD neighbour") << mixed << "/v/a.mkv" << Prev << Kind::OpenDiscFolder << 0 << "/d/DVD";
        QTest::newRow("Blu-ray neighbour") << mixed << "/v/a.mkv" << Next << Kind::OpenDiscFolder << 2 << "/d/BD";
        const QList<PLAY_LIST_INFO> dup{entry("/v/a.mkv"), entry("/v/b.mkv"), entry("/v/a.mkv")};
        // With the current path listed twice, the first copy, row 0, counts as current. Next
        // therefore gives row 1, and Previous gives nothing.
        QTest::newRow("duplicate: first occurrence counts, next")
            << dup << "/v/a.mkv" << Next << Kind::OpenMediaFile << 1 << "/v/b.mkv";
        QTest::newRow("duplicate: first occurrence counts, prev")
            << dup << "/v/a.mkv" << Prev << Kind::Nothing << -1 << "";
    }
    void playListStep()
    {
        QFETCH(QList<PLAY_LIST_INFO>, items);
        QFETCH(QString, current);
        QFETCH(StepDirection, direction);
        QFETCH(Kind, kind);
        QFETCH(int, row);
        QFETCH(QString, path);
        // A temporary model is passed, so PlayListStep must not keep a reference to it.
        const NavAction action = playlist::PlayListStep(modelOf(items), current, direction);
        QCOMPARE(action.kind, kind);
        QCOMPARE(action.row, row);
        QCOMPARE(action.path, path);
        // Playback is stopped only when something is opened.
        QCOMPARE(action.stopFirst, kind != Kind::Nothing);
    }

    void stepAction_data()
    {
        QTest::addColumn<bool>("engine");
        QTest::addColumn<int>("sourceKind");
        QTest::addColumn<QList<qint32>>("marks");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("seek");
        QTest::addColumn<QString>("path");
        // Play list a, b, c with b current at 450 s.
        QTest::newRow("before the first start") << false << 0 << kMarks << Kind::Nothing << 0 << "";
        QTest::newRow("before the first start, Blu-ray") << false << 2 << kMarks << Kind::Nothing << 0 << "";
        // Source kinds 0 and 1 step through the play list from b to c, and the chapter marks are
        // not used.
        QTest::newRow("file: play list") << true << 0 << kMarks << Kind::OpenMediaFile << 0 << "/v/c.mkv";
        QTest::newRow("DVD: play list") << true << 1 << kMarks << Kind::OpenMediaFile << 0 << "/v/c.mkv";
        // Source kind 2 steps by chapters: 450 s with kMarks gives 600. With no marks the result
        // is Nothing, with no fallback to the play list.
        QTest::newRow("Blu-ray: chapters, not the play list") << true << 2 << kMarks << Kind::Seek << 600 << "";
        QTest::newRow("Blu-ray without a chapter entry") << true << 2 << QList<qint32>{} << Kind::Nothing << 0 << "";
    }
    void stepAction()
    {
        QFETCH(bool, engine);
        QFETCH(int, sourceKind);
        QFETCH(QList<qint32>, marks);
        QFETCH(Kind, kind);
        QFETCH(int, seek);
        QFETCH(QString, path);
        // Same three entries as in playListStep; only engineStarted, sourceKind and the marks
        // change per row.
        const auto model = modelOf({entry("/v/a.mkv"), entry("/v/b.mkv"), entry("/v/c.mkv")});
        playlist::StepContext context;
        context.engineStarted = engine;
        context.sourceKind = sourceKind;
        context.currentPath = "/v/b.mkv";
        context.positionSeconds = 450;
        context.chapterMarksMs = marks;
        const NavAction action = playlist::StepAction(Next, context, model);
        QCOMPARE(action.kind, kind);
        QCOMPARE(action.seekSeconds, seek);
        QCOMPARE(action.path, path);
    }

    void openItemAction_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("file") << 0 << Kind::OpenMediaFile;
        QTest::newRow("DVD") << 1 << Kind::OpenDiscFolder;
        QTest::newRow("Blu-ray") << 2 << Kind::OpenDiscFolder;
        // A type outside 0 to 2 opens as a media file.
        QTest::newRow("unknown kind: as a file") << 3 << Kind::OpenMediaFile;
    }
    void openItemAction()
    {
        QFETCH(int, type);
        QFETCH(Kind, kind);
        // The path holds an apostrophe, double quotes and a line break, and is expected back
        // unchanged.
        const NavAction action = playlist::OpenItemAction(entry("/x/It's \"here\"\n.mkv", type));
        QCOMPARE(action.kind, kind);
        QVERIFY(action.stopFirst);
        QCOMPARE(action.path, QStringLiteral("/x/It's \"here\"\n.mkv"));
    }

    void positionSeconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        // Parsed as a double, truncated toward zero; text that does not parse, including nan,
        // gives 0, and 1e300 gives the largest qint64.
        QTest::newRow("whole") << "450" << qint64(450);
        QTest::newRow("fraction truncated") << "449.99" << qint64(449);
        // -1.5 gives -1 and -0.4 gives 0, so truncation is toward zero, not down.
        QTest::newRow("negative toward zero") << "-1.5" << qint64(-1);
        QTest::newRow("small negative") << "-0.4" << qint64(0);
        QTest::newRow("blanks") << " 12.0\n" << qint64(12);
        QTest::newRow("exponent") << "1e3" << qint64(1000);
        // Under the German default set below, a comma would be a decimal mark, yet this gives 0:
        // the parse does not follow the default locale.
        QTest::newRow("comma is no decimal mark") << "12,5" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("letters") << "abc" << qint64(0);
        QTest::newRow("nan") << "nan" << qint64(0);
        QTest::newRow("huge") << "1e300" << std::numeric_limits<qint64>::max();
    }
    void positionSeconds()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        // The engine prints a decimal point whatever the user's locale is.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const qint64 got = playlist::PositionSeconds(text);
        QLocale::setDefault(previous);
        QCOMPARE(got, seconds);
    }
};

QTEST_GUILESS_MAIN(NavigationTest)
#include "navigationtest.moc"
