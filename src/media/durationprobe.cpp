/*
 * Runs an external probe tool on a list of paths, a bounded number at a time, and turns each JSON
 * answer into a duration text and its seconds. Start cancels any earlier run and stores the list.
 * pump launches probes until m_limit are running. Each result, whether from a tool that exited,
 * crashed, timed out or never started, or from a path that is not a file, emits probed(index,
 * result) and then calls pump again. After the last one, pump clears the list and emits finished.
 * Cancel bumps a generation counter, so queued callbacks and code running after an emit can tell
 * that a newer run replaced theirs.
 */
#include "media/durationprobe.h"

#include "platform/platform.h"
#include "util/formatting.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace media {

namespace {

// Eight characters of "hh:mm:ss.cc" are "hh:mm:ss".
const int kDurationTextLength = 8;

// The answer is a few dozen bytes; a probe that floods its output must not
// eat the memory of the window waiting for it.
const qsizetype kMaxOutputBytes = 64 * 1024;

// Longer than any real medium; beyond it the value is a forgery or a broken
// header, and the seek bar's range is an int.
const double kMaxSeconds = 2147483648.0;

} // namespace

ProbeOutput ParseProbeOutput(const QByteArray &output)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ProbeOutput();
    // A missing "format" gives an empty object and a missing key an undefined value, which is
    // neither string nor double, so ok stays false.
    const QJsonValue value = document.object().value(QLatin1String("format")).toObject().value(
        QLatin1String("duration"));
    double seconds = 0;
    bool ok = false;
    if (value.isString())
        seconds = value.toString().toDouble(&ok); // always with a decimal point, whatever the locale
    else if (value.isDouble())
        seconds = value.toDouble(), ok = true;
    // Rejects NaN, infinities, negatives and anything of 2^31 seconds or more.
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds >= kMaxSeconds)
        return ProbeOutput();

    // The text ffmpeg prints after "Duration: ": microseconds rounded to
    // hundredths, then hh:mm:ss.cc; the system takes its first eight characters.
    const qint64 hundredths = (qint64(std::llround(seconds * 1e6)) + 5000) / 10000;
    const qint64 wholeSeconds = hundredths / 100;
    const QString full = QStringLiteral("%1:%2:%3")
                             .arg(wholeSeconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(wholeSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(wholeSeconds % 60, 2, 10, QLatin1Char('0'));
    ProbeOutput result;
    result.text = full.left(kDurationTextLength);
    // The seconds are read back from the cut text, so both fields describe the same value.
    result.seconds = ParseDurationSeconds(result.text.toLatin1());
    return result;
}

QString ProbeToolPath()
{
    return platform::ApplicationDataFolder() + QLatin1String("/tool.exe");
}

QStringList ProbeArguments(const QString &mediaPath)
{
    // A relative path is resolved against the working directory at the time of the call.
    const QString path = QDir::isAbsolutePath(mediaPath) ? mediaPath
                                                         : QDir::current().absoluteFilePath(mediaPath);
    return {QStringLiteral("-i"), path};
}

bool IsRegularFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Owned by m_probes. Its process and timer are children of the DurationProbe and are released with
// deleteLater.
struct DurationProbe::Probe {
    QProcess *process = nullptr;
    QTimer *deadline = nullptr;
    QByteArray output;
    int index = 0;
    bool failedToStart = false;
    bool timedOut = false;
};

DurationProbe::DurationProbe(QObject *parent)
    : QObject(parent)
{
    // The registration lets ProbeResult travel through queued connections.
    qRegisterMetaType<media::ProbeResult>();
    // Zero selects the default limit.
    SetMaxParallel(0);
}

DurationProbe::~DurationProbe()
{
    // The probes go with this object: reap them now rather than leave
    // QProcess to complain about a child still running.
    Cancel();
    // Processes killed by Cancel stay children until they finish; each one is killed here and
    // waited for up to one second.
    for (QProcess *process : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        process->kill();
        process->waitForFinished(1000);
    }
}

void DurationProbe::SetMaxParallel(int count)
{
    m_limit = count > 0 ? count : qMax(2, QThread::idealThreadCount());
}

void DurationProbe::Start(const QString &toolPath, const QStringList &paths)
{
    // Cancel comes first, so no result of an earlier list can arrive under the new list's indexes.
    Cancel();
    m_toolPath = toolPath;
    m_paths = paths;
    pump();
}

void DurationProbe::Cancel()
{
    ++m_generation;
    for (const std::unique_ptr<Probe> &probe : m_probes) {
        // Dropping every connection to this keeps finishProbe and the timeout lambda from reaching
        // a Probe that clear() is about to free.
        probe->process->disconnect(this);
        probe->deadline->disconnect(this);
        probe->deadline->stop();
        probe->deadline->deleteLater();
        // Gone once reaped; never from inside its own signal.
        connect(probe->process, &QProcess::finished, probe->process, &QObject::deleteLater);
        probe->process->kill();
    }
    m_probes.clear();
    m_paths.clear();
    m_next = 0;
    m_running = 0;
}

void DurationProbe::pump()
{
    const quint64 generation = m_generation;
    // The generation is checked on every pass, so a Cancel or Start reached from inside startProbe
    // ends this loop.
    while (generation == m_generation && m_running < m_limit && m_next < m_paths.size())
        startProbe(m_next++);
    // The list is cleared before the emit, so finished fires once per list. An empty list never
    // emits it.
    if (generation == m_generation && IsIdle() && !m_paths.isEmpty()) {
        m_paths.clear();
        m_next = 0;
        emit finished();
    }
}

void DurationProbe::reportLater(int index, const ProbeResult &result)
{
    // Results come from the event loop only, never from inside Start().
    ++m_running;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, index, result] {
            // A Cancel in between has reset m_running to zero, so a stale callback must neither
            // decrement it nor emit.
            if (generation != m_generation)
                return;
            --m_running;
            emit probed(index, result);
            // A slot of probed may have called Start or Cancel; in that case the new run does its
            // own pumping.
            if (generation == m_generation)
                pump();
        },
        Qt::QueuedConnection);
}

void DurationProbe::startProbe(int index)
{
    const QString &path = m_paths.at(index);
    if (!IsRegularFile(path)) {
        ProbeResult result;
        result.path = path;
        result.status = ProbeStatus::NotAFile;
        reportLater(index, result);
        return;
    }

    m_probes.push_back(std::make_unique<Probe>());
    Probe *probe = m_probes.back().get();
    probe->index = index;
    probe->process = new QProcess(this);
    probe->deadline = new QTimer(this);
    ++m_running;

    QProcess *process = probe->process;
    platform::RunAtLowPriority(*process);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Capturing the raw Probe pointer is valid because every connection to this is removed before
    // the Probe is freed.
    connect(process, &QProcess::readyReadStandardOutput, this, [probe] {
        const QByteArray chunk = probe->process->readAllStandardOutput();
        // Once 64 KiB are held, room is zero. Later chunks are still read, so the pipe keeps
        // draining, but they are dropped.
        const qsizetype room = kMaxOutputBytes - probe->output.size();
        if (room > 0)
            probe->output.append(chunk.left(room));
    });
    connect(process, &QProcess::finished, this, [this, probe] { finishProbe(probe); });
    connect(process, &QProcess::errorOccurred, this, [this, probe](QProcess::ProcessError error) {
        // Crashes and kills are followed by finished().
        if (error == QProcess::FailedToStart) {
            probe->failedToStart = true;
            finishProbe(probe);
        }
    });
    probe->deadline->setSingleShot(true);
    connect(probe->deadline, &QTimer::timeout, this, [probe] {
        probe->timedOut = true;
        // The kill leads to finished(), where timedOut selects TimedOut ahead of the crash status
        // a killed process reports.
        probe->process->kill();
    });

    probe->deadline->start(m_timeoutMs);
    m_starting = true;
    process->start(m_toolPath, ProbeArguments(path));
    m_starting = false;
}

void DurationProbe::finishProbe(Probe *probe)
{
    probe->deadline->stop();
    probe->process->disconnect(this);
    probe->deadline->disconnect(this);

    ProbeResult result;
    result.path = m_paths.at(probe->index);
    if (probe->failedToStart) {
        result.status = ProbeStatus::FailedToStart;
    } else {
        // Collects what reached the pipe after the last readyRead, under the same cap.
        probe->output.append(probe->process->readAllStandardOutput().left(
            qMax<qsizetype>(0, kMaxOutputBytes - probe->output.size())));
        if (probe->timedOut) {
            result.status = ProbeStatus::TimedOut;
        } else if (probe->process->exitStatus() == QProcess::CrashExit) {
            result.status = ProbeStatus::Crashed;
        } else {
            // Any exit code counts as Exited. Output that does not parse leaves the text empty and
            // the seconds as ParseProbeOutput's default.
            result.status = ProbeStatus::Exited;
            const ProbeOutput parsed = ParseProbeOutput(probe->output);
            result.durationText = parsed.text;
            result.seconds = parsed.seconds;
        }
    }
    // The index and result are taken before the erase below, which frees the Probe.
    const int index = probe->index;
    // deleteLater, because this may be running inside the process's own signal.
    probe->process->deleteLater();
    probe->deadline->deleteLater();
    for (auto it = m_probes.begin(); it != m_probes.end(); ++it) {
        if (it->get() == probe) {
            m_probes.erase(it);
            break;
        }
    }
    --m_running;

    if (m_starting) {
        // QProcess reported a failed start from inside start(): the result
        // waits for the event loop, so that Start() never reports itself.
        reportLater(index, result);
        return;
    }
    const quint64 generation = m_generation;
    emit probed(index, result);
    // A slot of probed may have started a new list, and that run pumps for itself.
    if (generation == m_generation)
        pump();
}

} // namespace media
