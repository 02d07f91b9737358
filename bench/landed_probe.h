#pragma once
// The duration probe as it landed before probes stopped blocking: ffmpeg's
// text output searched for the "  Duration: " line, and a nested event loop
// that returns when every probe of the list has ended. Kept here only so
// that the benchmarks can measure it side by side with the probe in use.

#include "media/durationprobe.h"
#include "util/formatting.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <memory>
#include <vector>

namespace landed {

using media::ProbeResult;
using media::ProbeStatus;
using media::ProbeOutput;

namespace {

const char kDurationPrefix[] = "  Duration: ";
const int kDurationTextLength = 8;

// Enough for any real header; a probe that floods its output must not eat
// the memory of the window waiting for it.
const qsizetype kMaxOutputBytes = 4 * 1024 * 1024;

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The path as ffmpeg's log prints it: its file-name bytes, with the
// control characters its logger masks turned into '?'.
QByteArray echoedPath(const QString &path)
{
    QByteArray bytes = QFile::encodeName(path);
    for (char &c : bytes) {
        const uchar u = uchar(c);
        if (u < 0x08 || (u > 0x0D && u < 0x20))
            c = '?';
    }
    return bytes;
}

// Removes the path where ffmpeg repeats it - in the input header
// ("from '<path>'") and at the start of an error line ("<path>: ...") - so
// that whatever the path contains cannot be read as probe output.
QByteArray withoutEchoedPath(QByteArray output, const QByteArray &path)
{
    if (path.isEmpty())
        return output;
    static const QByteArray quoteOpen("from '");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = output.indexOf(path, from);
        if (at < 0)
            break;
        const bool quoted = at >= quoteOpen.size()
                            && output.mid(at - quoteOpen.size(), quoteOpen.size()) == quoteOpen;
        const bool lineStart = at == 0 || isLineBreak(output.at(at - 1));
        if (quoted || lineStart) {
            output.remove(at, path.size());
            from = at;
        } else {
            from = at + 1;
        }
    }
    return output;
}

} // namespace

inline ProbeOutput ParseProbeOutput(const QByteArray &rawOutput, const QString &mediaPath)
{
    const QByteArray output = withoutEchoedPath(rawOutput, echoedPath(mediaPath));
    const QByteArray prefix(kDurationPrefix);
    qsizetype lineStart = 0;
    while (lineStart < output.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < output.size() && !isLineBreak(output.at(lineEnd)))
            ++lineEnd;
        if (lineEnd - lineStart >= prefix.size()
            && output.mid(lineStart, prefix.size()) == prefix) {
            const qsizetype valueStart = lineStart + prefix.size();
            ProbeOutput result;
            result.text = AnsiToWide(output.mid(valueStart, lineEnd - valueStart))
                              .left(kDurationTextLength);
            result.seconds = ParseDurationSeconds(result.text.toLatin1());
            return result;
        }
        lineStart = lineEnd + 1;
    }
    return ProbeOutput();
}

namespace {

struct Probe {
    QProcess process;
    QTimer deadline;
    QByteArray output;
    bool failedToStart = false;
    bool timedOut = false;
    bool done = false;
};

// Runs the probes of one ProbeDurations call from the calling thread's
// event loop, keeping at most `limit` of them alive at once.
class ProbeRun
{
public:
    ProbeRun(const QString &toolPath, const QStringList &paths, int timeoutMs, int limit)
        : m_toolPath(toolPath), m_paths(paths), m_timeoutMs(timeoutMs), m_limit(limit)
    {
        m_results.reserve(paths.size());
        for (const QString &path : paths) {
            ProbeResult r;
            r.path = path;
            m_results.append(r);
        }
        m_probes.resize(size_t(paths.size()));
    }

    QList<ProbeResult> run()
    {
        pump();
        if (!allDone())
            m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        return m_results;
    }

private:
    bool allDone() const { return m_running == 0 && m_next == m_paths.size(); }

    void pump()
    {
        // A probe that fails to start reports it from inside start(); the
        // guard keeps that report from starting probes out of turn.
        if (m_pumping)
            return;
        m_pumping = true;
        while (m_running < m_limit && m_next < m_paths.size())
            start(m_next++);
        m_pumping = false;
        if (allDone() && m_loop.isRunning())
            m_loop.quit();
    }

    void start(qsizetype index)
    {
        m_probes[size_t(index)] = std::make_unique<Probe>();
        Probe *probe = m_probes[size_t(index)].get();
        ++m_running;

        probe->process.setProcessChannelMode(QProcess::MergedChannels);
        probe->process.setStandardInputFile(QProcess::nullDevice());
        QObject::connect(&probe->process, &QProcess::readyReadStandardOutput, [probe] {
            const QByteArray chunk = probe->process.readAllStandardOutput();
            const qsizetype room = kMaxOutputBytes - probe->output.size();
            if (room > 0)
                probe->output.append(chunk.left(room));
        });
        QObject::connect(&probe->process, &QProcess::finished, [this, index] { finish(index); });
        QObject::connect(&probe->process, &QProcess::errorOccurred,
                         [this, probe, index](QProcess::ProcessError error) {
                             // Crashes and kills are followed by finished().
                             if (error == QProcess::FailedToStart) {
                                 probe->failedToStart = true;
                                 finish(index);
                             }
                         });
        probe->deadline.setSingleShot(true);
        QObject::connect(&probe->deadline, &QTimer::timeout, [probe] {
            probe->timedOut = true;
            probe->process.kill();
        });

        probe->deadline.start(m_timeoutMs);
        probe->process.start(m_toolPath, QStringList{QStringLiteral("-i"), m_paths.at(index)});
    }

    void finish(qsizetype index)
    {
        Probe *probe = m_probes[size_t(index)].get();
        if (probe->done)
            return;
        probe->done = true;
        probe->deadline.stop();

        ProbeResult &result = m_results[index];
        if (probe->failedToStart) {
            result.status = ProbeStatus::FailedToStart;
        } else {
            probe->output.append(probe->process.readAllStandardOutput().left(
                qMax<qsizetype>(0, kMaxOutputBytes - probe->output.size())));
            if (probe->timedOut) {
                result.status = ProbeStatus::TimedOut;
            } else if (probe->process.exitStatus() == QProcess::CrashExit) {
                result.status = ProbeStatus::Crashed;
            } else {
                result.status = ProbeStatus::Exited;
                const ProbeOutput parsed = ParseProbeOutput(probe->output, result.path);
                result.durationText = parsed.text;
                result.seconds = parsed.seconds;
            }
        }
        probe->output.clear();
        --m_running;
        pump();
    }

    const QString m_toolPath;
    const QStringList m_paths;
    const int m_timeoutMs;
    const int m_limit;
    QList<ProbeResult> m_results;
    // Kept until the run ends: a QProcess must not be destroyed from inside
    // its own signal.
    std::vector<std::unique_ptr<Probe>> m_probes;
    QEventLoop m_loop;
    qsizetype m_next = 0;
    int m_running = 0;
    bool m_pumping = false;
};

} // namespace


inline QList<ProbeResult> ProbeDurations(const QString &toolPath, const QStringList &paths,
                                         int timeoutMs = 10000, int maxParallel = 0)
{
    if (paths.isEmpty())
        return {};
    const int limit = maxParallel > 0 ? maxParallel : qMax(2, QThread::idealThreadCount());
    ProbeRun run(toolPath, paths, qMax(0, timeoutMs), limit);
    return run.run();
}

} // namespace landed
