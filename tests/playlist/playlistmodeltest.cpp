/*
 * Tests PlayListModel and the helpers that read it. PLAY_LIST_INFO must survive a QVariant round
 * trip under its registered name, and Append must keep order and duplicates. Other tests cover how
 * a path is found and which rows get marked, the text shown for a row, and how PlanOpenMediaFiles
 * splits opened paths into new and already listed ones. Models are filled through Append by small
 * builders, and paths are matched as exact, case-sensitive strings.
 */
#include "playlist/playlistmodel.h"

#include <QTest>
#include <QVariant>

using playlist::PlayListModel;

namespace {

// Entry with type, path and duration set; other fields keep their defaults.
PLAY_LIST_INFO item(const QString &path, qint32 type = 0, const QString &duration = QString())
{
    PLAY_LIST_INFO info;
    info.nType = type;
    info.strPath = path;
    info.strDuration = duration;
    return info;
}

// Model of plain-file entries, type 0, added in the given order by one Append.
PlayListModel modelOf(const QStringList &paths)
{
    PlayListModel model;
    QList<PLAY_LIST_INFO> items;
    for (const QString &p : paths)
        items.append(item(p));
    model.Append(items);
    return model;
}

} // namespace

class PlayListModelTest : public QObject
{
    Q_OBJECT
private slots:
    void metaTypeCarriesEveryField()
    {
        // Registration must come first so the type can be looked up by its name string with the
        // same id as the compile-time one.
        playlist::RegisterPlayListTypes();
        const QMetaType byName = QMetaType::fromName("PLAY_LIST_INFO");
        QVERIFY(byName.isValid());
        QCOMPARE(byName.id(), qMetaTypeId<PLAY_LIST_INFO>());

        PLAY_LIST_INFO original = item(QStringLiteral("/discs/MOVIE"), 2, QStringLiteral("01:02:03"));
        original.nReserved = 7; // copied even though nobody reads it
        const QVariant stored = QVariant::fromValue(original);
        QCOMPARE(stored.metaType(), byName);
        const PLAY_LIST_INFO back = stored.value<PLAY_LIST_INFO>();
        QCOMPARE(back.nType, 2);
        QCOMPARE(back.nReserved, qint64(7));
        QCOMPARE(back.strPath, QStringLiteral("/discs/MOVIE"));
        QCOMPARE(back.strDuration, QStringLiteral("01:02:03"));
    }

    void appendKeepsOrderAndDuplicates()
    {
        PlayListModel model;
        // Append returns how many entries it added; an empty list adds none and leaves the model
        // empty.
        QCOMPARE(model.Append({}), 0);
        QVERIFY(model.IsEmpty());
        const QList<PLAY_LIST_INFO> first{item("/v/b.mkv"), item("/v/a.mkv")};
        QCOMPARE(model.Append(first), 2);
        // Appending a listed path again adds a third row rather than replacing row 0, and keeps
        // the new duration.
        QCOMPARE(model.Append({item("/v/b.mkv", 0, "00:00:02")}), 1);
        QCOMPARE(model.Count(), 3);
        // Comparing whole entries relies on PLAY_LIST_INFO having operator==.
        QCOMPARE(model.At(0), first.at(0));
        QCOMPARE(model.At(1), first.at(1));
        QCOMPARE(model.At(2).strDuration, QStringLiteral("00:00:02"));
        model.Clear();
        QCOMPARE(model.Count(), 0);
    }

    void findRowAndRowsToMark_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QList<int>>("marked");
        // Model: /v/a.mkv, /v/b.mkv, /v/a.mkv, /v/A.mkv, /discs/M
        QTest::newRow("duplicate path: every copy") << "/v/a.mkv" << 0 << QList<int>{0, 2};
        QTest::newRow("single") << "/v/b.mkv" << 1 << QList<int>{1};
        // Matching is exact: only row 3 has the capital A, and a trailing slash makes /discs/M/ a
        // different path.
        QTest::newRow("case differs") << "/v/A.mkv" << 3 << QList<int>{3};
        QTest::newRow("trailing slash differs") << "/discs/M/" << -1 << QList<int>{};
        QTest::newRow("absent") << "/v/z.mkv" << -1 << QList<int>{};
        QTest::newRow("empty") << "" << -1 << QList<int>{};
    }
    void findRowAndRowsToMark()
    {
        QFETCH(QString, path);
        QFETCH(int, firstRow);
        QFETCH(QList<int>, marked);
        const PlayListModel model =
            modelOf({"/v/a.mkv", "/v/b.mkv", "/v/a.mkv", "/v/A.mkv", "/discs/M"});
        QCOMPARE(model.FindRow(path), firstRow);
        QCOMPARE(model.RowsToMark(path), marked);
    }

    void rowText_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("text");
        // Row text is four blanks and the last path component. A trailing slash is skipped when
        // picking it, and a root of one or two slashes shows as one.
        QTest::newRow("file with blank") << "/videos/a b.mkv" << "    a b.mkv";
        QTest::newRow("root") << "/" << "    /";
        QTest::newRow("doubled root") << "//" << "    /";
        QTest::newRow("disc folder") << "/media/discs/MOVIE" << "    MOVIE";
        QTest::newRow("folder with trailing slash") << "/media/discs/MOVIE/" << "    MOVIE";
        QTest::newRow("short path still named") << "/mnt" << "    mnt";
        QTest::newRow("relative") << "clip.ts" << "    clip.ts";
        QTest::newRow("quotes") << "/v/\"quoted\" 'x'.mkv" << "    \"quoted\" 'x'.mkv";
        QTest::newRow("non-ASCII") << QString::fromUtf8("/v/Ünïcødé 日本.mkv")
                                   << QString::fromUtf8("    Ünïcødé 日本.mkv");
        // Line feed and tab each become U+FFFD, so the row stays on one line.
        QTest::newRow("line break stays one line")
            << "/v/a\nb\tc.mkv" << QStringLiteral("    a\uFFFDb\uFFFDc.mkv");
        // An empty path gives only the indent.
        QTest::newRow("empty") << "" << "    ";
    }
    void rowText()
    {
        QFETCH(QString, path);
        QFETCH(QString, text);
        QCOMPARE(playlist::PlayListRowText(path), text);
    }

    void planOpenMediaFiles_data()
    {
        // paths is what the user opens, open whether anything is played, append whether the play
        // list is extended, and the last two columns split the kept paths into unlisted and listed
        // ones.
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QStringList>("newPaths");
        QTest::addColumn<QStringList>("listedPaths");
        // Play list holds /v/a.mkv and /v/b.mkv.
        QTest::newRow("empty list") << QStringList{} << false << false << QStringList{}
                                    << QStringList{};
        QTest::newRow("single new") << QStringList{"/v/x.mkv"} << true << true
                                    << QStringList{"/v/x.mkv"} << QStringList{};
        QTest::newRow("single listed") << QStringList{"/v/a.mkv"} << true << false
                                       << QStringList{} << QStringList{"/v/a.mkv"};
        QTest::newRow("three new") << QStringList{"/v/z.mkv", "/v/x.mkv", "/v/y.mkv"} << true
                                   << true << QStringList{"/v/z.mkv", "/v/x.mkv", "/v/y.mkv"}
                                   << QStringList{};
        // The last path, b, is already listed, so nothing is appended even though x and y are new;
        // they still appear in newPaths.
        QTest::newRow("last listed: none appended")
            << QStringList{"/v/x.mkv", "/v/y.mkv", "/v/b.mkv"} << true << false
            << QStringList{"/v/x.mkv", "/v/y.mkv"} << QStringList{"/v/b.mkv"};
        // The last path is new, so the whole set is appended, the listed ones included, while
        // newPaths names only x.
        QTest::newRow("last new: all appended, listed ones too")
            << QStringList{"/v/a.mkv", "/v/b.mkv", "/v/x.mkv"} << true << true
            << QStringList{"/v/x.mkv"} << QStringList{"/v/a.mkv", "/v/b.mkv"};
        QTest::newRow("case differs: new") << QStringList{"/v/A.mkv"} << true << true
                                           << QStringList{"/v/A.mkv"} << QStringList{};
        // Existing paths that are no regular file are left out, as if not given.
        QTest::newRow("device and folder alone: nothing")
            << QStringList{"/dev/null", "/"} << false << false << QStringList{} << QStringList{};
        // /dev/null is skipped, so x becomes the current path, and /tmp at the end is skipped too.
        // The last kept path, a, is listed, so nothing is appended.
        QTest::newRow("device first: the next path plays")
            << QStringList{"/dev/null", "/v/x.mkv", "/v/a.mkv", "/tmp"} << true << false
            << QStringList{"/v/x.mkv"} << QStringList{"/v/a.mkv"};
    }
    void planOpenMediaFiles()
    {
        QFETCH(QStringList, paths);
        QFETCH(bool, open);
        QFETCH(bool, append);
        QFETCH(QStringList, newPaths);
        QFETCH(QStringList, listedPaths);
        // Play list used by every row: a then b.
        const PlayListModel model = modelOf({"/v/a.mkv", "/v/b.mkv"});
        const playlist::OpenFilesPlan plan = playlist::PlanOpenMediaFiles(model, paths);
        QCOMPARE(plan.open, open);
        // Expected kept paths are the input minus the three non-regular paths these rows use.
        // skippedPaths must count exactly the removed ones, and currentPath is the first kept
        // path, or empty when none is kept.
        QStringList kept = paths;
        kept.removeIf([](const QString &p) { return p == "/dev/null" || p == "/" || p == "/tmp"; });
        QCOMPARE(plan.paths, kept);
        QCOMPARE(plan.skippedPaths.size(), paths.size() - kept.size());
        QCOMPARE(plan.currentPath, kept.value(0));
        QCOMPARE(plan.appendToPlayList, append);
        QCOMPARE(plan.newPaths, newPaths);
        QCOMPARE(plan.listedPaths, listedPaths);
    }
};

QTEST_GUILESS_MAIN(PlayListModelTest)
#include "playlistmodeltest.moc"
