/*
 * Tests RecentFiles, the newest-first list of opened paths stored one per line in RecentConfig.txt
 * and rewritten on each change. init gives every test function its own numbered folder.
 * initTestCase points HOME and XDG_DATA_HOME into the temporary root and, unless told to keep the
 * locale, builds a Latin-1 locale so 8-bit encoding is exercised. Rows cover reading: line ends,
 * blank and NUL lines, a 64 KiB head, UTF-16 with a byte-order mark, undecodable and random bytes.
 * They also cover what Add and Clear report when the file cannot be written, and which paths are
 * refused.
 */
#include "platform/platform.h"
#include "playlist/recentfiles.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using playlist::RecentFiles;
using AddResult = RecentFiles::AddResult;

namespace {

// Replaces the file with exactly these bytes. A failing check inside only returns from this
// helper: the test is marked failed, but the caller carries on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A missing file yields a marker text rather than an empty array, so it never compares equal to
// empty content.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Example: numbered("%1", 3, 1) gives 3, 2, 1; equal ends give a single entry.
QStringList numbered(const QString &pattern, int from, int to) // both ends included, descending if from > to
{
    QStringList list;
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
        list.append(pattern.arg(i));
        if (i == to)
            break;
    }
    return list;
}

// Expected 8-bit file content: each path as Latin-1 followed by a bare line feed.
QByteArray lines(const QStringList &paths)
{
    QByteArray bytes;
    for (const QString &p : paths)
        bytes += p.toLatin1() + '\n';
    return bytes;
}

// Takes write access to a folder away, also from root (through the
// immutable attribute), and gives it back however the test ends.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path) : m_path(path) {}
    // Clears the immutable attribute, only if lock set it, before restoring owner permissions, so
    // QTemporaryDir can remove the folder afterwards.
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            chattr(QStringLiteral("-i"));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Dropping write permission is enough for a normal user. For root it is not, so the immutable
    // attribute is tried next. Returns true only if a write probe then fails.
    bool lock()
    {
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
        if (!canWrite())
            return true;
        m_immutable = chattr(QStringLiteral("+i"));
        return m_immutable && !canWrite();
    }

private:
    // Tries a real write, creating and removing a probe file, because permission bits do not show
    // whether root can write.
    bool canWrite() const
    {
        QFile probe(m_path + QStringLiteral("/write-probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return false;
        probe.close();
        probe.remove();
        return true;
    }
    bool chattr(const QString &flag) const
    {
        QProcess p;
        p.start(QStringLiteral("chattr"), {flag, m_path});
        // Waits up to ten seconds; success means a normal exit with code 0.
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString m_path;
    // Tells the destructor whether the attribute must be cleared.
    bool m_immutable = false;
};

} // namespace

class RecentFilesTest : public QObject
{
    Q_OBJECT
private:
    // Holds the numbered test folders, the home and data folders, and the built locale.
    QTemporaryDir m_root;
    QString m_dir;
    // Increased in init, so no test function sees another's file.
    int m_count = 0;
    // Set when the active code set is ISO-8859-1; eightBitCodePageRoundTrip is skipped otherwise.
    bool m_latin1 = false;

    // Depends on m_dir, so it is only meaningful after init.
    QString file() const { return m_dir + QStringLiteral("/RecentConfig.txt"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Set before any RecentFiles is built, so DefaultFilePath resolves inside the temporary
        // root.
        qputenv("HOME", QFile::encodeName(m_root.filePath("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath("data")));
        // An 8-bit locale made for this run only, so that the code page is
        // not UTF-8 and a wrong decoding shows. The second run of this test
        // keeps the UTF-8 locale it is given, where Latin-1 bytes are invalid.
        if (qEnvironmentVariableIsSet("RECENTFILESTEST_KEEP_LOCALE")) {
            m_latin1 = platform::LocaleCodeset() == "ISO-8859-1";
            return;
        }
        const QString locales = m_root.filePath("locale");
        QDir().mkpath(locales);
        QProcess localedef;
        // Compiles a Latin-1 variant of en_US into the temporary folder. LOCPATH and LC_ALL are
        // set only if that succeeds, so the test still runs where localedef is unavailable.
        localedef.start(QStringLiteral("localedef"),
                        {"-i", "en_US", "-f", "ISO-8859-1", locales + "/en_US.ISO-8859-1"});
        if (localedef.waitForFinished(60000) && localedef.exitStatus() == QProcess::NormalExit
            && localedef.exitCode() == 0) {
            qputenv("LOCPATH", QFile::encodeName(locales));
            qputenv("LC_ALL", "en_US.ISO-8859-1");
        }
        // Read back instead of assumed, since setting LC_ALL alone does not prove the locale
        // loaded.
        m_latin1 = platform::LocaleCodeset() == "ISO-8859-1";
    }

    void init()
    {
        m_dir = m_root.filePath(QString::number(++m_count));
        QVERIFY(QDir().mkpath(m_dir));
    }

    void elevenPathsKeepTheTenNewest()
    {
        // Adding clips 0 to 10 keeps ten, newest first: clip 10 down to clip 1, with clip 0
        // dropped. The file holds the same list, and a fresh object loading it sees it too.
        RecentFiles recent(file());
        const QStringList all = numbered(QStringLiteral("/videos/clip %1.mkv"), 0, 10);
        for (const QString &p : all)
            QCOMPARE(recent.Add(p), AddResult::Saved);
        const QStringList expected = numbered(QStringLiteral("/videos/clip %1.mkv"), 10, 1);
        QCOMPARE(recent.Paths(), expected);
        QCOMPARE(readBytes(file()), lines(expected));
        RecentFiles again(file());
        QVERIFY(again.Load());
        QCOMPARE(again.Paths(), expected);
    }

    void listedPathChangesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("newest") << "/v/c.mkv";
        QTest::newRow("oldest") << "/v/a.mkv";
    }
    void listedPathChangesNothing()
    {
        QFETCH(QString, path);
        RecentFiles recent(file());
        for (const char *p : {"/v/a.mkv", "/v/b.mkv", "/v/c.mkv"})
            QCOMPARE(recent.Add(p), AddResult::Saved);
        const QStringList before = recent.Paths();
        // The file time is set thirty days back, so any rewrite would show. AlreadyListed must
        // leave order and file untouched, also when the listed path is the oldest.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-30);
        {
            QFile f(file());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QCOMPARE(recent.Add(path), AddResult::AlreadyListed);
        QCOMPARE(recent.Paths(), before);
        // Compared in whole seconds, since the stored time may lose milliseconds.
        QCOMPARE(QFileInfo(file()).lastModified().toUTC().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    }

    void caseDifferenceMakesTwoEntries()
    {
        RecentFiles recent(file());
        QCOMPARE(recent.Add("/v/a.mkv"), AddResult::Saved);
        // Case-sensitive: the capitalised path is a second entry and goes in front.
        QCOMPARE(recent.Add("/v/A.mkv"), AddResult::Saved);
        QCOMPARE(recent.Paths(), (QStringList{"/v/A.mkv", "/v/a.mkv"}));
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("paths");
        // Lines end at LF, and a CR before it is dropped. Empty or blank-and-tab-only lines are
        // skipped, but blanks inside a non-blank line are kept.
        QTest::newRow("blank lines") << QByteArray("/a\n\n/b\n\n\n") << QStringList{"/a", "/b"};
        QTest::newRow("CR LF lines") << QByteArray("/a\r\n\r\n/b\r\n") << QStringList{"/a", "/b"};
        QTest::newRow("no final line break") << QByteArray("/a\n/b") << QStringList{"/a", "/b"};
        QTest::newRow("blank-only lines") << QByteArray("/a\n  \n\t\n/b\n") << QStringList{"/a", "/b"};
        QTest::newRow("blanks inside a path kept") << QByteArray(" /a b \n") << QStringList{" /a b "};
        QTest::newRow("empty file") << QByteArray("") << QStringList{};
        // The size 11 keeps the NUL inside the data; the line holding it is dropped whole.
        QTest::newRow("line with NUL dropped")
            << QByteArray("/a\n/b\0c\n/c\n", 11) << QStringList{"/a", "/c"};
    }
    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, paths);
        writeBytes(file(), bytes);
        RecentFiles recent(file());
        QVERIFY(recent.Load());
        QCOMPARE(recent.Paths(), paths);
    }

    void longFileIsUsedAsRead_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("loaded");
        // loaded is what Load keeps: at most 100 lines are taken.
        QTest::newRow("fifteen lines") << 15 << 15;
        QTest::newRow("a hundred lines") << 100 << 100;
        QTest::newRow("a hundred and one lines") << 101 << 100;
        QTest::newRow("ten thousand lines") << 10000 << 100;
    }
    void longFileIsUsedAsRead()
    {
        QFETCH(int, count);
        QFETCH(int, loaded);
        const QStringList stored = numbered(QStringLiteral("/old/%1.mkv"), 0, count - 1);
        writeBytes(file(), lines(stored));
        RecentFiles recent(file());
        QVERIFY(recent.Load());
        QCOMPARE(recent.Paths(), stored.first(loaded));

        // A new path pushes out the last entry only.
        QCOMPARE(recent.Add("/new.mkv"), AddResult::Saved);
        // Expected: the loaded list minus its last entry with the new path in front, so 15 stay 15
        // and 100 stay 100.
        QStringList expected = stored.first(loaded);
        expected.removeLast();
        expected.prepend("/new.mkv");
        QCOMPARE(recent.Paths(), expected);
        QCOMPARE(readBytes(file()), lines(expected));
    }

    void hugeFileLoadsItsHeadAtOnce()
    {
        // Two million lines, as a stray or hostile file might hold.
        QByteArray bytes;
        // About 16 bytes per line are reserved up front so building the input stays quick.
        bytes.reserve(2000000 * 16);
        for (int i = 0; i < 2000000; ++i)
            bytes.append("/v/").append(QByteArray::number(i)).append(".mkv\n");
        writeBytes(file(), bytes);
        RecentFiles recent(file());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(recent.Load());
        // One second is the limit; Load must not scan the whole 2 million lines.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed()) + " ms"));
        QCOMPARE(recent.Paths(), numbered(QStringLiteral("/v/%1.mkv"), 0, 99));
    }

    void headEndsInsideALine()
    {
        // Only the first 64 KiB are read; the line they cut is not taken.
        QByteArray bytes("/v/a.mkv\n\n/v/b.mkv\n");
        // kMaxLoadedBytes of x push the line end past the head, so neither the x line nor c is
        // seen, and the blank line between a and b is skipped.
        bytes.append(QByteArray(RecentFiles::kMaxLoadedBytes, 'x')).append("\n/v/c.mkv\n");
        writeBytes(file(), bytes);
        RecentFiles recent(file());
        QVERIFY(recent.Load());
        QCOMPARE(recent.Paths(), (QStringList{"/v/a.mkv", "/v/b.mkv"}));

        // A file exactly as long as the head is complete: its last line counts.
        QByteArray exact("/v/a.mkv\n");
        // Padding makes the file exactly kMaxLoadedBytes long with no final line break. Read as
        // complete, the y line counts, and its length is the head size minus the 9 bytes of
        // "/v/a.mkv\n".
        exact.append(QByteArray(RecentFiles::kMaxLoadedBytes - exact.size(), 'y'));
        writeBytes(file(), exact);
        QVERIFY(recent.Load());
        QCOMPARE(recent.Paths().size(), 2);
        QCOMPARE(recent.Paths().last().size(), RecentFiles::kMaxLoadedBytes - 9);
    }

    void undecodableBytesSurviveAWrite()
    {
        // Latin-1 "café" and "naïve": invalid UTF-8, so under a UTF-8 locale
        // they show with replacement characters, but the file keeps them.
        const QByteArray before("/v/caf\xE9.mkv\n/v/na\xEFve \xFF.mkv\n");
        writeBytes(file(), before);
        RecentFiles recent(file());
        QVERIFY(recent.Load());
        QCOMPARE(recent.Paths().size(), 2);
        QCOMPARE(recent.Add("/v/new.mkv"), AddResult::Saved);
        // The new path is written in front and the old lines follow byte for byte, so undecodable
        // bytes are not replaced on write.
        QCOMPARE(readBytes(file()), "/v/new.mkv\n" + before);
        // Read again, each line is still one entry and already listed.
        RecentFiles again(file());
        QVERIFY(again.Load());
        QCOMPARE(again.Paths(), recent.Paths());
        // The second decoded entry still maps back to its stored line, so adding it is seen as
        // already listed.
        QCOMPARE(again.Add(recent.Paths().at(1)), AddResult::AlreadyListed);
    }

    void utf16File_data()
    {
        QTest::addColumn<QByteArray>("bom");
        QTest::addColumn<bool>("bigEndian");
        QTest::newRow("little endian") << QByteArray("\xFF\xFE") << false;
        QTest::newRow("big endian") << QByteArray("\xFE\xFF") << true;
    }
    void utf16File()
    {
        QFETCH(QByteArray, bom);
        QFETCH(bool, bigEndian);
        // Encodes each QChar as two bytes in the row's byte order; all characters used here fit in
        // one UTF-16 unit.
        const auto utf16 = [bigEndian](const QString &text) {
            QByteArray bytes;
            for (QChar c : text) {
                const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
                bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
            }
            return bytes;
        };
        // Windows line ends, a blank line, and a line feed byte (0x0A) that
        // is only half of a character (U+010A).
        const QString first = QString::fromUtf8("/v/日本 é.mkv");
        // U+010A has 0x0A as one of its two bytes, which would split the line if the file were
        // read byte by byte.
        const QString second = QString::fromUtf8("/v/\u010A.mkv");
        writeBytes(file(), bom + utf16(first + "\r\n\r\n" + second + "\r\n"));
        RecentFiles recent(file());
        QVERIFY(recent.Load());
        QCOMPARE(recent.Paths(), (QStringList{first, second}));

        // Written back in the file's own form, every character kept.
        QCOMPARE(recent.Add(QString::fromUtf8("/v/ü.mkv")), AddResult::Saved);
        // Rewritten with the same BOM and byte order, new path first, and bare LF line ends
        // without CR.
        QCOMPARE(readBytes(file()),
                 bom + utf16(QString::fromUtf8("/v/ü.mkv\n") + first + "\n" + second + "\n"));
        RecentFiles again(file());
        QVERIFY(again.Load());
        QCOMPARE(again.Paths(), recent.Paths());
    }

    void binaryGarbageLoadsAndSurvivesRewrite()
    {
        // Fixed seed, so the random content is the same each run.
        QRandomGenerator random(20190615);
        QByteArray garbage(256 * 1024, '\0');
        for (char &c : garbage)
            c = char(random.bounded(256));
        writeBytes(file(), garbage);

        RecentFiles recent(file());
        QVERIFY(recent.Load());
        QVERIFY(!recent.Paths().isEmpty());
        // Every loaded path keeps the line rules: not blank, no LF, no NUL, no trailing CR.
        for (const QString &p : recent.Paths()) {
            QVERIFY(!p.trimmed().isEmpty());
            QVERIFY(!p.contains(QLatin1Char('\n')));
            QVERIFY(!p.contains(QChar(0)));
            QVERIFY(!p.endsWith(QLatin1Char('\r')));
        }
        QCOMPARE(recent.Add("/v/new.mkv"), AddResult::Saved);
        RecentFiles again(file());
        QVERIFY(again.Load());
        QCOMPARE(again.Paths(), recent.Paths());
        QCOMPARE(again.Paths().first(), QStringLiteral("/v/new.mkv"));
    }

    void clear()
    {
        RecentFiles recent(file());
        // Clearing with no file present still reports success.
        QVERIFY(recent.Clear()); // no file yet
        QCOMPARE(recent.Add("/v/a.mkv"), AddResult::Saved);
        QCOMPARE(recent.Add("/v/b.mkv"), AddResult::Saved);
        QVERIFY(recent.Clear());
        QVERIFY(recent.Paths().isEmpty());
        // Clear removes the file rather than leaving an empty one.
        QVERIFY(!QFile::exists(file()));
        QCOMPARE(recent.Add("/v/c.mkv"), AddResult::Saved);
        QCOMPARE(readBytes(file()), QByteArray("/v/c.mkv\n"));
    }

    void missingFileGivesEmptyList()
    {
        writeBytes(file(), "/v/a.mkv\n");
        RecentFiles recent(file());
        QVERIFY(recent.Load());
        QVERIFY(QFile::remove(file()));
        QVERIFY(!recent.Load());
        QVERIFY(recent.Paths().isEmpty());
    }

    void defaultFileIsInTheApplicationDataFolder()
    {
        // The expected default lies under the XDG_DATA_HOME set in initTestCase, in the
        // application's own folder.
        const QString folder = m_root.filePath("data") + QStringLiteral("/Velmora BluRay Player/");
        QCOMPARE(RecentFiles::DefaultFilePath(), folder + QStringLiteral("RecentConfig.txt"));
        // The folder is made first; the default-constructed object then writes its file there.
        QVERIFY(QDir().mkpath(folder));
        RecentFiles recent;
        QCOMPARE(recent.Add("/v/a.mkv"), AddResult::Saved);
        QCOMPARE(readBytes(folder + QStringLiteral("RecentConfig.txt")), QByteArray("/v/a.mkv\n"));
    }

    void folderThatCannotExist()
    {
        // A plain file where the folder should be makes saving impossible. Add reports SaveFailed,
        // and the blocking file is left as it was.
        writeBytes(m_dir + "/plain", "not a folder");
        RecentFiles recent(m_dir + "/plain/RecentConfig.txt");
        QCOMPARE(recent.Add("/v/a.mkv"), AddResult::SaveFailed);
        // The list still changes, as the menu does.
        QCOMPARE(recent.Paths(), QStringList{"/v/a.mkv"});
        QCOMPARE(readBytes(m_dir + "/plain"), QByteArray("not a folder"));
    }

    void readOnlyFolderKeepsTheOldFile()
    {
        const QByteArray before("/v/old1.mkv\n/v/old2.mkv\n");
        writeBytes(file(), before);
        RecentFiles recent(file());
        QVERIFY(recent.Load());

        // guard restores write access however the function exits, QSKIP included.
        ReadOnlyFolder guard(m_dir);
        if (!guard.lock())
            QSKIP("cannot take write access away from a folder here");
        QCOMPARE(recent.Add("/v/new.mkv"), AddResult::SaveFailed);
        QCOMPARE(recent.Paths(), (QStringList{"/v/new.mkv", "/v/old1.mkv", "/v/old2.mkv"}));
        QCOMPARE(readBytes(file()), before);
        // A failed save leaves no temporary or other extra file in the folder.
        QCOMPARE(QDir(m_dir).entryList(QDir::Files | QDir::Hidden), QStringList{"RecentConfig.txt"});

        // Clear reports failure because the file cannot be removed, yet the list is emptied and
        // the file kept.
        QVERIFY(!recent.Clear());
        QVERIFY(recent.Paths().isEmpty());
        QCOMPARE(readBytes(file()), before);
    }

    void notStorable_data()
    {
        QTest::addColumn<QString>("path");
        // An empty path or one with LF or CR cannot be one line. NotStorable leaves the list empty
        // and creates no file.
        QTest::newRow("empty") << "";
        QTest::newRow("line feed") << "/v/a\nb.mkv";
        QTest::newRow("carriage return") << "/v/a\rb.mkv";
    }
    void notStorable()
    {
        QFETCH(QString, path);
        RecentFiles recent(file());
        QCOMPARE(recent.Add(path), AddResult::NotStorable);
        QVERIFY(recent.Paths().isEmpty());
        QVERIFY(!QFile::exists(file()));
    }

    void eightBitCodePageRoundTrip()
    {
        if (!m_latin1)
            QSKIP("no ISO-8859-1 locale could be made");
        const QString cafe = QString::fromUtf8("/v/café ÿ.mkv");
        RecentFiles recent(file());
        QCOMPARE(recent.Add(cafe), AddResult::Saved);
        // Under the Latin-1 locale each accented character is stored as a single byte.
        QCOMPARE(readBytes(file()), QByteArray("/v/caf\xE9 \xFF.mkv\n"));
        RecentFiles again(file());
        QVERIFY(again.Load());
        QCOMPARE(again.Paths(), QStringList{cafe});

        // One line of this code page cannot hold it: refused, not mangled.
        QCOMPARE(recent.Add(QString::fromUtf8("/v/日本.mkv")), AddResult::NotStorable);
        // A refused path changes neither the list nor the file.
        QCOMPARE(recent.Paths(), QStringList{cafe});
        QCOMPARE(readBytes(file()), QByteArray("/v/caf\xE9 \xFF.mkv\n"));

        // A newest path whose bytes begin like a UTF-16 byte-order mark
        // ("ÿþ") must not turn the file into UTF-16 when read back.
        const QString bomLike = QString::fromUtf8("ÿþ.mkv");
        // Reading back must keep 8-bit decoding, newest path first.
        QCOMPARE(recent.Add(bomLike), AddResult::Saved);
        RecentFiles reread(file());
        QVERIFY(reread.Load());
        QCOMPARE(reread.Paths(), (QStringList{bomLike, cafe}));
    }
};

QTEST_GUILESS_MAIN(RecentFilesTest)
#include "recentfilestest.moc"
