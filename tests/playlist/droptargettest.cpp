/*
 * Table-driven checks of DropTargetOf. Each row gives a list of dropped URLs, the expected kind
 * (none, media files or disc folder) and the paths the result should hold. drop_data creates real
 * files and folders in a temporary folder so that folder rows can be told apart from file rows on
 * disk, while a path that was never created is still expected as a file. The rows expect only the
 * first URL to decide the result. They expect local file URLs to be accepted only with no host,
 * localhost or this machine's host name, and relative URLs or URLs carrying an encoded NUL to give
 * nothing.
 */
#include "playlist/droptarget.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using playlist::DropTarget;
using playlist::DropTargetOf;

class DropTargetTest : public QObject
{
    Q_OBJECT
private:
    // Scratch folder for all rows. It lives as long as the test object, so what drop_data creates
    // still exists when drop runs.
    QTemporaryDir m_dir;

    // Creates an empty file, or with folder set a folder and any missing parents, under the
    // scratch folder. Returns the full path for building URLs and expected lists.
    QString make(const QString &name, bool folder = false)
    {
        const QString path = m_dir.filePath(name);
        if (folder) {
            QDir().mkpath(path);
        } else {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        }
        return path;
    }

private slots:
    // Every row builds paths inside the scratch folder, so the run stops here if it could not be
    // made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void drop_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("paths");
        // Kinds are carried as int so the column needs no registered metatype; drop converts the
        // result the same way before comparing.
        const int none = int(DropTarget::Kind::None);
        const int files = int(DropTarget::Kind::MediaFiles);
        const int folder = int(DropTarget::Kind::DiscFolder);

        const QString clip = make("clip.mkv");
        // The name holds blanks, both quote kinds, a hash, a literal percent sequence, non-ASCII
        // and a line break. fromLocalFile escapes them, and the result must decode back to exactly
        // this path.
        const QString odd = make(QString::fromUtf8("a b \"q\" 'x' #1 %20 ü日本\nline.mkv"));
        const QString disc = make("DISC", true);
        const QString oddDisc = make(QString::fromUtf8("My Disc ü"), true);
        // Never created, so nothing with this name exists on disk.
        const QString missing = m_dir.filePath("missing.mkv");

        QTest::newRow("no URL (plain text drop)") << QList<QUrl>{} << none << QStringList{};
        QTest::newRow("file") << QList<QUrl>{QUrl::fromLocalFile(clip)} << files
                              << QStringList{clip};
        QTest::newRow("odd characters decoded") << QList<QUrl>{QUrl::fromLocalFile(odd)} << files
                                                << QStringList{odd};
        QTest::newRow("folder") << QList<QUrl>{QUrl::fromLocalFile(disc)} << folder
                                << QStringList{disc};
        // The trailing slash is expected to stay in the returned path.
        QTest::newRow("folder with trailing slash")
            << QList<QUrl>{QUrl::fromLocalFile(disc + "/")} << folder << QStringList{disc + "/"};
        QTest::newRow("folder with blank and umlaut")
            << QList<QUrl>{QUrl::fromLocalFile(oddDisc)} << folder << QStringList{oddDisc};
        QTest::newRow("missing file still opened as a file")
            << QList<QUrl>{QUrl::fromLocalFile(missing)} << files << QStringList{missing};
        // Only the first of several files is returned.
        QTest::newRow("several files: the first alone")
            << QList<QUrl>{QUrl::fromLocalFile(clip), QUrl::fromLocalFile(odd)} << files
            << QStringList{clip};
        QTest::newRow("folder first, file second")
            << QList<QUrl>{QUrl::fromLocalFile(disc), QUrl::fromLocalFile(clip)} << folder
            << QStringList{disc};
        // A non-local first URL gives none, even though a valid local file follows: later URLs are
        // not used.
        QTest::newRow("first not local: ignored even if a file follows")
            << QList<QUrl>{QUrl("https://example.org/a.mkv"), QUrl::fromLocalFile(clip)} << none
            << QStringList{};
        // Built as text with every byte but the slash percent-encoded, so the decoding happens in
        // DropTargetOf rather than in fromLocalFile.
        QTest::newRow("percent-encoded text form")
            << QList<QUrl>{QUrl("file://" + QUrl::toPercentEncoding(clip, "/"))} << files
            << QStringList{clip};
        QTest::newRow("localhost") << QList<QUrl>{QUrl("file://localhost" + clip)} << files
                                   << QStringList{clip};
        // A host equal to machineHostName counts as local; any other host, as in the next row,
        // gives none.
        QTest::newRow("this machine's name")
            << QList<QUrl>{QUrl("file://" + QSysInfo::machineHostName() + clip)} << files
            << QStringList{clip};
        QTest::newRow("another machine") << QList<QUrl>{QUrl("file://fileserver/share/a.mkv")}
                                         << none << QStringList{};
        QTest::newRow("empty URL") << QList<QUrl>{QUrl()} << none << QStringList{};
        // Relative "file:" URLs: the probe fetched the first from the web and
        // the engine read the second as an option.
        QTest::newRow("relative: web address")
            << QList<QUrl>{QUrl("file:http://127.0.0.1:18765/movie.mkv")} << none << QStringList{};
        QTest::newRow("relative: option") << QList<QUrl>{QUrl("file:-include=evil.conf")} << none
                                          << QStringList{};
        QTest::newRow("relative: percent-encoded option")
            << QList<QUrl>{QUrl("file:%2Dinclude%3Devil.conf")} << none << QStringList{};
        QTest::newRow("relative: plain name") << QList<QUrl>{QUrl("file:clip.mkv")} << none
                                              << QStringList{};
        QTest::newRow("relative first, absolute second: ignored")
            << QList<QUrl>{QUrl("file:-x"), QUrl::fromLocalFile(clip)} << none << QStringList{};
        // "file:" followed directly by an absolute path, without the two slashes, is expected to
        // give the same local file.
        QTest::newRow("absolute without host slashes")
            << QList<QUrl>{QUrl("file:" + clip)} << files << QStringList{clip};
        // An encoded NUL inside the path makes the whole URL rejected rather than cut short.
        QTest::newRow("percent-encoded NUL") << QList<QUrl>{QUrl("file:///tmp/a%00b.mkv")} << none
                                             << QStringList{};
        // Encoded slashes and colon decode into the path itself, so the result is a local path
        // that merely contains a web-style text.
        QTest::newRow("percent-encoded web address stays a local path")
            << QList<QUrl>{QUrl("file:///tmp/http%3A%2F%2F127.0.0.1%3A18765%2Fmovie.mkv")} << files
            << QStringList{"/tmp/http://127.0.0.1:18765/movie.mkv"};
    }
    void drop()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(int, kind);
        QFETCH(QStringList, paths);
        // The whole list is passed at once; kind and paths are both compared.
        const DropTarget target = DropTargetOf(urls);
        QCOMPARE(int(target.kind), kind);
        QCOMPARE(target.paths, paths);
    }
};

QTEST_GUILESS_MAIN(DropTargetTest)
#include "droptargettest.moc"
