#pragma once
// The running engine as the window sees it: a child process started from an
// argument list, fed commands on its standard input, and read line by line
// on its standard output. Standard error goes to the null device unread.
//
// Delivery: every complete output line is classified on arrival and handed
// out through lineReceived(), one signal per line, lines of kind Other
// included, in the order the engine printed them. While delivery is paused
// (the window is paused), lines are held and handed out after
// resumeDelivery(); lines of kind Other are not held, and held lines are
// capped at MaxHeldBytes (the oldest go first), so an engine that floods
// its output while paused cannot grow memory without bound. A partial line
// is capped by LineSplitter. When the engine ends, an unterminated last
// line is delivered as a line, and every held line is handed out before
// finished(), paused or not: the end is never held back.
//
// The end of the media is the end of the engine process (finished()), not
// any line: the engine prints tags and file names raw, so "(End of file)"
// or "(Quit)" can come from the media; the real ones are its last words.
//
// Pause: the object follows the engine's own pause state from the commands
// written to it. When a command makes a paused engine play on (anything
// without a "pausing_keep" prefix, see cmd::UnpausesEngine), it says so
// with resumedByCommand().
//
// The child is killed when this process ends, however it ends (also by
// SIGKILL), so an engine never plays on without its window.
//
// Signals are never emitted from inside a call into this object, except
// that lines already due may be delivered before finished(). Receivers
// that want to destroy the object from a slot must use deleteLater().

#include "engine/engineoutput.h"
#include "engine/linesplitter.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

namespace engine {

class EngineProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxHeldBytes = 1024 * 1024;

    explicit EngineProcess(QObject *parent = nullptr);
    // Kills a still running engine and waits briefly for it, emitting nothing.
    ~EngineProcess() override;

    // Starts the program with exactly these arguments (no shell) and the
    // caller's environment and working folder. Delivery starts unpaused.
    // A previous child still running is killed first, silently.
    // An empty workingDirectory keeps the caller's.
    void start(const QString &program, const QStringList &arguments,
               const QString &workingDirectory = QString());

    // True from start() until the child has ended or failed to start.
    bool isRunning() const;
    qint64 processId() const;

    // Writes one command (see enginecommands.h). Bytes written while the
    // child is still starting are passed on once it runs. Returns -1 and
    // writes nothing when no child runs.
    qint64 write(const QByteArray &command);

    // Ends the child at once (SIGKILL). A deliberate end: it reports
    // finished() but never endedUnexpectedly().
    void kill();

    // True after "pause" until a command makes the engine play on.
    bool isEnginePaused() const { return m_enginePaused; }

    void pauseDelivery();
    void resumeDelivery();
    bool isDeliveryPaused() const { return m_paused; }

    // The engine printed an End line ("(End of file)" or "(Quit)") since
    // start, delivered or not.
    bool sawEndLine() const { return m_sawEnd; }
    // Lines waiting for delivery, and their bytes plus the partial line.
    qsizetype heldLineCount() const { return m_queue.size(); }
    qsizetype bufferedBytes() const { return m_queueBytes + m_splitter.pendingSize(); }
    // Bytes dropped from overlong lines, plus lines dropped while paused.
    qint64 droppedBytes() const { return m_splitter.droppedBytes() + m_droppedHeld; }

signals:
    void lineReceived(const engine::EngineLine &line);
    // The program could not be run (missing, not executable).
    void startFailed();
    // The engine ended without printing an End line, and not through
    // kill(): it crashed, was killed from outside, or gave up (e.g. it
    // rejected its command line). Emitted after the last line, before
    // finished().
    void endedUnexpectedly();
    // The child has ended; every line it printed has been delivered.
    void finished(int exitCode, bool crashed);
    // A command written while the engine was paused made it play on.
    void resumedByCommand();

private:
    void onReadyRead();
    void onFinished(int exitCode, bool crashed);
    void take(const QList<QByteArray> &lines);
    void deliver();
    void trimHeld();
    void dropProcess();

    QProcess *m_process = nullptr;
    LineSplitter m_splitter;
    QList<EngineLine> m_queue;
    qsizetype m_queueBytes = 0;
    qint64 m_droppedHeld = 0;
    bool m_paused = false;
    bool m_delivering = false;
    bool m_sawEnd = false;
    bool m_killed = false;
    bool m_enginePaused = false;
};

} // namespace engine
