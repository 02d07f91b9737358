#include "mainwindow/snapshotfile.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class SnapshotFileTest : public QObject
{
    Q_OBJECT
private slots:
    void filePath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("path");
        QTest::newRow("start-up format") << "/home/u/Documents/Velmora BluRay Player/" << "JPG"
                                         << "/home/u/Documents/Velmora BluRay Player/Snapshot-2024-03-05 07-08-09.JPG";
        QTest::newRow("PNG") << "/s/" << "PNG" << "/s/Snapshot-2024-03-05 07-08-09.PNG";
        QTest::newRow("backslashes") << "C:\\shots\\" << "BMP" << "C:/shots/Snapshot-2024-03-05 07-08-09.BMP";
    }
    void filePath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, format);
        QFETCH(QString, path);
        QCOMPARE(SnapshotFilePath(folder, QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), format), path);
    }

    void folderFromOutputPathOrDocuments()
    {
        QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        const QString documents = ReadSnapshotFolder(home.filePath("nothing-here"));
        QVERIFY(documents.startsWith(home.path()));
        QVERIFY(documents.endsWith("/Velmora BluRay Player/"));
        QFile file(home.filePath("OutputPath.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(ReadSnapshotFolder(home.path()), documents); // empty file
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("/media/shots/");
        file.close();
        QCOMPARE(ReadSnapshotFolder(home.path()), QStringLiteral("/media/shots/"));
    }

    void writesTheChosenFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("JPG means JPEG") << "JPG" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("JPEG") << "JPEG" << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("PNG") << "PNG" << QByteArray("\x89PNG");
        QTest::newRow("BMP") << "BMP" << QByteArray("BM");
    }
    void writesTheChosenFormat()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, magic);
        QTemporaryDir dir;
        QImage source(16, 9, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        QVERIFY(source.save(dir.filePath("0001.png"), "PNG"));
        const QString target = dir.filePath("shot." + format);
        QVERIFY(SaveSnapshot(dir.filePath("0001.png"), target, format));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(magic.size()), magic);
        QVERIFY(!SaveSnapshot(dir.filePath("missing.png"), dir.filePath("x.JPG"), "JPG"));
    }
};

QTEST_MAIN(SnapshotFileTest)
#include "snapshotfiletest.moc"
