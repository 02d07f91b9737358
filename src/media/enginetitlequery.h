#pragma once
// Asks the engine's title list (see enginetitles.h) without blocking: the
// child runs while the user looks at the disc page, and its answer is only
// waited for, at most until its time limit, when a title is started.

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QProcess;
class QTimer;

namespace media {

class EngineTitleQuery : public QObject
{
    Q_OBJECT

public:
    EngineTitleQuery(const QString &program, const QString &discFolder, int timeoutMs,
                     QObject *parent = nullptr);
    ~EngineTitleQuery() override;

    bool IsFinished() const { return m_done; }
    // The playlist numbers in the engine's order; waits for the child at
    // most until its time limit. No value when it failed in any way.
    std::optional<QList<int>> Result();

signals:
    void finished();

private:
    void Finish(bool usable);

    QProcess *m_process = nullptr;
    QTimer *m_limit = nullptr;
    QElapsedTimer m_clock;
    int m_timeoutMs = 0;
    bool m_done = false;
    QByteArray m_output;
    std::optional<QList<int>> m_order;
};

} // namespace media
