// Tests of the platform layer. Behaviour that depends on process-wide state
// (the locale, the single-instance lock, the bus connections) is exercised in
// child processes: this binary re-runs itself with a --helper-* argument.

#include "platform/platform.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::DirEntry;

namespace {

QString self()
{
    // Every child process is this same binary, and main sends it to a helper according to its
    // first --helper-* argument.
    return QCoreApplication::applicationFilePath();
}

// Waits (spinning the event loop, so in-process bus services keep answering)
// for the next line a child prints.
#define READ_LINE(process, into)                                                             \
    do {                                                                                     \
        QTRY_VERIFY_WITH_TIMEOUT((process).canReadLine()                                     \
                                     || (process).state() == QProcess::NotRunning,           \
                                 30000);                                                     \
        (into) = (process).readLine().trimmed();                                             \
    } while (false)

// Environment for a child: the sandbox this process runs in, with changes.
QProcessEnvironment childEnvironment(const QList<QPair<QString, QString>> &set = {},
                                     const QStringList &unset = {})
{
    // Starts from this process's own environment, which main has already pointed at the sandbox,
    // so children inherit the sandbox unless a row overrides it. Names are removed before the new
    // values are inserted, so a name given in both lists ends up set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : unset)
        env.remove(name);
    for (const auto &pair : set)
        env.insert(pair.first, pair.second);
    return env;
}

void startChild(QProcess &p, const QStringList &args, const QProcessEnvironment &env)
{
    p.setProcessEnvironment(env);
    // The child's stderr goes straight to this process's stderr, while its stdout stays captured
    // for READ_LINE and readAllStandardOutput.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self(), args);
}

// One answer of a short-lived lock taker: "free" or "running".
QByteArray probeLock(const QProcessEnvironment &env)
{
    QProcess p;
    startChild(p, {QStringLiteral("--helper-probe-lock")}, env);
    // Returning "timeout" or "failed: ..." instead of an empty answer makes a failed QCOMPARE show
    // what went wrong with the child.
    if (!p.waitForFinished(30000))
        return "timeout";
    const QByteArray answer = p.readAllStandardOutput().trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "failed: " + answer;
    return answer;
}

// Ends a child that a failed check may have left running.
auto stopWhenDone(QProcess &p)
{
    // The guard holds p by reference, so callers declare it right after the QProcess. It is then
    // destroyed first, and it kills and reaps the child before the QProcess itself goes away.
    return qScopeGuard([&p] {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(30000);
        }
    });
}

bool makeFile(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    // Returns true only when the open succeeded and every byte of content was written.
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The "<unreadable>" marker cannot be mistaken for real test content, and the alive check in
    // tiedChildDiesWithItsParent uses it to mean the process is gone.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    // Keeps the permission bits together with the setuid, setgid and sticky bits, and drops the
    // file-type bits. A failed stat gives 0, which none of the tested modes equal.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QStringList namesOf(const QVector<DirEntry> &entries)
{
    // Keeps ListFolder's order, so a comparison against an expected list also checks the sort.
    QStringList names;
    for (const DirEntry &e : entries)
        names << e.name;
    return names;
}

} // namespace

// ---- conversions, run inside a child under a chosen locale -------------------

class CodepageTest : public QObject
{
    Q_OBJECT

    bool utf8() const { return platform::LocaleCodeset() == "UTF-8"; }

private slots:
    void codeset()
    {
        // Guards the set-up: without the intended locale every row below
        // would be checked against the wrong table.
        QCOMPARE(platform::LocaleCodeset(), qgetenv("VELMORA_EXPECT_CODESET"));
    }

    void roundTrip_data()
    {
        // The rows depend on the codeset. Under UTF-8 a character becomes a multi-byte sequence;
        // under ISO-8859-1 each code point from 0x80 to 0xFF is the single byte with the same
        // value.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ascii") << QStringLiteral("00001.m2ts") << QByteArray("00001.m2ts");
        if (utf8()) {
            QTest::newRow("e acute") << QStringLiteral("é") << QByteArray("\xC3\xA9");
            QTest::newRow("cjk") << QStringLiteral("中") << QByteArray("\xE4\xB8\xAD");
            QTest::newRow("beyond the BMP") << QString::fromUcs4(U"\U0001F600")
                                            << QByteArray("\xF0\x9F\x98\x80");
            // "中é" is 3 + 2 = 5 bytes, so this row converts 25 000 bytes, far more than any short
            // file name.
            QTest::newRow("long") << QStringLiteral("中é").repeated(5000)
                                  << QByteArray("\xE4\xB8\xAD\xC3\xA9").repeated(5000);
        } else {
            QString upperHalf;
            QByteArray upperBytes;
            // Builds all 128 upper-half characters, from 0x80 to 0xFF, each paired with its single
            // byte, so the whole upper half of the table is checked at once.
            for (int c = 0x80; c <= 0xFF; ++c) {
                upperHalf += QChar(c);
                upperBytes += char(c);
            }
            QTest::newRow("e acute") << QStringLiteral("é") << QByteArray("\xE9");
            QTest::newRow("upper half") << upperHalf << upperBytes;
            QTest::newRow("long") << QStringLiteral("é").repeated(20000) << QByteArray(20000, '\xE9');
        }
    }
    void roundTrip()
    {
        // Each row is checked in both directions, so the two conversions have to agree exactly.
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(platform::WideToLocal(text), bytes);
        QCOMPARE(platform::LocalToWide(bytes), text);
    }

    void toLocal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        // An unpaired UTF-16 surrogate cannot be encoded, so each lone one becomes a single '?'
        // and its neighbours stay as they are. This holds under both codesets.
        const QChar high(0xD800), low(0xDC00);
        QTest::newRow("lone high surrogate") << (QStringLiteral("a") + high + QStringLiteral("b"))
                                             << QByteArray("a?b");
        QTest::newRow("high surrogate at the end") << (QStringLiteral("a") + high) << QByteArray("a?");
        QTest::newRow("lone low surrogate") << (QString(low) + QStringLiteral("b")) << QByteArray("?b");
        if (!utf8()) {
            QTest::newRow("cjk") << QStringLiteral("中") << QByteArray("?");
            QTest::newRow("cjk between") << QStringLiteral("a中b") << QByteArray("a?b");
            QTest::newRow("euro") << QStringLiteral("€") << QByteArray("?");
            // A valid surrogate pair is one character, so it yields a single '?' rather than one
            // per UTF-16 unit: 4 units in, 3 bytes out.
            QTest::newRow("pair is one character") << QString::fromUcs4(U"x\U0001F600y")
                                                   << QByteArray("x?y");
            // Characters the locale has are kept: é stays as the byte \xE9 and only 中 becomes '?',
            // giving 6000 bytes for 6000 characters.
            QTest::newRow("many missing") << QStringLiteral("中é").repeated(3000)
                                          << QByteArray("?\xE9").repeated(3000);
        }
    }
    void toLocal()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(platform::WideToLocal(text), expected);
    }

    void toWide_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // Under UTF-8 undecodable input becomes U+FFFD, and the rows show how many replacement
        // characters each case gets.
        const QString bad(QChar(0xFFFD));
        if (utf8()) {
            QTest::newRow("invalid byte") << QByteArray("\xFF") << bad;
            QTest::newRow("invalid byte between") << QByteArray("a\xFF" "b") << (QStringLiteral("a") + bad + QStringLiteral("b"));
            QTest::newRow("latin-1 bytes") << QByteArray("\xE9t\xE9") << (bad + QStringLiteral("t") + bad);
            // Two of the three bytes of a 3-byte sequence give two replacement characters, one per
            // byte, not one for the whole sequence.
            QTest::newRow("truncated at the end") << QByteArray("x\xE4\xB8") << (QStringLiteral("x") + bad + bad);
            QTest::newRow("truncated before text") << QByteArray("\xE4\xB8x") << (bad + bad + QStringLiteral("x"));
            // An overlong form of '/' and an encoded surrogate are rejected byte by byte, giving 2
            // and 3 replacement characters, and they never decode to the character they spell.
            QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << (bad + bad);
            QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << bad.repeated(3);
            QTest::newRow("many invalid") << QByteArray("\xFF" "a").repeated(4000)
                                          << (bad + QStringLiteral("a")).repeated(4000);
        } else {
            // Bytes that are invalid UTF-8 are plain characters here: proof
            // the conversion follows the locale, not Qt's fixed UTF-8.
            QTest::newRow("utf-8 bytes") << QByteArray("\xC3\xA9\xFF") << QStringLiteral("Ã©ÿ");
        }
    }
    void toWide()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(platform::LocalToWide(bytes), expected);
    }

    void concurrentUse()
    {
        // The text contains é, so every call takes the non-ASCII path. Four threads make 300 calls
        // each in both directions, and any result that differs from the single-threaded one is
        // counted.
        const QString text = QStringLiteral("é-Title-").repeated(200);
        const QByteArray bytes = platform::WideToLocal(text);
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 300; ++i) {
                    if (platform::WideToLocal(text) != bytes || platform::LocalToWide(bytes) != text)
                        ++wrong;
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);
    }
};

// ---- the in-process part ---------------------------------------------------------

class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    bool silent = false;
    QStringList calls;
    QString caller;
    QDBusMessage unanswered;

public slots:
    // Registered with ExportAllSlots, this slot answers the screen saver's Inhibit. It records
    // "application|reason" and the caller's bus name. When silent, it defers the reply and keeps
    // the message without ever answering it, so the caller's call can only time out. The 4711 is
    // then never sent.
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls << application + QLatin1Char('|') + reason;
        // The caller's unique bus name. keepAwake later checks that it is still registered, which
        // shows the child is still connected while its inhibition is meant to last.
        caller = message().service();
        if (silent) {
            setDelayedReply(true);
            unanswered = message();
        }
        return 4711;
    }
};

class FakeLogin1 : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // The pipe's write end is set here by keepAwake. Sending it over the bus gives the child its
    // own descriptor for the same pipe, and inhibitorState finds that descriptor by the pipe's
    // inode.
    int handOut = -1;
    QStringList calls;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode)
    {
        calls << QStringList{what, who, why, mode}.join(QLatin1Char('|'));
        return QDBusUnixFileDescriptor(handOut);
    }
};

class PlatformTest : public QObject
{
    Q_OBJECT
public:
    // The sandbox is the temporary root that main created and pointed HOME, the XDG folders and
    // the bus addresses at.
    explicit PlatformTest(const QString &sandbox) : m_sandbox(sandbox) {}

private:
    QString m_sandbox;
    QString m_latin1LocaleDir; // empty when localedef could not build it

private slots:
    void initTestCase()
    {
        // Checks that main's redirection took effect before any test writes to a home folder.
        QVERIFY(m_sandbox.startsWith(QDir::tempPath()));
        QCOMPARE(QDir::homePath(), m_sandbox + QStringLiteral("/home"));

        const QString dir = m_sandbox + QStringLiteral("/locales");
        QDir().mkpath(dir);
        QProcess localedef;
        localedef.setProcessChannelMode(QProcess::ForwardedChannels);
        // Builds an ISO-8859-1 locale inside the sandbox. Children find it through LOCPATH, so
        // nothing system-wide is needed.
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
                         QStringLiteral("ISO-8859-1"), dir + QStringLiteral("/en_US.ISO-8859-1")});
        // Success is judged by the locale folder existing, not by localedef's exit code. If the
        // folder is missing, only the Latin-1 codepage rows are skipped.
        if (localedef.waitForFinished(60000) && QFileInfo(dir + QStringLiteral("/en_US.ISO-8859-1")).isDir())
            m_latin1LocaleDir = dir;
    }

    // ---- folders ----

    void standardFolders()
    {
        // The data folder follows the XDG_DATA_HOME that main set, and the documents folder sits
        // under HOME. Both paths end in a separator.
        QCOMPARE(platform::ApplicationDataFolder(),
                 qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Velmora BluRay Player/"));
        QCOMPARE(platform::DocumentsFolder(),
                 m_sandbox + QStringLiteral("/home/Documents/Velmora BluRay Player/"));
    }

    void createFolderPath_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("expected");
        // Each path is relative to a fresh folder that holds a folder "existing" and a regular
        // file "file".
        QTest::newRow("missing parents") << QStringLiteral("a/b/c/") << true;
        QTest::newRow("already there") << QStringLiteral("existing") << true;
        QTest::newRow("a file in the way") << QStringLiteral("file/sub") << false;
        QTest::newRow("is a file") << QStringLiteral("file") << false;
    }
    void createFolderPath()
    {
        QFETCH(QString, relative);
        QFETCH(bool, expected);
        QTemporaryDir base;
        QVERIFY(QDir(base.path()).mkdir(QStringLiteral("existing")));
        QVERIFY(makeFile(base.filePath(QStringLiteral("file"))));
        const QString path = base.filePath(relative);
        QCOMPARE(platform::CreateFolderPath(path), expected);
        // FolderExists must agree with the result, so a refused path leaves no folder behind.
        QCOMPARE(platform::FolderExists(path), expected);
    }

    void copyKeepsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0755") << 0755;
        // Under umask 022 a copy created with a default mode would lose group write, so this row
        // shows that the source's mode is applied exactly.
        QTest::newRow("0775 against umask 022") << 0775;
        QTest::newRow("0700") << 0700;
        QTest::newRow("0644") << 0644;
    }
    void copyKeepsMode()
    {
        QFETCH(int, mode);
        // A fixed umask makes the rows repeatable, and the guard restores the old mask even when a
        // check fails.
        const mode_t oldMask = ::umask(022);
        auto restore = qScopeGuard([oldMask] { ::umask(oldMask); });
        QTemporaryDir dir;
        const QString from = dir.filePath(QStringLiteral("tool"));
        const QString to = dir.filePath(QStringLiteral("tool.exe"));
        // The 27-byte script repeated 5000 times gives 135 000 bytes, so the check covers more
        // than a tiny file.
        const QByteArray content = QByteArray("#!/bin/sh\nexec ffmpeg \"$@\"\n").repeated(5000);
        QVERIFY(makeFile(from, content));
        QCOMPARE(::chmod(QFile::encodeName(from).constData(), mode_t(mode)), 0);

        QVERIFY(platform::CopyFileKeepingMode(from, to));
        QCOMPARE(int(modeOf(to)), mode);
        QCOMPARE(readFile(to), content);
    }

    void copyRefuses_data()
    {
        QTest::addColumn<QString>("fromName");
        QTest::addColumn<QString>("toName");
        QTest::newRow("destination exists") << QStringLiteral("source") << QStringLiteral("existing");
        QTest::newRow("source missing") << QStringLiteral("missing") << QStringLiteral("new");
        QTest::newRow("source is a folder") << QStringLiteral("folder") << QStringLiteral("new");
        QTest::newRow("destination folder missing") << QStringLiteral("source") << QStringLiteral("nowhere/new");
    }
    void copyRefuses()
    {
        QFETCH(QString, fromName);
        QFETCH(QString, toName);
        QTemporaryDir dir;
        QVERIFY(makeFile(dir.filePath(QStringLiteral("source")), "new content"));
        QVERIFY(makeFile(dir.filePath(QStringLiteral("existing")), "old content"));
        // Giving the existing file 0600 means a refused copy that still changed its mode would
        // show.
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("existing"))).constData(), 0600), 0);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString to = dir.filePath(toName);
        // Whether the destination existed beforehand decides which check applies after the
        // refusal.
        const bool existed = QFileInfo::exists(to);

        QVERIFY(!platform::CopyFileKeepingMode(dir.filePath(fromName), to));
        if (existed) {
            QCOMPARE(readFile(to), QByteArray("old content"));
            QCOMPARE(int(modeOf(to)), 0600);
        } else {
            // Two outcomes are checked: a refused copy never touches an existing destination, and
            // it never leaves a partial file where none existed.
            QVERIFY2(!QFileInfo::exists(to), "a failed copy must leave nothing behind");
        }
    }

    // ---- folder listing ----

    void listFolderOrder_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("expected");
        // '_' and '[' sit between the upper- and the lower-case letters, so
        // they tell an upper-cased comparison from a lower-cased or plain one.
        QTest::newRow("upper-cased order")
            << QStringList{"b", "A", "a_", "Z", "10", "9", "ab", "[x"} << QStringList{}
            << QStringList{"10", "9", "A", "ab", "a_", "b", "Z", "[x"};
        QTest::newRow("same name in two cases")
            << QStringList{"b", "a", "B", "A"} << QStringList{} << QStringList{"A", "a", "B", "b"};
        QTest::newRow("hidden and accented")
            << QStringList{"f", "é", ".hidden", "E"} << QStringList{}
            << QStringList{".hidden", "E", "f", "é"};
        QTest::newRow("folders among files")
            << QStringList{"cert", "AVCHD"} << QStringList{"Movies", "backup", "BDMV"}
            << QStringList{"AVCHD", "backup", "BDMV", "cert", "Movies"};
    }
    void listFolderOrder()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, expected);
        // Both creation orders, since some file systems list in creation order.
        for (bool reversed : {false, true}) {
            QTemporaryDir dir;
            QStringList names = files + folders;
            if (reversed)
                std::reverse(names.begin(), names.end());
            for (const QString &name : names) {
                if (folders.contains(name))
                    QVERIFY(QDir(dir.path()).mkdir(name));
                else
                    QVERIFY(makeFile(dir.filePath(name)));
            }
            const QVector<DirEntry> entries = platform::ListFolder(dir.path());
            QCOMPARE(namesOf(entries), expected);
            for (const DirEntry &e : entries)
                QVERIFY2(e.isDirectory == folders.contains(e.name), qPrintable(e.name));
        }
    }

    void listFolderFollowsLinks()
    {
        QTemporaryDir dir;
        QDir d(dir.path());
        QVERIFY(d.mkdir(QStringLiteral("real")));
        QVERIFY(makeFile(dir.filePath(QStringLiteral("file"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("linkToFolder"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("file")), dir.filePath(QStringLiteral("linkToFile"))));
        // Links are listed under their own names. The flag follows the target, so only the link to
        // the folder counts as a directory, and the dangling link is listed as a non-directory.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("dangling"))));

        // With and without a trailing separator on the folder.
        for (const QString &folder : {dir.path(), dir.path() + QLatin1Char('/')}) {
            // The same result is required with and without a trailing separator, which shows a
            // doubled separator does no harm.
            const QVector<DirEntry> entries = platform::ListFolder(folder);
            QCOMPARE(namesOf(entries), (QStringList{"dangling", "file", "linkToFile", "linkToFolder", "real"}));
            QList<bool> flags;
            for (const DirEntry &e : entries)
                flags << e.isDirectory;
            QCOMPARE(flags, (QList<bool>{false, false, false, true, true}));
        }
    }

    void listFolderNothing_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("a file") << QStringLiteral("file");
        QTest::newRow("empty folder") << QStringLiteral("empty");
    }
    void listFolderNothing()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(makeFile(dir.filePath(QStringLiteral("file"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("empty")));
        // A missing path, a regular file, an empty folder and an empty path all give an empty
        // list.
        QVERIFY(platform::ListFolder(dir.filePath(relative)).isEmpty());
        QVERIFY(platform::ListFolder(QString()).isEmpty());
    }

    void listFolderSkipsTooLongPaths()
    {
        QTemporaryDir dir;
        // A folder whose path leaves room for names of around 150 bytes.
        QString folder = dir.path();
        // Each step adds 101 bytes and the loop stops once the path reaches PATH_MAX - 150. The
        // path then ends between PATH_MAX - 150 and PATH_MAX - 50, so room is between 48 and 148,
        // below the usual 255-byte name limit.
        while (QFile::encodeName(folder).size() < PATH_MAX - 150)
            folder += QLatin1Char('/') + QString(100, QLatin1Char('d'));
        QVERIFY(QDir().mkpath(folder));
        // room = PATH_MAX - 1 - folder length - 1 for the separator. The name of room bytes gives
        // a full path of PATH_MAX - 1 bytes, and one byte more reaches PATH_MAX.
        const int room = PATH_MAX - 1 - int(QFile::encodeName(folder).size()) - 1;
        QVERIFY(room > 0 && room < 255);
        const QByteArray fits(room, 'f');      // path length PATH_MAX - 1: usable
        const QByteArray tooLong(room + 1, 't'); // path length PATH_MAX: not usable

        // The files are created with openat relative to this descriptor, because a full path of
        // PATH_MAX bytes cannot be given to open.
        const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(dirFd >= 0);
        // QTemporaryDir could not remove a file whose path is too long.
        auto cleanUp = qScopeGuard([&] {
            ::unlinkat(dirFd, fits.constData(), 0);
            ::unlinkat(dirFd, tooLong.constData(), 0);
            ::close(dirFd);
        });
        for (const QByteArray &name : {fits, tooLong}) {
            const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        // Only the name whose full path fits is listed; the longer one is left out rather than
        // ending the listing.
        QCOMPARE(namesOf(platform::ListFolder(folder)), QStringList{QString::fromLatin1(fits)});
    }

    // ---- 8-bit code page ----

    void codepage_data()
    {
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE, LOCPATH added for LATIN1
        QTest::addColumn<bool>("needsLatin1");
        QTest::addColumn<QByteArray>("codeset");
        // The plain C locale and an unknown locale both report UTF-8, so the default is never a
        // 7-bit table.
        QTest::newRow("C locale counts as UTF-8") << QStringList{"LC_ALL=C"} << false << QByteArray("UTF-8");
        QTest::newRow("C.UTF-8") << QStringList{"LANG=C.UTF-8"} << false << QByteArray("UTF-8");
        QTest::newRow("unknown locale falls back to C")
            << QStringList{"LANG=xx_XX.NOPE"} << false << QByteArray("UTF-8");
        QTest::newRow("ISO-8859-1") << QStringList{"LANG=en_US.ISO-8859-1"} << true
                                    << QByteArray("ISO-8859-1");
        QTest::newRow("LC_ALL wins over LANG")
            << QStringList{"LANG=C.UTF-8", "LC_ALL=en_US.ISO-8859-1"} << true << QByteArray("ISO-8859-1");
        QTest::newRow("LC_CTYPE wins over LANG")
            << QStringList{"LANG=C.UTF-8", "LC_CTYPE=en_US.ISO-8859-1"} << true << QByteArray("ISO-8859-1");
    }
    void codepage()
    {
        QFETCH(QStringList, environment);
        QFETCH(bool, needsLatin1);
        QFETCH(QByteArray, codeset);
        if (needsLatin1 && m_latin1LocaleDir.isEmpty())
            QSKIP("localedef could not build an ISO-8859-1 locale on this machine");

        // The child's codeset slot reads VELMORA_EXPECT_CODESET to learn which table it should be
        // under.
        QList<QPair<QString, QString>> set{{"VELMORA_EXPECT_CODESET", QString::fromLatin1(codeset)}};
        if (needsLatin1)
            set.append({"LOCPATH", m_latin1LocaleDir});
        for (const QString &assignment : environment)
            set.append({assignment.section(QLatin1Char('='), 0, 0), assignment.section(QLatin1Char('='), 1)});
        QProcess child;
        // Every locale variable is removed before the row's own are added, so only the row decides
        // the child's locale.
        child.setProcessEnvironment(childEnvironment(set, {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE", "LOCPATH"}));
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(self(), {QStringLiteral("--helper-codepage")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        // Output is merged into one channel, so a failing child's whole test log appears in the
        // failure message.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }

    // ---- single instance ----

    void lockPath_data()
    {
        QTest::addColumn<QByteArray>("runtimeDir"); // "-" for unset
        QTest::addColumn<QString>("expected");
        // The fallback puts the lock under /tmp and includes the user id, so different users never
        // share a lock.
        const QString fallback = QStringLiteral("/tmp/Velmora_BluRay_Player_2019_For_Windows-%1.lock").arg(::getuid());
        QTest::newRow("runtime folder")
            << QByteArray("/run/user/1234")
            << QStringLiteral("/run/user/1234/Velmora_BluRay_Player_2019_For_Windows.lock");
        QTest::newRow("unset") << QByteArray("-") << fallback;
        QTest::newRow("empty") << QByteArray("") << fallback;
        QTest::newRow("relative is ignored") << QByteArray("run/user") << fallback;
    }
    void lockPath()
    {
        QFETCH(QByteArray, runtimeDir);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        // Restores XDG_RUNTIME_DIR, which main always sets, even when the comparison fails.
        auto restore = qScopeGuard([saved] { qputenv("XDG_RUNTIME_DIR", saved); });
        if (runtimeDir == "-")
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtimeDir);
        QCOMPARE(platform::SingleInstanceLockPath(), expected);
    }

    void lockIsExclusiveAndDiesWithItsHolder()
    {
        QTemporaryDir runtime;
        // The runtime folder is made private (0700).
        QCOMPARE(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
        const QProcessEnvironment env = childEnvironment({{"XDG_RUNTIME_DIR", runtime.path()}});

        // The holder also starts a long-lived child of its own, as the player
        // starts the engine: it must not inherit the lock.
        QProcess holder;
        auto stopHolder = stopWhenDone(holder);
        startChild(holder, {QStringLiteral("--helper-hold-lock"), QStringLiteral("--spawn-child")}, env);
        QByteArray line;
        READ_LINE(holder, line);
        // "free free" means the first call took the lock and a second call in the same process
        // does not count its own lock as another instance.
        QCOMPARE(line, QByteArray("free free"));
        READ_LINE(holder, line);
        QVERIFY2(line.startsWith("child "), line.constData());
        // The pid follows the 6-character prefix "child ".
        const pid_t grandchild = pid_t(line.mid(6).toInt());
        QVERIFY(grandchild > 0);
        // The guard kills the grandchild, which would otherwise sleep for 600 s after the test
        // ends.
        auto endGrandchild = qScopeGuard([grandchild] { ::kill(grandchild, SIGKILL); });
        QVERIFY(QFileInfo::exists(runtime.filePath(QStringLiteral("Velmora_BluRay_Player_2019_For_Windows.lock"))));

        // Two probes in a row show that a probe which found the lock held does not release or take
        // it on its way out.
        QCOMPARE(probeLock(env), QByteArray("running"));
        QCOMPARE(probeLock(env), QByteArray("running"));

        // SIGKILL lets no cleanup code run in the holder, so the lock has to be freed by the
        // holder's death alone, while the surviving grandchild must not keep it.
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        // Signal 0 only checks that the grandchild still exists.
        QCOMPARE(::kill(grandchild, 0), 0); // still alive, and must hold nothing
        QCOMPARE(probeLock(env), QByteArray("free"));
    }

    // SIGTERM, SIGINT and SIGHUP reach the event loop as a request: the
    // process leaves through its normal end, not killed by the signal.
    void terminationSignalsAreRequests_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationSignalsAreRequests()
    {
        QFETCH(int, signal);
        QProcess child;
        auto stop = stopWhenDone(child);
        startChild(child, {QStringLiteral("--helper-await-termination")}, childEnvironment());
        QByteArray line;
        READ_LINE(child, line);
        QCOMPARE(line, QByteArray("ready"));
        // The signal is sent only after "ready", when the handler is already installed.
        QCOMPARE(::kill(pid_t(child.processId()), signal), 0);
        READ_LINE(child, line);
        QCOMPARE(line, QByteArray("asked to close"));
        READ_LINE(child, line);
        QCOMPARE(line, QByteArray("closed cleanly"));
        // The child may already have exited by the time the last line is read.
        QVERIFY(child.state() == QProcess::NotRunning || child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // A tied child dies with its parent even when the parent is killed
    // outright; an untied one (the control) lives on.
    void tiedChildDiesWithItsParent_data()
    {
        QTest::addColumn<bool>("tied");
        QTest::newRow("tied") << true;
        QTest::newRow("not tied") << false;
    }
    void tiedChildDiesWithItsParent()
    {
        QFETCH(bool, tied);
        QProcess parent;
        auto stop = stopWhenDone(parent);
        QStringList args{QStringLiteral("--helper-spawn-child")};
        if (tied)
            args << QStringLiteral("--tied");
        startChild(parent, args, childEnvironment());
        QByteArray line;
        READ_LINE(parent, line);
        QVERIFY2(line.startsWith("child "), line.constData());
        const pid_t child = pid_t(line.mid(6).toInt());
        QVERIFY(child > 0);
        auto endChild = qScopeGuard([child] { ::kill(child, SIGKILL); });
        // Killing the parent outright gives it no chance to end its child itself.
        QCOMPARE(::kill(pid_t(parent.processId()), SIGKILL), 0);
        QVERIFY(parent.waitForFinished(30000));
        // Gone, or a zombie waiting for whoever adopted it to reap it.
        auto alive = [child] {
            const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(child));
            if (stat == "<unreadable>")
                return false;
            const qsizetype close = stat.lastIndexOf(')');
            return close > 0 && stat.mid(close + 2, 1) != "Z";
        };
        if (tied) {
            QTRY_VERIFY_WITH_TIMEOUT(!alive(), 5000);
        } else {
            // The untied control gets 300 ms to show it survives its parent.
            QTest::qWait(300);
            QVERIFY(alive());
        }
    }

    void lockThatCannotBeCreatedMeansNotRunning()
    {
        QTemporaryDir runtime;
        // The runtime folder does not exist, so the lock file cannot be created. The holder and a
        // probe both still report "free", and neither of them blocks.
        const QProcessEnvironment env =
            childEnvironment({{"XDG_RUNTIME_DIR", runtime.filePath(QStringLiteral("missing"))}});
        QProcess holder;
        auto stopHolder = stopWhenDone(holder);
        startChild(holder, {QStringLiteral("--helper-hold-lock")}, env);
        QByteArray line;
        READ_LINE(holder, line);
        QCOMPARE(line, QByteArray("free free"));
        QCOMPARE(probeLock(env), QByteArray("free"));
    }

    // ---- other windows ----

    void restoreWindowWithoutDisplay_data()
    {
        QTest::addColumn<QByteArray>("display"); // "-" for unset
        QTest::newRow("no DISPLAY") << QByteArray("-");
        QTest::newRow("no server there") << QByteArray(":9917");
        QTest::newRow("garbage") << QByteArray("not a display");
    }
    void restoreWindowWithoutDisplay()
    {
        QFETCH(QByteArray, display);
        const bool had = qEnvironmentVariableIsSet("DISPLAY");
        const QByteArray saved = qgetenv("DISPLAY");
        auto restore = qScopeGuard([had, saved] {
            if (had)
                qputenv("DISPLAY", saved);
            else
                qunsetenv("DISPLAY");
        });
        if (display == "-")
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", display);
        // With no display, a display with no server, or a malformed value, the call must return
        // false and not hang or crash.
        QVERIFY(!platform::RestoreWindowByTitle(QStringLiteral("Velmora BluRay Player")));
    }

    // ---- keep awake ----

    void keepAwake_data()
    {
        QTest::addColumn<bool>("buses");          // false: no session bus, no system bus
        QTest::addColumn<QString>("screenSaver"); // object path, "" for none
        QTest::addColumn<bool>("silent");         // the screen saver never answers
        QTest::addColumn<bool>("logind");
        QTest::addColumn<QStringList>("expected");
        // A screen saver that never answers is left out of the result, and the last row shows that
        // logind is still tried after it.
        QTest::newRow("no buses") << false << QString() << false << false << QStringList{};
        QTest::newRow("buses without services") << true << QString() << false << false << QStringList{};
        QTest::newRow("screen saver")
            << true << QStringLiteral("/org/freedesktop/ScreenSaver") << false << false
            << QStringList{"screensaver"};
        QTest::newRow("screen saver at the old path")
            << true << QStringLiteral("/ScreenSaver") << false << false << QStringList{"screensaver"};
        QTest::newRow("screen saver that never answers")
            << true << QStringLiteral("/org/freedesktop/ScreenSaver") << true << false << QStringList{};
        QTest::newRow("logind") << true << QString() << false << true << QStringList{"logind"};
        QTest::newRow("both")
            << true << QStringLiteral("/org/freedesktop/ScreenSaver") << false << true
            << QStringList{"screensaver", "logind"};
        QTest::newRow("logind after a silent screen saver")
            << true << QStringLiteral("/org/freedesktop/ScreenSaver") << true << true
            << QStringList{"logind"};
    }
    void keepAwake()
    {
        QFETCH(bool, buses);
        QFETCH(QString, screenSaver);
        QFETCH(bool, silent);
        QFETCH(bool, logind);
        QFETCH(QStringList, expected);

        QProcess daemon;
        auto stopDaemon = stopWhenDone(daemon);
        QString address;
        const QString connectionName = QStringLiteral("fake-desktop");
        // The guards run in reverse order, so the bus connection is dropped before the daemon is
        // killed.
        auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(connectionName); });
        FakeScreenSaver saver;
        saver.silent = silent;
        FakeLogin1 login1;
        int pipeFds[2] = {-1, -1};
        // The write end is close-on-exec here, and its inode is what the child looks for among its
        // own descriptors.
        QCOMPARE(::pipe2(pipeFds, O_CLOEXEC), 0);
        auto closePipe = qScopeGuard([&] {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        });
        login1.handOut = pipeFds[1];
        struct stat pipeStat;
        QCOMPARE(::fstat(pipeFds[1], &pipeStat), 0);

        if (buses) {
            // Its complaints about fd limits are noise; show them only on failure.
            daemon.setProcessChannelMode(QProcess::SeparateChannels);
            // A private daemon listens in the sandbox. The same address serves as both the session
            // and the system bus, so the fake logind and the fake screen saver share it.
            daemon.start(QStringLiteral("dbus-daemon"),
                         {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                          QStringLiteral("--address=unix:dir=") + m_sandbox});
            // Machines without dbus-daemon skip this test instead of failing it.
            if (!daemon.waitForStarted(10000))
                QSKIP("dbus-daemon is not available");
            QByteArray line;
            READ_LINE(daemon, line);
            // --print-address=1 writes the address as one line on stdout.
            address = QString::fromLatin1(line);
            QVERIFY2(address.startsWith(QStringLiteral("unix:")), daemon.readAllStandardError().constData());
            QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
            QVERIFY(bus.isConnected());
            if (!screenSaver.isEmpty()) {
                QVERIFY(bus.registerObject(screenSaver, &saver, QDBusConnection::ExportAllSlots));
                QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
            }
            if (logind) {
                QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &login1,
                                           QDBusConnection::ExportAllSlots));
                QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.login1")));
            }
        }

        // This socket path never exists, so the system bus cannot be reached when buses are off,
        // while the session bus is "disabled:".
        const QString noBus = QStringLiteral("unix:path=") + m_sandbox + QStringLiteral("/no-bus");
        QProcess child;
        auto stopChild = stopWhenDone(child);
        // DISPLAY and WAYLAND_DISPLAY are removed from the child's environment, so its result
        // depends only on the buses.
        startChild(child, {QStringLiteral("--helper-keep-awake")},
                   childEnvironment({{"DBUS_SESSION_BUS_ADDRESS", buses ? address : QStringLiteral("disabled:")},
                                     {"DBUS_SYSTEM_BUS_ADDRESS", buses ? address : noBus},
                                     {"VELMORA_TEST_PIPE_INODE", QString::number(pipeStat.st_ino)}},
                                    {"DISPLAY", "WAYLAND_DISPLAY"}));
        QByteArray line;
        READ_LINE(child, line);
        QVERIFY2(line.startsWith("result="), line.constData());
        // SkipEmptyParts turns a bare "result=" into an empty list.
        const QStringList result = QString::fromLatin1(line.mid(7)).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QCOMPARE(result, expected);
        READ_LINE(child, line);
        QVERIFY2(line.startsWith("ms="), line.constData());
        // One unanswered call may cost its timeout; start-up must not wait longer.
        QVERIFY2(line.mid(3).toInt() < 3000, line.constData());
        READ_LINE(child, line);
        QVERIFY2(line.startsWith("inhibitor "), line.constData());

        if (!screenSaver.isEmpty())
            QCOMPARE(saver.calls, QStringList{"Velmora BluRay Player|Playing video"});
        if (expected.contains(QStringLiteral("screensaver"))) {
            // The service drops the inhibition when the caller leaves the bus.
            QDBusConnection bus(connectionName);
            // The caller must still be on the bus while the child waits for input.
            QVERIFY(bus.interface()->isServiceRegistered(saver.caller));
        }
        if (logind) {
            QCOMPARE(login1.calls, QStringList{"idle:sleep|Velmora BluRay Player|Playing video|block"});
            // The child holds the descriptor with close-on-exec, so processes it starts do not
            // inherit the inhibition.
            QCOMPARE(line, QByteArray("inhibitor held cloexec"));
        } else {
            QCOMPARE(line, QByteArray("inhibitor none"));
        }

        // Closing the child's stdin ends its waitForEndOfInput, and it exits with 0.
        child.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(child.state(), QProcess::NotRunning, 30000);
        QCOMPARE(child.exitCode(), 0);
    }
};

// ---- helpers run as child processes -----------------------------------------

namespace {

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // A pipe makes stdout fully buffered, so each line is flushed for the parent's READ_LINE to
    // see it at once.
    std::fflush(stdout);
}

// The parent ends a helper by closing its input (or by killing it).
void waitForEndOfInput()
{
    char buffer[256];
    for (;;) {
        // Input is discarded; the loop ends at end of input or on any error other than EINTR.
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        return;
    }
}

int holdLock(bool spawnChild)
{
    // Both calls are reported on one line, so the parent can see whether the second call treats
    // this process's own lock as another instance.
    const bool first = platform::IsAlreadyRunning();
    const bool again = platform::IsAlreadyRunning();
    say(QByteArray(first ? "running" : "free") + (again ? " running" : " free"));
    if (spawnChild) {
        QProcess child;
        child.setProgram(QStringLiteral("sleep"));
        child.setArguments({QStringLiteral("600")});
        // With its stdin and stdout on the null device, the detached sleep holds no pipe to the
        // test, so the holder's end is seen even while the sleep lives.
        child.setStandardInputFile(QProcess::nullDevice());
        child.setStandardOutputFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!child.startDetached(&pid))
            return 1;
        say("child " + QByteArray::number(pid));
    }
    waitForEndOfInput();
    return 0;
}

// Reports whether this process holds the pipe the fake logind handed out.
QByteArray inhibitorState()
{
    const QByteArray inode = qgetenv("VELMORA_TEST_PIPE_INODE");
    // A pipe descriptor's link in /proc reads "pipe:[INODE]".
    const QByteArray wanted = "pipe:[" + inode + "]";
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is included so that links to pipes, which are not regular files, are listed.
    for (const QString &name : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char target[128] = {};
        const QByteArray path = QFile::encodeName(fds.filePath(name));
        // readlink adds no terminator; the zeroed buffer and the size minus one keep the target
        // terminated, and a target too long to match is simply skipped.
        if (::readlink(path.constData(), target, sizeof target - 1) <= 0 || wanted != target)
            continue;
        const int flags = ::fcntl(name.toInt(), F_GETFD);
        // Only the first descriptor for the pipe is reported, together with whether it closes on
        // exec.
        return (flags >= 0 && (flags & FD_CLOEXEC)) ? "inhibitor held cloexec" : "inhibitor held inheritable";
    }
    return "inhibitor none";
}

// Waits for a termination request and leaves through the event loop, as
// the player does.
int awaitTermination()
{
    QObject context;
    // The handler quits the event loop, so the exit goes through exec's normal return.
    const bool installed = platform::OnTerminationRequest(&context, [] {
        say("asked to close");
        QCoreApplication::quit();
    });
    if (!installed || platform::OnTerminationRequest(&context, [] {}))
        return 2; // the first must succeed, a second must not
    say("ready");
    QCoreApplication::exec();
    say("closed cleanly");
    return 0;
}

// Starts a long-lived child, tied to this process or not, names it, waits.
int spawnChild(bool tied)
{
    QProcess child;
    if (tied)
        platform::KillChildWithThisProcess(child);
    child.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    if (!child.waitForStarted(10000))
        return 2;
    say("child " + QByteArray::number(child.processId()));
    // The loop runs until the test kills this process, so the exit below is never reached in the
    // test.
    QCoreApplication::exec();
    return 0;
}

int keepAwake()
{
    QElapsedTimer timer;
    timer.start();
    // Only the first call is timed, since it is the one that may wait on an unanswered bus call.
    const QStringList done = platform::KeepAwake();
    const qint64 ms = timer.elapsed();
    // The second call must return the same list without calling any service again, which the fake
    // services' call records confirm.
    if (platform::KeepAwake() != done)
        return 2; // a second call must not act again
    say("result=" + done.join(QLatin1Char(',')).toLatin1());
    say("ms=" + QByteArray::number(ms));
    say(inhibitorState());
    waitForEndOfInput();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode.startsWith("--helper-")) {
        // Every helper gets its own application object before it does any work.
        QCoreApplication app(argc, argv);
        if (mode == "--helper-probe-lock") {
            say(platform::IsAlreadyRunning() ? "running" : "free");
            return 0;
        }
        if (mode == "--helper-hold-lock")
            return holdLock(argc > 2 && QByteArray(argv[2]) == "--spawn-child");
        if (mode == "--helper-await-termination")
            return awaitTermination();
        if (mode == "--helper-spawn-child")
            return spawnChild(argc > 2 && QByteArray(argv[2]) == "--tied");
        if (mode == "--helper-keep-awake")
            return keepAwake();
        if (mode == "--helper-codepage") {
            CodepageTest test;
            // Passing only the program name keeps "--helper-codepage" from being read as a test
            // function name, so every slot runs.
            return QTest::qExec(&test, 1, argv);
        }
        // Exit code 3 marks an unknown helper name.
        return 3;
    }

    // Keep every test away from the real home folder, runtime folder and buses.
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/platformtest-XXXXXX"));
    if (!sandbox.isValid())
        return 4;
    const QString root = sandbox.path();
    // The runtime folder is made private (0700).
    for (const char *sub : {"home", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    ::chmod(QFile::encodeName(root + QStringLiteral("/runtime")).constData(), 0700);
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/home/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/home/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    // Both buses are unreachable by default: the session bus is disabled and the system bus points
    // at a socket that does not exist. Only keepAwake brings up a bus of its own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root) + "/no-bus");

    // The application is created only after the environment is redirected, so it and every test
    // see the sandbox.
    QCoreApplication app(argc, argv);
    PlatformTest test(root);
    // The real arguments are passed on, so the usual QTest options and test function names still
    // apply.
    return QTest::qExec(&test, argc, argv);
}

#include "platformtest.moc"
