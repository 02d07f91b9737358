/*
 * Runs the title-list child without blocking and turns its standard output into the engine's title
 * order. The constructor starts the child together with a single-shot timer; output is gathered as
 * it arrives. Normal exit, too much output, the timeout or a failed start each call Finish; only
 * the first call counts, and it parses only after a zero exit code. Result() may come earlier and
 * then waits out the time left.
 */
#include "media/enginetitlequery.h"

#include "media/enginetitles.h"
#include "platform/platform.h"

#include <QDebug>
#include <QProcess>
#include <QTimer>

namespace media {

namespace {
// A title list is a few bytes a title; anything far beyond is not one.
constexpr qsizetype kMaxOutput = 1024 * 1024;
} // namespace

EngineTitleQuery::EngineTitleQuery(const QString &program, const QString &discFolder, int timeoutMs,
                                   QObject *parent)
    : QObject(parent), m_process(new QProcess(this)), m_limit(new QTimer(this)), m_timeoutMs(timeoutMs)
{
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // Only standard output is kept, so no error text can mix into the parsed list.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::readyReadStandardOutput, this, [this] {
        m_output += m_process->readAllStandardOutput();
        // Over 1 MiB the child is killed and the query fails; the later finished signal finds
        // m_done already set.
        if (m_output.size() > kMaxOutput) {
            m_process->kill();
            Finish(false);
        }
    });
    connect(m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        m_output += m_process->readAllStandardOutput();
        Finish(status == QProcess::NormalExit && exitCode == 0);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Crashes and kills still arrive through finished, so only a failed start ends the query
        // here.
        if (error == QProcess::FailedToStart)
            Finish(false);
    });
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, this, [this] {
        qDebug() << "The disc's title list took too long to read; the playlist numbers are used";
        m_process->kill();
        Finish(false);
    });
    // A child stuck in libbluray must not outlive a killed window.
    platform::KillChildWithThisProcess(*m_process);
    // The clock shares the timer's start, so Result() waits against the same deadline.
    m_clock.start();
    m_limit->start(timeoutMs);
    m_process->start(program, {discFolder});
}

EngineTitleQuery::~EngineTitleQuery()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void EngineTitleQuery::Finish(bool usable)
{
    if (m_done)
        return;
    m_done = true;
    m_limit->stop();
    if (usable)
        m_order = ParseEngineTitleOrder(m_output);
    m_output.clear();
    emit finished();
}

std::optional<QList<int>> EngineTitleQuery::Result()
{
    if (!m_done) {
        // E.g. timeoutMs 10000 with 3000 elapsed allows up to 7000 ms.
        const qint64 left = qMax<qint64>(0, m_timeoutMs - m_clock.elapsed());
        if (m_process->state() == QProcess::Starting)
            m_process->waitForStarted(int(left));
        // Recomputed because waitForStarted may have used part of the budget.
        if (!m_process->waitForFinished(int(qMax<qint64>(0, m_timeoutMs - m_clock.elapsed())))) {
            m_process->kill();
            m_process->waitForFinished(1000);
            Finish(false);
        }
        // waitForFinished delivered the finished signal, which finished the query.
        if (!m_done)
            Finish(m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0);
    }
    return m_order;
}

} // namespace media
