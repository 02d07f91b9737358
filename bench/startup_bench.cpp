// Time from process start to the first painted frame of a program's main
// window, on the X server named by DISPLAY (run it through
// tests/e2e/with-xvfb.sh). A window counts as painted once a small block at
// the top centre is a uniform light colour: before Qt paints, the X server
// shows its black-and-white root pattern there.
//
//   startup_bench PLAYER_DIR EMPTY_WINDOW_PROGRAM [RUNS] [OTHER_PLAYER_DIR|-] [TEXT_WINDOW_PROGRAM]
//
// OTHER_PLAYER_DIR: a second build of the player (say, before a change),
// measured in the same rounds, so that both ratios come from one run; "-"
// for none. TEXT_WINDOW_PROGRAM: the empty window with one line of text
// (bench_textwindow), the floor any window with text starts from.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Owns one X connection for one measurement. xcb_connect with a null display name reads DISPLAY,
// and the destructor disconnects whether or not the connect succeeded.
struct Connection {
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
};

// Returns the atom for name, interning it if the server has none yet (only_if_exists is 0), or
// XCB_ATOM_NONE when the reply fails; the unique_ptr frees the reply.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Top-level window of `pid` that is mapped, or 0.
xcb_window_t mappedWindowOf(xcb_connection_t *c, xcb_window_t root, xcb_atom_t pidAtom, uint32_t pid)
{
    // Only direct children of the root are searched, in the order the server lists them; a failed
    // tree query yields 0.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &free);
    if (!tree)
        return 0;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> prop(
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                                   nullptr),
            &free);
        // The property is read as one 32-bit CARDINAL, so a window without _NET_WM_PID, with
        // another type or holding another pid is skipped.
        if (!prop || xcb_get_property_value_length(prop.get()) != 4
            || *static_cast<uint32_t *>(xcb_get_property_value(prop.get())) != pid)
            continue;
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attr(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &free);
        // A window of the right pid that is not yet viewable does not end the search; a later
        // sibling may still match.
        if (attr && attr->map_state == XCB_MAP_STATE_VIEWABLE)
            return children[i];
    }
    return 0;
}

// Reads the 4x4 pixel block at x 498, y 6 of the window and counts it as painted when all 16
// pixels share one colour that is light but not pure white.
bool painted(xcb_connection_t *c, xcb_window_t w)
{
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> img(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 498, 6, 4, 4, ~0u), nullptr),
        &free);
    // 64 bytes is 16 pixels at 4 bytes each; a shorter reply, or none while the window is still
    // being mapped, counts as not yet painted.
    if (!img || xcb_get_image_data_length(img.get()) < 64)
        return false;
    const uint32_t *px = reinterpret_cast<const uint32_t *>(xcb_get_image_data(img.get()));
    for (int i = 0; i < 16; ++i)
        if ((px[i] & 0xFFFFFF) != (px[0] & 0xFFFFFF))
            return false;
    // Example: 0xF0F0F0 gives 240 in each channel and passes; pure white fails on r < 255, and so
    // does any block with a channel at 180 or below.
    const int r = (px[0] >> 16) & 0xFF, g = (px[0] >> 8) & 0xFF, b = px[0] & 0xFF;
    return r > 180 && g > 180 && b > 180 && r < 255;
}

// Times are milliseconds since the start call, -1 when that point was not reached within the
// 20-second limit; memory is in KiB, 0 when not measured or unreadable.
struct Sample {
    double mappedMs = -1;
    double firstPaintMs = -1;
    long peakRssKb = 0;
    long idleRssKb = 0;
};

// Returns the first number after key in /proc/<pid>/status: "VmRSS:   12345 kB" becomes 12345. A
// file that cannot be opened, or a missing key, gives 0.
long statusValue(qint64 pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}

// Starts program in workingDir and polls the X server every half millisecond until its window is
// mapped and painted or 20 seconds pass; the process is killed before returning. Memory is read
// only when measureMemory is set, after three idle seconds.
Sample measure(const QString &program, const QString &workingDir, bool measureMemory)
{
    Connection x;
    // The root of the setup's first screen is the one mappedWindowOf searches.
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    const xcb_atom_t pidAtom = atom(x.c, "_NET_WM_PID");

    QProcess p;
    p.setWorkingDirectory(workingDir);
    p.setProgram(program);
    QElapsedTimer clock;
    clock.start();
    p.start();
    // The pid is known only once the process has started; polling before that would look for the
    // wrong pid.
    p.waitForStarted();
    Sample s;
    while (clock.elapsed() < 20000) {
        const xcb_window_t w = mappedWindowOf(x.c, root, pidAtom, uint32_t(p.processId()));
        // mappedMs is recorded once, at the first poll that finds the window, however many more
        // polls painting takes.
        if (w && s.mappedMs < 0)
            s.mappedMs = clock.nsecsElapsed() / 1e6;
        if (w && painted(x.c, w)) {
            s.firstPaintMs = clock.nsecsElapsed() / 1e6;
            break;
        }
        QThread::usleep(500);
    }
    if (measureMemory) {
        QThread::sleep(3); // idle: nothing plays, nothing is clicked
        // VmRSS is the current resident size and VmHWM the highest it has reached, so the peak
        // also covers the start-up just timed.
        s.idleRssKb = statusValue(p.processId(), "VmRSS:");
        s.peakRssKb = statusValue(p.processId(), "VmHWM:");
    }
    p.kill();
    p.waitForFinished();
    return s;
}

// Takes its argument by value, so sorting leaves the caller's vector alone. Example: {3, 1, 2}
// gives 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PLAYER_DIR EMPTY_WINDOW_PROGRAM [RUNS] [OTHER_PLAYER_DIR|-] [TEXT_WINDOW_PROGRAM]\n", argv[0]);
        return 2;
    }
    const QString playerDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString player = QDir(playerDir).filePath(QStringLiteral("velmora-bluray-player"));
    const QString empty = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
    // Any fourth argument except "-" names a folder holding a second player program of the same
    // file name.
    const QString other = argc > 4 && qstrcmp(argv[4], "-") != 0
        ? QDir(QDir(QString::fromLocal8Bit(argv[4])).absolutePath()).filePath(QStringLiteral("velmora-bluray-player"))
        : QString();
    const QString text = argc > 5 ? QFileInfo(QString::fromLocal8Bit(argv[5])).absoluteFilePath() : QString();
    QTemporaryDir work;

    std::vector<double> playerMs, emptyMs, otherMs, textMs, playerMapMs, emptyMapMs;
    measure(player, work.path(), false); // warm the file cache once
    measure(empty, work.path(), false);
    if (!other.isEmpty())
        measure(other, work.path(), false);
    if (!text.isEmpty())
        measure(text, work.path(), false);
    // Each round runs every program once in turn, so a slow moment on the machine falls on all of
    // them rather than on one program's series.
    for (int i = 0; i < runs; ++i) {
        const Sample p = measure(player, work.path(), false);
        const Sample e = measure(empty, work.path(), false);
        playerMs.push_back(p.firstPaintMs);
        playerMapMs.push_back(p.mappedMs);
        emptyMs.push_back(e.firstPaintMs);
        emptyMapMs.push_back(e.mappedMs);
        if (!other.isEmpty())
            otherMs.push_back(measure(other, work.path(), false).firstPaintMs);
        if (!text.isEmpty())
            textMs.push_back(measure(text, work.path(), false).firstPaintMs);
    }
    // Memory is measured in one extra run of each program, apart from the timed rounds, so its
    // three-second idle wait never sits between timings.
    const Sample playerMem = measure(player, work.path(), true);
    const Sample emptyMem = measure(empty, work.path(), true);

    // Ratios are taken of medians: a player median of 300 ms against an empty-window median of 120
    // ms prints 2.50.
    const double p = median(playerMs), e = median(emptyMs);
    std::printf("first paint, median of %d: player %.1f ms, empty QMainWindow %.1f ms, ratio %.2f\n", runs, p,
                e, p / e);
    std::printf("window mapped, median of %d: player %.1f ms, empty QMainWindow %.1f ms\n", runs,
                median(playerMapMs), median(emptyMapMs));
    if (!other.isEmpty()) {
        const double o = median(otherMs);
        std::printf("first paint, median of %d: other player %.1f ms, ratio %.2f (%s)\n", runs, o, o / e,
                    qPrintable(other));
    }
    if (!text.isEmpty()) {
        const double t = median(textMs);
        std::printf("first paint, median of %d: one line of text %.1f ms, ratio %.2f (%s)\n", runs, t, t / e,
                    qPrintable(text));
    }
    std::printf("resident memory at idle: player %ld KiB (peak %ld KiB), empty QMainWindow %ld KiB (peak %ld KiB)\n",
                playerMem.idleRssKb, playerMem.peakRssKb, emptyMem.idleRssKb, emptyMem.peakRssKb);
    // A run that never painted stores -1; the exit code is 1 when the player or empty-window
    // median is not positive, 0 otherwise.
    return p > 0 && e > 0 ? 0 : 1;
}
