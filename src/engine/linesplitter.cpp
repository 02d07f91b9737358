#include "engine/linesplitter.h"

namespace engine {

LineSplitter::LineSplitter(qsizetype maxLineLength)
    : m_maxLineLength(qMax<qsizetype>(1, maxLineLength))
{
}

void LineSplitter::appendCapped(QByteArrayView bytes)
{
    const qsizetype room = m_maxLineLength - m_partial.size();
    if (bytes.size() <= room) {
        m_partial.append(bytes);
        return;
    }
    m_partial.append(bytes.first(room));
    m_dropped += bytes.size() - room;
    m_overflowing = true;
}

QByteArray LineSplitter::finishLine()
{
    QByteArray line;
    line.swap(m_partial);
    // A '\r' that fell beyond the cap was dropped with the excess, so only
    // a line that kept its end can still carry one.
    if (!m_overflowing && line.endsWith('\r'))
        line.chop(1);
    m_overflowing = false;
    return line;
}

QList<QByteArray> LineSplitter::feed(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', from);
        if (end < 0) {
            appendCapped(bytes.sliced(from));
            break;
        }
        appendCapped(bytes.sliced(from, end - from));
        lines.append(finishLine());
        from = end + 1;
    }
    return lines;
}

QByteArray LineSplitter::takePartial()
{
    return finishLine();
}

} // namespace engine
