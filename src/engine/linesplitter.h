#pragma once
// Cuts a byte stream into lines, whatever sizes the chunks arrive in. Pure:
// no I/O, so the engine reader, its tests and the fuzz target share it.
//
// A line ends at '\n'; that byte and one '\r' before it are removed. Empty
// lines are lines. An unterminated line is held until its '\n' arrives,
// but never more than maxLineLength bytes of it: the rest of an overlong
// line is dropped (and counted) up to its '\n', and the kept head is then
// delivered as one line, so the next line starts where the engine started
// it. Classification of a kept head can never find a test that the whole
// line would not also satisfy.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

namespace engine {

class LineSplitter
{
public:
    static constexpr qsizetype DefaultMaxLineLength = 64 * 1024;

    explicit LineSplitter(qsizetype maxLineLength = DefaultMaxLineLength);

    // Appends bytes; returns the lines they complete, in order.
    QList<QByteArray> feed(QByteArrayView bytes);

    // The held unterminated line (a trailing '\r' removed) once the stream
    // has ended; the splitter is empty afterwards. Empty when nothing is held.
    QByteArray takePartial();

    bool hasPartial() const { return !m_partial.isEmpty() || m_overflowing; }
    // Bytes held for the unterminated line; never above maxLineLength().
    qsizetype pendingSize() const { return m_partial.size(); }
    // Bytes thrown away from overlong lines since construction.
    qint64 droppedBytes() const { return m_dropped; }
    qsizetype maxLineLength() const { return m_maxLineLength; }

private:
    void appendCapped(QByteArrayView bytes);
    QByteArray finishLine();

    qsizetype m_maxLineLength;
    QByteArray m_partial;
    bool m_overflowing = false; // the held line has lost bytes
    qint64 m_dropped = 0;
};

} // namespace engine
