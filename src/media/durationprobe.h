#pragma once
// Running times of ordinary media files, asked of the probe program (the
// application-data "tool.exe", a launcher of ffmpeg). The probe is given
// "-i <path>" as separate arguments, never through a shell, and its
// merged output is searched for the container's "  Duration: " line.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace media {

// A probe that has not ended after this long is killed and counts as
// giving no duration.
constexpr int kDefaultProbeTimeoutMs = 10000;

// What ffmpeg's output says about the running time: the eight characters
// after "Duration: " ("00:01:23" - the fraction is not taken, "N/A, bit"
// when ffmpeg knows none), fewer when the line ends sooner, empty when no
// such line exists; and those characters read as h:m:s.
struct ProbeOutput {
    QString text;
    qint64 seconds = 0;
};

// Only a line that begins with exactly two blanks and "Duration: " counts:
// ffmpeg prints the file's tags (and their continuation lines) with deeper
// indentation before that line, so a tag cannot pose as the running time.
// ffmpeg also echoes the input path, and a path may hold a line break
// followed by a fake Duration line; when mediaPath is given, the places
// where ffmpeg echoes it ("from '<path>'" and "<path>: <error>") are
// skipped. The bytes are read in the locale's 8-bit code page.
ProbeOutput ParseProbeOutput(const QByteArray &output, const QString &mediaPath = QString());

enum class ProbeStatus {
    Exited,        // the probe ran and ended (ffmpeg ends with code 1 even on success)
    FailedToStart, // missing, not executable, or the system refused to start it
    TimedOut,      // killed after the time limit
    Crashed,       // ended by a signal it did not get from us
};

struct ProbeResult {
    QString path;          // the media path as given
    QString durationText;  // ProbeOutput::text; empty unless the probe exited
    qint64 seconds = 0;    // ProbeOutput::seconds; 0 unless the probe exited
    ProbeStatus status = ProbeStatus::FailedToStart;
};

// "<application data>/Velmora BluRay Player//tool.exe": the folder already
// ends in a slash and "/tool.exe" is appended to it, as it always was.
QString ProbeToolPath();

// The probe's argument list for one path: "-i", the path unchanged.
QStringList ProbeArguments(const QString &mediaPath);

// Probes every path and returns one result per path, in the order given
// (duplicates probed each time). Probes run side by side, maxParallel at a
// time (0: as many as there are cores, at least two), each with its own
// time limit counted from its start. Blocks the caller until all have
// ended; meanwhile the calling thread's event loop keeps running without
// user input (so windows repaint and timers fire; clicks and keys wait
// until it returns). Needs a QCoreApplication. The probe's standard input
// is the null device; its output is capped at a few megabytes.
QList<ProbeResult> ProbeDurations(const QString &toolPath, const QStringList &paths,
                                  int timeoutMs = kDefaultProbeTimeoutMs, int maxParallel = 0);

} // namespace media
