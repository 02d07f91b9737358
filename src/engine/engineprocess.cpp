/*
 * Runs the engine as a child process and turns its standard output into classified lines, handed
 * out one signal per line. Bytes go from onReadyRead through the LineSplitter into take(), which
 * classifies and queues them; deliver() drains the queue unless delivery is paused, when
 * trimHeld() keeps it small. write() follows the engine's pause state from the commands sent to
 * it. onFinished() flushes the last bytes and any partial line, delivers every held line, then
 * emits endedUnexpectedly() before finished() when neither kill() nor an End line came first.
 */
#include "engine/engineprocess.h"

#include "engine/enginecommands.h"
#include "platform/platform.h"

#include <QPointer>
#include <QProcess>

namespace engine {

EngineProcess::EngineProcess(QObject *parent)
    : QObject(parent)
{
}

EngineProcess::~EngineProcess()
{
    dropProcess();
}

void EngineProcess::dropProcess()
{
    if (!m_process)
        return;
    // Disconnecting before the kill keeps its finished signal from reaching onFinished, so
    // dropping a child emits nothing.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        // The wait is capped at two seconds, and the QProcess is deleted afterwards whether or not
        // the child has ended.
        m_process->waitForFinished(2000);
    }
    delete m_process;
    m_process = nullptr;
}

void EngineProcess::start(const QString &program, const QStringList &arguments,
                          const QString &workingDirectory)
{
    dropProcess();
    // Every per-run counter and flag is reset, so nothing from an earlier child carries over into
    // this run.
    m_splitter = LineSplitter();
    m_queue.clear();
    m_queueBytes = 0;
    m_droppedHeld = 0;
    m_paused = false;
    m_sawEnd = false;
    m_killed = false;
    m_enginePaused = false;

    m_process = new QProcess(this);
    platform::KillChildWithThisProcess(*m_process);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setReadChannel(QProcess::StandardOutput);
    // Never read, so it must not pile up in a pipe the engine blocks on.
    m_process->setStandardErrorFile(QProcess::nullDevice());

    if (!workingDirectory.isEmpty())
        m_process->setWorkingDirectory(workingDirectory);

    QProcess *process = m_process;
    connect(process, &QProcess::readyReadStandardOutput, this, &EngineProcess::onReadyRead);
    connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        onFinished(code, status == QProcess::CrashExit);
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        // QProcess may report this from inside start(); the window should
        // not be re-entered while it is still starting the engine.
        QMetaObject::invokeMethod(this, [this] { emit startFailed(); }, Qt::QueuedConnection);
    });

    // ReadWrite opens the child's standard input, which write() feeds.
    process->start(program, arguments, QIODevice::ReadWrite);
}

bool EngineProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 EngineProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

qint64 EngineProcess::write(const QByteArray &command)
{
    if (!isRunning())
        return -1;
    const qint64 written = m_process->write(command);
    if (written < 0)
        return written;
    // A bare pause toggles the tracked state, as it does in the engine; the resume is reported
    // queued, so write() emits nothing from inside the call.
    if (command == cmd::Pause()) {
        m_enginePaused = !m_enginePaused;
        if (!m_enginePaused)
            QMetaObject::invokeMethod(this, &EngineProcess::resumedByCommand, Qt::QueuedConnection);
    } else if (m_enginePaused && cmd::UnpausesEngine(command)) {
        m_enginePaused = false;
        QMetaObject::invokeMethod(this, &EngineProcess::resumedByCommand, Qt::QueuedConnection);
    }
    return written;
}

void EngineProcess::kill()
{
    if (!isRunning())
        return;
    // Set before the kill so that onFinished treats this end as deliberate and emits no
    // endedUnexpectedly().
    m_killed = true;
    m_process->kill();
}

void EngineProcess::pauseDelivery()
{
    m_paused = true;
    // Trimming at once bounds what is already queued, not only what arrives later.
    trimHeld();
}

void EngineProcess::resumeDelivery()
{
    if (!m_paused)
        return;
    m_paused = false;
    // Queued, so resumeDelivery() itself never emits a line.
    if (!m_queue.isEmpty())
        QMetaObject::invokeMethod(this, &EngineProcess::deliver, Qt::QueuedConnection);
}

void EngineProcess::onReadyRead()
{
    if (!m_process)
        return;
    take(m_splitter.feed(m_process->readAllStandardOutput()));
    deliver();
}

void EngineProcess::take(const QList<QByteArray> &lines)
{
    for (const QByteArray &bytes : lines) {
        EngineLine line = ClassifyEngineLine(bytes);
        // Set on arrival, so an End line that is later dropped or still held still counts for
        // sawEndLine() and onFinished.
        if (line.kind == EngineLineKind::End)
            m_sawEnd = true;
        m_queueBytes += line.text.size();
        m_queue.append(std::move(line));
    }
    // Unpaused lines need no trim: deliver() empties the queue right after take().
    if (m_paused)
        trimHeld();
}

void EngineProcess::trimHeld()
{
    // Lines of no meaning are dropped at once; meaningful ones are kept
    // newest first, since an end or a new item matters more than old answers.
    for (qsizetype i = 0; i < m_queue.size();) {
        if (m_queue.at(i).kind == EngineLineKind::Other) {
            m_queueBytes -= m_queue.at(i).text.size();
            m_droppedHeld += m_queue.at(i).text.size();
            m_queue.removeAt(i);
        } else {
            ++i;
        }
    }
    // The oldest lines are counted off until the rest fit, then removed in one call. Example:
    // twelve held lines of 0.1 MiB each (1.2 MiB) lose the two oldest; the remaining 1.0 MiB is
    // not above the cap.
    qsizetype drop = 0;
    while (m_queueBytes > MaxHeldBytes && drop < m_queue.size()) {
        m_queueBytes -= m_queue.at(drop).text.size();
        m_droppedHeld += m_queue.at(drop).text.size();
        ++drop;
    }
    m_queue.remove(0, drop);
}

void EngineProcess::deliver()
{
    if (m_delivering)
        return; // the outer loop picks up what was added meanwhile
    m_delivering = true;
    // A slot may destroy this object; the QPointer notices, and the loop returns without touching
    // members.
    QPointer<EngineProcess> alive(this);
    while (!m_paused && !m_queue.isEmpty()) {
        // Taken off the queue before the emit, so a nested deliver() or take() sees a queue
        // without it.
        const EngineLine line = m_queue.takeFirst();
        m_queueBytes -= line.text.size();
        emit lineReceived(line);
        if (!alive)
            return;
    }
    m_delivering = false;
}

void EngineProcess::onFinished(int exitCode, bool crashed)
{
    // Everything the child printed is in QProcess's buffer by now.
    take(m_splitter.feed(m_process->readAllStandardOutput()));
    // An output that ends without a line feed still yields its last line.
    if (m_splitter.hasPartial())
        take({m_splitter.takePartial()});

    // Nothing is held back any more: whatever the window's pause, the
    // lines and then the end are delivered now.
    m_paused = false;
    m_enginePaused = false;
    QPointer<EngineProcess> alive(this);
    deliver();
    if (!alive)
        return;
    if (!m_killed && !m_sawEnd) {
        emit endedUnexpectedly();
        if (!alive)
            return;
    }
    // Reached only while the object is alive, so finished() is the last signal of the run.
    emit finished(exitCode, crashed);
}

} // namespace engine
