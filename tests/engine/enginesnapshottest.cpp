/*
 * Runs IsEngineSnapshotName over folder and name pairs and compares each result with the expected
 * flag. The accepted rows are an absolute folder ending in a slash, then exactly four ASCII digits
 * and a lower-case ".png". Each rejected row breaks one part of that form.
 */
#include "engine/enginesnapshot.h"

#include <QTest>

using namespace engine;

class EngineSnapshotTest : public QObject
{
    Q_OBJECT
private slots:
    void name_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");

        const QString f = QStringLiteral("/tmp/data/Velmora BluRay Player/");
        QTest::newRow("first") << f << f + "0001.png" << true;
        QTest::newRow("last four-digit") << f + "" << f + "9999.png" << true;
        QTest::newRow("non-ascii folder")
            << QString::fromUtf8("/tmp/d\xc3\xa9j\xc3\xa0/") << QString::fromUtf8("/tmp/d\xc3\xa9j\xc3\xa0/0042.png")
            << true;

        QTest::newRow("injected tag") << f << "/home/user/notes.txt" << false;
        QTest::newRow("other folder") << f << "/tmp/other/0001.png" << false;
        // This path has every character of the folder up to the folder's final slash, so a check
        // that ignored that slash would accept it.
        QTest::newRow("sibling folder sharing the prefix")
            << f << "/tmp/data/Velmora BluRay Player2/0001.png" << false;
        QTest::newRow("three digits") << f << f + "001.png" << false;
        QTest::newRow("five digits") << f << f + "00001.png" << false;
        QTest::newRow("letters") << f << f + "00a1.png" << false;
        QTest::newRow("non-ascii digits") << f << f + QString::fromUtf8("00\xd9\xa1\xd9\xa2.png") << false;
        QTest::newRow("upper-case extension") << f << f + "0001.PNG" << false;
        QTest::newRow("other extension") << f << f + "0001.jpg" << false;
        QTest::newRow("extension appended") << f << f + "0001.png.txt" << false;
        QTest::newRow("line break after") << f << f + "0001.png\n" << false;
        QTest::newRow("subfolder") << f << f + "a/0001.png" << false;
        QTest::newRow("parent folder") << f << f + "../0001.png" << false;
        // These names keep the accepted length, so a length check alone would pass them; each
        // character must be tested.
        QTest::newRow("slash among digits, same length") << f << f + "0/01.png" << false;
        QTest::newRow("dots among digits, same length") << f << f + "..01.png" << false;
        // The folder is compared with case kept, so an upper-cased copy counts as another folder.
        QTest::newRow("case differs in folder") << f << f.toUpper() + "0001.png" << false;

        // Without the trailing slash the digits would join the last folder name instead of naming
        // a file inside it.
        QTest::newRow("folder without trailing slash")
            << "/tmp/data" << "/tmp/data0001.png" << false;
        QTest::newRow("relative folder") << "data/" << "data/0001.png" << false;
        QTest::newRow("empty folder") << "" << "0001.png" << false;
    }
    void name()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(IsEngineSnapshotName(folder, name), accepted);
    }
};

QTEST_GUILESS_MAIN(EngineSnapshotTest)
#include "enginesnapshottest.moc"
