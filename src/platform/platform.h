#pragma once
// The one door to the operating system. Everything below src/ that needs a
// folder, a lock, another window, the session bus or the 8-bit code page asks
// here; only the implementation file includes X11, D-Bus or POSIX headers.

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QVector>
#include <QtGlobal>
#include <QObject>

class QLocalServer;

#include <functional>

class QObject;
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
    bool isRegularFile = false; // a plain file, links followed, as listed
};
// Lists a folder (hidden entries included, "." and ".." not) with names
// ordered as NTFS hands them back: by their upper-cased names
// (QString::toUpper, compared by UTF-16 code unit), equal upper-cased names
// by their original names. isDirectory follows symbolic links. Entries whose full path, in the bytes handed to the
// kernel, does not fit in PATH_MAX with its terminator are skipped.
// Empty for a missing or unreadable folder.
QVector<DirEntry> ListFolder(const QString &folder);

// ---- regular files ---------------------------------------------------------
// Disc files are read only when they are regular files (a symbolic link to
// one counts). A folder, FIFO, device, socket, dangling or looping link is
// refused before anything opens it, so no read ever waits on a FIFO and no
// device is woken; the opened descriptor is checked again, so an entry
// swapped for something else in between is refused as well.
// Returns a descriptor open for reading (hand it to QFile::open with
// QFileDevice::AutoCloseHandle, or close it with CloseFile), or a negative
// errno: -EISDIR for a folder, -EINVAL for any other kind that is no
// regular file.
int OpenRegularFile(const QString &path);
void CloseFile(int descriptor);

struct RegularFileRead {
    int error = 0;          // positive errno when the file was not opened (see OpenRegularFile)
    qint64 bytes = 0;       // bytes placed in the buffer
    bool wholeFile = false; // the bytes are all of the file: its end was seen and no read failed
};
// Opens a regular file as OpenRegularFile does and reads it from its start
// into `buffer`: at most `capacity` bytes, in reads of at most `piece` bytes,
// until the buffer is full, the file ends or a read fails. A read that fails
// part-way keeps the bytes read before it.
// `listedRegular`: the caller's folder listing has just shown the entry to
// be a regular file (DirEntry::isRegularFile), so the look before opening
// is skipped; the opened file is still checked, and refused unless regular.
RegularFileRead ReadRegularFile(const QString &path, char *buffer, qint64 capacity, qint64 piece,
                                bool listedRegular = false);

// A folder held open, so that the files in it are opened by name: one
// look-up each instead of one per component of the full path.
class FolderHandle
{
public:
    explicit FolderHandle(const QString &folder);
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    bool isOpen() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor = -1;
};
// ReadRegularFile for the file `name` (no separator) in an open folder.
RegularFileRead ReadRegularFileIn(const FolderHandle &folder, const QString &name, char *buffer,
                                  qint64 capacity, qint64 piece, bool listedRegular = false);

// ---- process life ----------------------------------------------------------
// Calls `request` on the calling thread's event loop whenever SIGTERM, SIGINT
// or SIGHUP arrives, for as long as `context` lives (the signal handler only
// writes to a pipe; the call comes from a QSocketNotifier). A signal that
// arrives before this is installed, or after `context` is gone, ends the
// process as it would without us. Install once; false when it cannot be set
// up (the signals then keep their default action).
bool OnTerminationRequest(QObject *context, std::function<void()> request);

// Makes the child that `process` starts next die (SIGKILL) when this process
// ends, however it ends, SIGKILL included (PR_SET_PDEATHSIG, set in the
// child before it runs the program). Call before QProcess::start(), from
// the thread that lives as long as the process (the GUI thread): the kernel
// ties the child to the thread that started it.
void KillChildWithThisProcess(QProcess &process);
// ---- background processes ----------------------------------------------------
// The process, once started, runs its program at a lower CPU priority
// (nice +10): background work such as the duration probes must not slow
// down the engine starting beside it. Like KillChildWithThisProcess (which
// it replaces: a process has one such setting), the child dies with us.
void RunAtLowPriority(QProcess &process);

// ---- windows and shell -----------------------------------------------------
// Flags of the two frameless dialogs: their own taskbar entry, not on top.
Qt::WindowFlags FramelessDialogFlags();
bool OpenUrl(const QString &url);

// ---- handing files to the running instance ---------------------------------
// The local socket the lock holder listens on, beside the lock file: the
// lock's path with ".socket" in place of ".lock".
QString InstanceSocketPath();

// Listens on InstanceSocketPath() for paths a second start hands over. Only
// the lock holder may create it: a socket file left by a crashed holder is
// removed first. Only this user can connect. Each connection carries one
// list of paths (at most 1 MiB); it is acknowledged, then announced.
class InstanceListener : public QObject
{
    Q_OBJECT

public:
    explicit InstanceListener(QObject *parent = nullptr);
    ~InstanceListener() override;
    bool IsListening() const;

signals:
    void pathsReceived(const QStringList &paths);

private:
    void Accept();
    QLocalServer *m_server = nullptr;
};

// Hands the paths to the running instance and waits for it to take them,
// retrying the connection while that instance may still be starting, for
// at most `timeoutMs` in all. False when no instance of this user took them.
bool SendPathsToRunningInstance(const QStringList &paths, int timeoutMs = 3000);

} // namespace platform
