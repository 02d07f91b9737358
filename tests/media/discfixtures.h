#pragma once
// Hostile file-system entries for the disc readers' tests: FIFOs, links,
// unreadable files, and a guard that fails (instead of hanging) when a
// reader waits on a FIFO.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTest>

#include <atomic>
#include <thread>

namespace discfixtures {

inline bool makeFifo(const QString &path)
{
    return QProcess::execute(QStringLiteral("mkfifo"), {path}) == 0;
}

// A file made unreadable; false when this process can read it anyway (as
// root does), so the caller can skip honestly.
inline bool makeUnreadable(const QString &path)
{
    if (!QFile::setPermissions(path, QFileDevice::Permissions()))
        return false;
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        return false;
    return true;
}

// Runs `work` on a thread and waits up to five seconds for it. When it is
// still running then (blocked on the FIFO), the FIFO is opened for writing
// and closed, which ends the reader's wait, and the answer is false.
template<typename Work>
bool finishesWithoutWaitingOn(const QString &fifo, Work work)
{
    std::atomic<bool> done{false};
    std::thread thread([&] {
        work();
        done = true;
    });
    const bool inTime = QTest::qWaitFor([&] { return done.load(); }, 5000);
    if (!inTime) {
        QFile writer(fifo);
        writer.open(QIODevice::WriteOnly);
        writer.close();
    }
    thread.join();
    return inTime;
}

} // namespace discfixtures
