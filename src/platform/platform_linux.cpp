// Linux (X11) side of the platform layer. The only file that talks to POSIX,
// iconv, xcb and D-Bus directly.

#include "platform/platform.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <csignal>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

const char kProductFolder[] = "/Velmora BluRay Player/";
const char kAppName[] = "Velmora BluRay Player";
const char kInhibitReason[] = "Playing video";
const char kLockName[] = "Velmora_BluRay_Player_2019_For_Windows";

// A missing or hung desktop service must never hold up start-up for long.
constexpr int kBusTimeoutMs = 1000;

template <typename Call>
auto noEintr(Call call) -> decltype(call())
{
    decltype(call()) r;
    do {
        r = call();
    } while (r == -1 && errno == EINTR);
    return r;
}

} // namespace

// ---- folders ---------------------------------------------------------------

QString ApplicationDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QLatin1String(kProductFolder);
}

QString DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QLatin1String(kProductFolder);
}

bool CreateFolderPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir dir;
    return dir.mkpath(path) && FolderExists(path);
}

bool FolderExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyFileKeepingMode(const QString &from, const QString &to)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);

    const int in = noEintr([&] { return ::open(src.constData(), O_RDONLY | O_CLOEXEC); });
    if (in < 0)
        return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // O_EXCL makes "refuse an existing destination" atomic: no window in
    // which a file appearing meanwhile would be overwritten.
    const int out = noEintr([&] {
        return ::open(dst.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    });
    if (out < 0) {
        ::close(in);
        return false;
    }

    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = noEintr([&] { return ::read(in, buffer, sizeof buffer); });
        if (got == 0)
            break;
        if (got < 0) {
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = noEintr([&] { return ::write(out, buffer + done, size_t(got - done)); });
            if (put <= 0) {
                ok = false;
                break;
            }
            done += put;
        }
        if (!ok)
            break;
    }
    // fchmod is not subject to the umask, so the run bit survives.
    if (ok && ::fchmod(out, st.st_mode & 0777) != 0)
        ok = false;
    if (::close(out) != 0)
        ok = false;
    ::close(in);
    if (!ok)
        ::unlink(dst.constData());
    return ok;
}

// ---- single instance -------------------------------------------------------

namespace {
std::mutex g_lockMutex;
int g_lockFd = -1; // held, never closed: the kernel drops the lock at exit
} // namespace

QString SingleInstanceLockPath()
{
    // Relative values are to be ignored, as for every XDG variable.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')))
        return runtime + QLatin1Char('/') + QLatin1String(kLockName) + QLatin1String(".lock");
    return QLatin1String("/tmp/") + QLatin1String(kLockName) + QLatin1Char('-')
           + QString::number(::getuid()) + QLatin1String(".lock");
}

bool IsAlreadyRunning()
{
    std::lock_guard<std::mutex> guard(g_lockMutex);
    if (g_lockFd >= 0)
        return false; // this process is the holder

    const QByteArray path = QFile::encodeName(SingleInstanceLockPath());
    // O_CLOEXEC: the engine and probe children must not inherit the lock, or
    // a lingering child would keep the next start from running.
    // O_NOFOLLOW: in /tmp another user could plant a symlink.
    const int fd = noEintr([&] {
        return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    });
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
        // A file planted by someone else could be held forever to keep us out.
        ::close(fd);
        return false;
    }
    if (noEintr([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0) {
        g_lockFd = fd;
        return false;
    }
    const bool held = (errno == EWOULDBLOCK);
    ::close(fd);
    return held;
}

// ---- restoring another instance's window ------------------------------------

namespace {

struct XAtoms {
    xcb_atom_t netClientList = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t netWmStateHidden = XCB_ATOM_NONE;
    xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
};

XAtoms internAtoms(xcb_connection_t *c)
{
    static const char *const names[] = {
        "_NET_CLIENT_LIST", "_NET_WM_NAME", "UTF8_STRING", "COMPOUND_TEXT",
        "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_ACTIVE_WINDOW",
    };
    constexpr size_t count = sizeof names / sizeof names[0];
    xcb_intern_atom_cookie_t cookies[count];
    for (size_t i = 0; i < count; ++i)
        cookies[i] = xcb_intern_atom(c, 0, uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[count];
    for (size_t i = 0; i < count; ++i) {
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, cookies[i], nullptr);
        atoms[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
    }
    XAtoms a;
    a.netClientList = atoms[0];
    a.netWmName = atoms[1];
    a.utf8String = atoms[2];
    a.compoundText = atoms[3];
    a.netWmState = atoms[4];
    a.netWmStateHidden = atoms[5];
    a.netActiveWindow = atoms[6];
    return a;
}

// Longest title read, in 32-bit units; a longer title cannot match anyway.
constexpr uint32_t kMaxTitleLongs = 4096;

bool titleMatches(const XAtoms &atoms, xcb_get_property_reply_t *r, const QString &title)
{
    if (!r || r->format != 8 || r->bytes_after != 0)
        return false;
    const char *bytes = static_cast<const char *>(xcb_get_property_value(r));
    const int length = xcb_get_property_value_length(r);
    if (r->type == atoms.utf8String)
        return QString::fromUtf8(bytes, length) == title;
    if (r->type == XCB_ATOM_STRING)
        return QString::fromLatin1(bytes, length) == title;
    // Compound text without escape sequences is plain Latin-1.
    if (r->type == atoms.compoundText && !std::memchr(bytes, 0x1b, size_t(length)))
        return QString::fromLatin1(bytes, length) == title;
    return false;
}

xcb_window_t findTitled(xcb_connection_t *c, const XAtoms &atoms,
                        const std::vector<xcb_window_t> &windows, const QString &title)
{
    // Ask for every title first, then read the answers: one round trip.
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size() * 2);
    for (xcb_window_t w : windows) {
        cookies.push_back(xcb_get_property(c, 0, w, atoms.netWmName, atoms.utf8String, 0, kMaxTitleLongs));
        cookies.push_back(xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                           kMaxTitleLongs));
    }
    xcb_window_t found = XCB_WINDOW_NONE;
    for (size_t i = 0; i < cookies.size(); ++i) {
        xcb_generic_error_t *error = nullptr;
        xcb_get_property_reply_t *r = xcb_get_property_reply(c, cookies[i], &error);
        if (found == XCB_WINDOW_NONE && titleMatches(atoms, r, title))
            found = windows[i / 2];
        free(r);
        free(error);
    }
    return found;
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t *c, const std::vector<xcb_window_t> &parents)
{
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(parents.size());
    for (xcb_window_t p : parents)
        cookies.push_back(xcb_query_tree(c, p));
    std::vector<xcb_window_t> children;
    for (xcb_query_tree_cookie_t cookie : cookies) {
        xcb_generic_error_t *error = nullptr;
        xcb_query_tree_reply_t *r = xcb_query_tree_reply(c, cookie, &error);
        if (r) {
            const xcb_window_t *list = xcb_query_tree_children(r);
            children.insert(children.end(), list, list + xcb_query_tree_children_length(r));
        }
        free(r);
        free(error);
    }
    return children;
}

std::vector<xcb_window_t> clientList(xcb_connection_t *c, xcb_window_t root, const XAtoms &atoms)
{
    std::vector<xcb_window_t> windows;
    if (atoms.netClientList == XCB_ATOM_NONE)
        return windows;
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atoms.netClientList, XCB_ATOM_WINDOW, 0, 65536), nullptr);
    if (r && r->format == 32) {
        const auto *list = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
        windows.assign(list, list + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return windows;
}

void sendToRoot(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const uint32_t (&data)[5])
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::memcpy(event.data.data32, data, sizeof data);
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

bool RestoreWindowByTitle(const QString &title)
{
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (!c)
        return false;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = it.data->root;
    const XAtoms atoms = internAtoms(c);

    // A window manager lists its clients; without one (or with one that keeps
    // no list) search the tree: top-level windows, and below them the
    // clients a reparenting window manager has put into frames.
    xcb_window_t window = findTitled(c, atoms, clientList(c, root, atoms), title);
    std::vector<xcb_window_t> level{root};
    for (int depth = 0; window == XCB_WINDOW_NONE && depth < 3; ++depth) {
        level = childrenOf(c, level);
        if (level.empty())
            break;
        window = findTitled(c, atoms, level, title);
    }
    if (window == XCB_WINDOW_NONE) {
        xcb_disconnect(c);
        return false;
    }

    // Mapping an iconified client is the ICCCM way back to the normal state;
    // a window manager turns it into a de-iconify. The EWMH messages are
    // harmless without a window manager (nobody listens on the root).
    xcb_map_window(c, window);
    enum { NetWmStateRemove = 0, SourcePager = 2 };
    if (atoms.netWmState != XCB_ATOM_NONE && atoms.netWmStateHidden != XCB_ATOM_NONE)
        sendToRoot(c, root, window, atoms.netWmState,
                   {NetWmStateRemove, atoms.netWmStateHidden, 0, SourcePager, 0});
    if (atoms.netActiveWindow != XCB_ATOM_NONE)
        sendToRoot(c, root, window, atoms.netActiveWindow,
                   {SourcePager, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0});
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);

    // A round trip, so the server has acted on everything before we hang up.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    return true;
}

// ---- keep awake --------------------------------------------------------------

namespace {

// Everything that keeps an inhibition alive lives until the process ends.
quint32 g_screenSaverCookie = 0;
// Held until the process ends: the descriptor keeps logind's inhibitor, the
// connection keeps the X screen saver suspended.
QDBusUnixFileDescriptor g_logindInhibitor;
struct ScreenSaverSuspender {
    xcb_connection_t *connection = nullptr;
    ~ScreenSaverSuspender()
    {
        if (connection)
            xcb_disconnect(connection);
    }
} g_screenSaverSuspender;

bool worthTryingAgain(const QDBusMessage &reply)
{
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::Disconnected:
        return false;
    default:
        return true;
    }
}

bool inhibitScreenSaver()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Older desktops only export the object at /ScreenSaver.
    for (const char *path : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QString::fromLatin1(path),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
        call << QString::fromLatin1(kAppName) << QString::fromLatin1(kInhibitReason);
        const QDBusMessage reply = bus.call(call, QDBus::Block, kBusTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
            // The service drops the inhibition when our bus connection goes
            // away; the shared session connection lives as long as the program.
            g_screenSaverCookie = reply.arguments().constFirst().toUInt();
            return true;
        }
        if (!worthTryingAgain(reply))
            return false;
    }
    return false;
}

bool inhibitLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << QString::fromLatin1(kAppName)
         << QString::fromLatin1(kInhibitReason) << QStringLiteral("block");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kBusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return false;
    // logind keeps the inhibitor while this descriptor is open anywhere. Qt
    // duplicates it close-on-exec, so engine children do not prolong it.
    const auto fd = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!fd.isValid())
        return false;
    g_logindInhibitor = fd;
    return true;
}

bool suspendXScreenSaver()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c)
        return false;
    bool ok = false;
    if (!xcb_connection_has_error(c)) {
        const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_screensaver_id);
        if (ext && ext->present) {
            xcb_generic_error_t *error = xcb_request_check(c, xcb_screensaver_suspend_checked(c, 1));
            ok = !error;
            free(error);
        }
    }
    if (!ok) {
        xcb_disconnect(c);
        return false;
    }
    // The server lifts the suspension when this connection closes.
    g_screenSaverSuspender.connection = c;
    return true;
}

QStringList keepAwakeOnce()
{
    QStringList done;
    if (inhibitScreenSaver())
        done << QStringLiteral("screensaver");
    if (inhibitLogind())
        done << QStringLiteral("logind");
    if (done.isEmpty() && suspendXScreenSaver())
        done << QStringLiteral("x11");
    return done;
}

} // namespace

QStringList KeepAwake()
{
    static const QStringList done = keepAwakeOnce();
    return done;
}

// ---- 8-bit code page -----------------------------------------------------------

namespace {

QByteArray detectCodeset()
{
    // QCoreApplication has already done this for every category; repeating
    // it for LC_CTYPE makes the answer right without one too. (newlocale()
    // would leave the process alone, but glibc 2.36 leaks its LOCPATH list.)
    ::setlocale(LC_CTYPE, "");
    QByteArray name;
    if (const char *codeset = ::nl_langinfo(CODESET))
        name = codeset;
    // The C/POSIX locale calls itself ASCII; Qt treats it as UTF-8 for file
    // names, and so do we, so that both sides agree.
    if (name.isEmpty() || name == "ANSI_X3.4-1968")
        name = "UTF-8";
    return name;
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
const char kUtf16[] = "UTF-16LE";
#else
const char kUtf16[] = "UTF-16BE";
#endif

// iconv descriptors carry conversion state, so each thread gets its own pair.
struct Converters {
    iconv_t toWide = iconv_t(-1);
    iconv_t toLocal = iconv_t(-1);
    Converters()
    {
        const QByteArray codeset = LocaleCodeset();
        toWide = ::iconv_open(kUtf16, codeset.constData());
        toLocal = ::iconv_open(codeset.constData(), kUtf16);
    }
    ~Converters()
    {
        if (toWide != iconv_t(-1))
            ::iconv_close(toWide);
        if (toLocal != iconv_t(-1))
            ::iconv_close(toLocal);
    }
    Converters(const Converters &) = delete;
    Converters &operator=(const Converters &) = delete;
};

Converters &converters()
{
    thread_local Converters perThread;
    return perThread;
}

// How many input bytes one bad spot covers.
using SkipFn = size_t (*)(const char *in, size_t left);

size_t skipOneByte(const char *, size_t)
{
    return 1;
}

// One UTF-16 unit, or both halves of a surrogate pair, so a character the
// code page lacks turns into exactly one '?'.
size_t skipOneCharacter(const char *in, size_t left)
{
    if (left < 2)
        return left;
    char16_t first;
    std::memcpy(&first, in, 2);
    if (first >= 0xD800 && first < 0xDC00 && left >= 4) {
        char16_t second;
        std::memcpy(&second, in + 2, 2);
        if (second >= 0xDC00 && second < 0xE000)
            return 4;
    }
    return 2;
}

QByteArray convert(iconv_t cd, const char *input, size_t inputLength,
                   const QByteArray &replacement, SkipFn skip)
{
    QByteArray out;
    if (inputLength == 0)
        return out;
    out.resize(qsizetype(inputLength * 2 + 16));
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr); // start from the initial state

    char *in = const_cast<char *>(input);
    size_t inLeft = inputLength;
    size_t used = 0;

    auto ensureRoom = [&](size_t need) {
        if (size_t(out.size()) - used < need)
            out.resize(qsizetype(std::max(size_t(out.size()) * 2, used + need)));
    };

    bool flushing = false;
    for (;;) {
        char *outPtr = out.data() + used;
        size_t outLeft = size_t(out.size()) - used;
        const size_t r = flushing ? ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                  : ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        used = size_t(outPtr - out.data());
        if (r != size_t(-1)) {
            if (flushing)
                break;
            flushing = true; // emit any shift sequence back to the initial state
            continue;
        }
        if (error == E2BIG) {
            ensureRoom(size_t(out.size()));
        } else if (!flushing && (error == EILSEQ || error == EINVAL) && inLeft > 0) {
            ensureRoom(size_t(replacement.size()));
            std::memcpy(out.data() + used, replacement.constData(), size_t(replacement.size()));
            used += size_t(replacement.size());
            const size_t n = std::min(skip(in, inLeft), inLeft);
            in += n;
            inLeft -= n;
        } else {
            break; // nothing sensible left to do; keep what was converted
        }
    }
    out.resize(qsizetype(used));
    return out;
}

} // namespace

QByteArray LocaleCodeset()
{
    static const QByteArray codeset = detectCodeset();
    return codeset;
}

QString LocalToWide(const QByteArray &text)
{
    if (text.isEmpty())
        return QString();
    const iconv_t cd = converters().toWide;
    if (cd == iconv_t(-1))
        return QString::fromUtf8(text);
    const char16_t replacementChar = 0xFFFD;
    const QByteArray replacement(reinterpret_cast<const char *>(&replacementChar), 2);
    const QByteArray units = convert(cd, text.constData(), size_t(text.size()), replacement, skipOneByte);
    return QString(reinterpret_cast<const QChar *>(units.constData()), units.size() / 2);
}

QByteArray WideToLocal(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    const iconv_t cd = converters().toLocal;
    if (cd == iconv_t(-1))
        return text.toUtf8();
    return convert(cd, reinterpret_cast<const char *>(text.constData()), size_t(text.size()) * 2,
                   QByteArrayLiteral("?"), skipOneCharacter);
}

// ---- folder listing -------------------------------------------------------------

QVector<DirEntry> ListFolder(const QString &folder)
{
    QVector<DirEntry> entries;
    const QByteArray folderPath = QFile::encodeName(folder);
    if (folderPath.isEmpty())
        return entries;
    DIR *dir = ::opendir(folderPath.constData());
    if (!dir)
        return entries;

    QByteArray prefix = folderPath;
    if (!prefix.endsWith('/'))
        prefix += '/';

    struct Listed {
        QString key;
        DirEntry entry;
    };
    std::vector<Listed> listed;
    bool allAscii = true;
    while (const dirent *d = ::readdir(dir)) {
        const char *name = d->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, ".."))
            continue;
        // Measured in the bytes the kernel gets, terminator included: a path
        // that does not fit could not be opened anyway.
        const size_t nameLength = std::strlen(name);
        if (size_t(prefix.size()) + nameLength >= size_t(PATH_MAX))
            continue;
        bool isDirectory = d->d_type == DT_DIR;
        bool isRegularFile = d->d_type == DT_REG;
        if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
            const QByteArray full = prefix + name;
            struct stat st;
            const bool known = ::stat(full.constData(), &st) == 0;
            isDirectory = known && S_ISDIR(st.st_mode);
            isRegularFile = known && S_ISREG(st.st_mode);
        }
        Listed item;
        item.entry.name = QFile::decodeName(QByteArray::fromRawData(name, qsizetype(nameLength)));
        item.entry.isDirectory = isDirectory;
        item.entry.isRegularFile = isRegularFile;
        for (size_t i = 0; i < nameLength && allAscii; ++i)
            allAscii = uchar(name[i]) < 0x80;
        listed.push_back(std::move(item));
    }
    ::closedir(dir);

    if (allAscii) {
        // ASCII names (the usual case) upper-case letter by letter, so no
        // upper-cased copies are made to compare them; same order.
        const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
        std::sort(listed.begin(), listed.end(), [&](const Listed &a, const Listed &b) {
            const QString &x = a.entry.name;
            const QString &y = b.entry.name;
            const qsizetype common = std::min(x.size(), y.size());
            for (qsizetype i = 0; i < common; ++i) {
                const char16_t cx = upper(x.at(i).unicode());
                const char16_t cy = upper(y.at(i).unicode());
                if (cx != cy)
                    return cx < cy;
            }
            if (x.size() != y.size())
                return x.size() < y.size();
            return x < y;
        });
    } else {
        for (Listed &item : listed)
            item.key = item.entry.name.toUpper();
        std::sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
            const int byKey = a.key.compare(b.key, Qt::CaseSensitive);
            if (byKey != 0)
                return byKey < 0;
            return a.entry.name < b.entry.name;
        });
    }
    entries.reserve(qsizetype(listed.size()));
    for (Listed &l : listed)
        entries.push_back(std::move(l.entry));
    return entries;
}

// ---- regular files --------------------------------------------------------------

namespace {

// `path` is taken relative to the folder `at` (AT_FDCWD: the usual rules).
int openRegularEncoded(const char *path, qint64 *size = nullptr, bool listedRegular = false, int at = AT_FDCWD)
{
    struct stat st;
    if (!listedRegular) {
        if (::fstatat(at, path, &st, 0) != 0)
            return -errno;
        if (S_ISDIR(st.st_mode))
            return -EISDIR;
        if (!S_ISREG(st.st_mode))
            return -EINVAL;
    }
    // Non-blocking and without a controlling terminal, in case the entry was
    // replaced by a FIFO or a device after the check above.
    const int fd = ::openat(at, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? -EISDIR : -EINVAL;
    }
    if (size)
        *size = qint64(st.st_size);
    return fd;
}

} // namespace

int OpenRegularFile(const QString &path)
{
    if (path.isEmpty())
        return -ENOENT;
    return openRegularEncoded(QFile::encodeName(path).constData());
}

void CloseFile(int descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
}

namespace {

RegularFileRead readOpened(int fd, qint64 size, char *buffer, qint64 capacity, qint64 piece);

} // namespace

RegularFileRead ReadRegularFile(const QString &path, char *buffer, qint64 capacity, qint64 piece,
                                bool listedRegular)
{
    qint64 size = -1;
    const int fd = path.isEmpty() ? -ENOENT
                                  : openRegularEncoded(QFile::encodeName(path).constData(), &size, listedRegular);
    if (fd < 0) {
        RegularFileRead result;
        result.error = -fd;
        return result;
    }
    return readOpened(fd, size, buffer, capacity, piece);
}

FolderHandle::FolderHandle(const QString &folder)
{
    if (!folder.isEmpty())
        m_descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

FolderHandle::~FolderHandle()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

RegularFileRead ReadRegularFileIn(const FolderHandle &folder, const QString &name, char *buffer,
                                  qint64 capacity, qint64 piece, bool listedRegular)
{
    qint64 size = -1;
    int fd = -ENOENT;
    if (!folder.isOpen())
        fd = -EBADF;
    else if (!name.isEmpty() && !name.contains(u'/'))
        fd = openRegularEncoded(QFile::encodeName(name).constData(), &size, listedRegular, folder.descriptor());
    if (fd < 0) {
        RegularFileRead result;
        result.error = -fd;
        return result;
    }
    return readOpened(fd, size, buffer, capacity, piece);
}

namespace {

// Reads an opened regular file of `size` bytes (as fstat gave it) and closes it.
RegularFileRead readOpened(int fd, qint64 size, char *buffer, qint64 capacity, qint64 piece)
{
    RegularFileRead result;
    if (piece <= 0)
        piece = capacity;
    bool ended = false;
    bool failed = false;
    while (result.bytes < capacity) {
        const qint64 ask = std::min(piece, capacity - result.bytes);
        const ssize_t got = ::read(fd, buffer + result.bytes, size_t(ask));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            break;
        }
        if (got == 0) {
            ended = true;
            break;
        }
        result.bytes += got;
        // A short read that reaches the size the file had when opened is
        // its end: no second read just to be told so.
        if (got < ask && result.bytes == size) {
            ended = true;
            break;
        }
    }
    if (!ended && !failed) {
        // The buffer is full: the bytes are the whole file only when
        // nothing follows them.
        char probe;
        ssize_t got;
        do {
            got = ::read(fd, &probe, 1);
        } while (got < 0 && errno == EINTR);
        ended = got == 0;
    }
    ::close(fd);
    result.wholeFile = ended && !failed;
    return result;
}

} // namespace

// ---- background processes ------------------------------------------------------------

void RunAtLowPriority(QProcess &process)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    // A process has one modifier, so this one also ties the child to us.
    process.setChildProcessModifier([parent] {
        (void)::nice(10);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
}

// ---- windows and shell ------------------------------------------------------------

Qt::WindowFlags FramelessDialogFlags()
{
    return Qt::Dialog | Qt::FramelessWindowHint;
}

bool OpenUrl(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

// ---- process life ----------------------------------------------------------

namespace {

// The self-pipe: the handler may only do async-signal-safe work, so it
// writes the signal's number and the event loop does the rest.
int g_terminationPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a request; nothing is lost by dropping this.
    [[maybe_unused]] const ssize_t n = ::write(g_terminationPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool OnTerminationRequest(QObject *context, std::function<void()> request)
{
    if (g_terminationPipe[0] >= 0 || !context)
        return false;
    if (::pipe2(g_terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_terminationPipe[0] = g_terminationPipe[1] = -1;
        return false;
    }
    auto *notifier = new QSocketNotifier(g_terminationPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [request = std::move(request)] {
        unsigned char bytes[64];
        while (noEintr([&] { return ::read(g_terminationPipe[0], bytes, sizeof bytes); }) > 0) {
        }
        request();
    });
    // Once the context is gone nobody would answer: the signals get their
    // default action back rather than be swallowed.
    QObject::connect(notifier, &QObject::destroyed, [] {
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal, SIG_DFL);
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return true;
}

void KillChildWithThisProcess(QProcess &process)
{
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before the line above took effect.
        if (::getppid() != parent)
            ::_exit(127);
    });
}

} // namespace platform
