#pragma once
// The one door to the operating system. Everything below src/ that needs a
// folder, a lock, another window, the session bus or the 8-bit code page asks
// here; only the implementation file includes X11, D-Bus or POSIX headers.

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QVector>
#include <QtGlobal>

class QProcess;

namespace platform {

// ---- folders -------------------------------------------------------------
// "<generic data>/Velmora BluRay Player/" (trailing slash kept: callers
// append file names to it directly).
QString ApplicationDataFolder();
// "<documents>/Velmora BluRay Player/" - the default snapshot folder.
QString DocumentsFolder();
// Creates the folder with its missing parents. False when it cannot be made.
bool CreateFolderPath(const QString &path);
bool FolderExists(const QString &path);

// Copies a file and keeps its permission bits, rwx for owner, group and
// others, whatever the umask (the probe launcher must stay executable).
// Does nothing and returns false when the destination exists; a failed copy
// leaves no destination behind.
bool CopyFileKeepingMode(const QString &from, const QString &to);

// ---- single instance -----------------------------------------------------
// Takes an exclusive lock held until the process ends. True when another
// process already holds it. A lock that cannot be created counts as "not
// running", so a broken runtime folder never keeps the program from starting.
// Once this process holds the lock, asking again answers false. Child
// processes do not inherit the lock.
bool IsAlreadyRunning();
// Path of the lock file (for tests and diagnostics):
// "$XDG_RUNTIME_DIR/Velmora_BluRay_Player_2019_For_Windows.lock", or
// "/tmp/Velmora_BluRay_Player_2019_For_Windows-<uid>.lock" without one.
QString SingleInstanceLockPath();

// Looks for a top-level window titled exactly `title` on the X display and
// brings it back: mapped, de-iconified, raised and activated. False when no
// display or no such window exists. Uses its own connection to $DISPLAY, so
// it works before (and without) a QGuiApplication.
bool RestoreWindowByTitle(const QString &title);

// ---- keep awake ----------------------------------------------------------
// Asks the desktop (screen saver inhibit on the session bus, idle/sleep
// inhibit from logind on the system bus, else suspends the X screen saver)
// to keep the display and the system awake for the life of the process.
// Silent when nothing answers. Returns a short description of what took
// effect ("screensaver", "logind", "x11") for diagnostics; empty for none.
// The X11 fallback is only used when neither bus inhibition worked. Call it
// once a QCoreApplication exists; it acts once, later calls return the first
// answer. Each bus gets at most about a second before it counts as absent.
QStringList KeepAwake();

// ---- 8-bit code page -----------------------------------------------------
// The locale's character set (LC_ALL, LC_CTYPE or LANG from the
// environment, nl_langinfo CODESET), as iconv names it, read once. Under the
// C/POSIX locale this is "UTF-8", the choice Qt makes for file names too.
// The first call sets the process's LC_CTYPE from the environment, as
// QCoreApplication already does.
QByteArray LocaleCodeset();
// Converts between the locale's 8-bit character set and UTF-16. Bytes that
// are not valid in the character set become U+FFFD; characters it lacks
// become '?'. Each bad byte gives one U+FFFD; each missing character (a
// surrogate pair counts as one; an unpaired surrogate is one too) gives one
// '?'. Never fails visibly.
QString LocalToWide(const QByteArray &text);
QByteArray WideToLocal(const QString &text);

// ---- folder listing --------------------------------------------------------
struct DirEntry {
    QString name;       // file name only
    bool isDirectory = false;
};
// Lists a folder (hidden entries included, "." and ".." not) with names
// ordered as NTFS hands them back: by their upper-cased names
// (QString::toUpper, compared by UTF-16 code unit), equal upper-cased names
// by their original names. isDirectory follows symbolic links. Entries whose full path, in the bytes handed to the
// kernel, does not fit in PATH_MAX with its terminator are skipped.
// Empty for a missing or unreadable folder.
QVector<DirEntry> ListFolder(const QString &folder);

// ---- background processes ----------------------------------------------------
// The process, once started, runs its program at a lower CPU priority
// (nice +10): background work such as the duration probes must not slow
// down the engine starting beside it.
void RunAtLowPriority(QProcess &process);

// ---- windows and shell -----------------------------------------------------
// Flags of the two frameless dialogs: their own taskbar entry, not on top.
Qt::WindowFlags FramelessDialogFlags();
bool OpenUrl(const QString &url);

} // namespace platform
