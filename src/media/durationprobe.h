#pragma once
// Running times of ordinary media files, asked of the probe program (the
// application-data "tool.exe", a launcher of ffprobe). The probe is given
// "-i <absolute path>" as separate arguments, never through a shell, and
// answers on its standard output with ffprobe's JSON of the container's
// running time. JSON escapes every string and only that one value is asked
// for, so no tag, chapter title or file name can pose as the running time.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace media {

// A probe that has not ended after this long is killed and counts as
// giving no duration.
constexpr int kDefaultProbeTimeoutMs = 10000;

// What the probe's answer says about the running time: "hh:mm:ss" (the
// fraction is not taken; the hours field grows past two digits, and the
// text keeps its first eight characters, as ffmpeg's own line read that
// way always gave) and those characters read as h:m:s. Both empty/0 when
// the answer is no JSON, holds no "format"/"duration", or a value that is
// no finite, non-negative number of seconds below 2^31.
struct ProbeOutput {
    QString text;
    qint64 seconds = 0;
};

ProbeOutput ParseProbeOutput(const QByteArray &output);

enum class ProbeStatus {
    Exited,        // the probe ran and ended
    FailedToStart, // missing, not executable, or the system refused to start it
    TimedOut,      // killed after the time limit
    Crashed,       // ended by a signal it did not get from us
    NotAFile,      // the path is no regular file (missing, a folder, a FIFO, a device):
                   // no probe was started for it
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

// The probe's argument list for one path: "-i" and the path made absolute
// against the working folder, so that it reads neither as an option
// ("-x") nor as a protocol ("http://...").
QStringList ProbeArguments(const QString &mediaPath);

// True for a regular file (or a link to one). A FIFO or a device would
// keep a reader waiting forever; a folder is no media file.
bool IsRegularFile(const QString &path);

// Probes lists of paths without blocking: Start() returns at once, and each
// result arrives through probed() from the event loop as its probe ends.
// Probes run side by side, maxParallel at a time (0: as many as there are
// cores, at least two), in list order, each with its own time limit counted
// from its start. Paths that are no regular file get their NotAFile result
// without a probe. The probe's standard input is the null device, its
// error output is dropped and its standard output is capped at 64 KiB.
class DurationProbe : public QObject
{
    Q_OBJECT

public:
    explicit DurationProbe(QObject *parent = nullptr);
    ~DurationProbe() override;

    void SetTimeout(int ms) { m_timeoutMs = qMax(0, ms); }
    void SetMaxParallel(int count);
    int MaxParallel() const { return m_limit; }

    // Cancels what the previous Start left, then probes these paths with
    // this probe program. An empty list only cancels.
    void Start(const QString &toolPath, const QStringList &paths);
    // Drops the paths still waiting and kills the probes that run; none of
    // them reports a result.
    void Cancel();

    // Probes running now, and paths still waiting for their turn.
    int Running() const { return m_running; }
    int Waiting() const { return int(m_paths.size() - m_next); }
    bool IsIdle() const { return Running() == 0 && Waiting() == 0; }

signals:
    // index: the path's position in the list given to Start().
    void probed(int index, const media::ProbeResult &result);
    // Every path of the last Start() has reported (not sent after Cancel()).
    void finished();

private:
    struct Probe;
    void pump();
    void startProbe(int index);
    void finishProbe(Probe *probe);
    void reportLater(int index, const ProbeResult &result);

    QString m_toolPath;
    QStringList m_paths;
    int m_next = 0;
    int m_running = 0;
    bool m_starting = false;
    int m_limit = 2;
    int m_timeoutMs = kDefaultProbeTimeoutMs;
    quint64 m_generation = 0; // a Start() or Cancel() makes older reports stale
    std::vector<std::unique_ptr<Probe>> m_probes;
};

} // namespace media

Q_DECLARE_METATYPE(media::ProbeResult)
