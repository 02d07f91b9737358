#pragma once
// Big-endian reads over bytes held in memory that never leave them. Every
// read names an absolute position and says whether the value lay wholly
// within the bytes; positions are 64-bit and every sum of an address and a
// length taken from a file goes through Add, so no 32-bit address a file
// claims can wrap around to a small one.

#include <QByteArrayView>
#include <QtGlobal>

namespace media {

class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.data())), m_size(bytes.size())
    {}

    qint64 size() const { return m_size; }

    // True when [at, at + count) lies within the bytes; any at and count,
    // negative or huge, are answered without overflow.
    bool has(qint64 at, qint64 count) const
    {
        return at >= 0 && count >= 0 && at <= m_size && count <= m_size - at;
    }

    // at + delta, or false when the sum overflows 64 bits or is negative.
    static bool Add(qint64 at, qint64 delta, qint64 &sum)
    {
        return !__builtin_add_overflow(at, delta, &sum) && sum >= 0;
    }

    bool u8(qint64 at, quint8 &value) const
    {
        if (!has(at, 1))
            return false;
        value = m_data[at];
        return true;
    }
    bool s8(qint64 at, qint8 &value) const
    {
        quint8 raw;
        if (!u8(at, raw))
            return false;
        value = qint8(raw);
        return true;
    }
    bool u16(qint64 at, quint16 &value) const
    {
        if (!has(at, 2))
            return false;
        value = quint16((m_data[at] << 8) | m_data[at + 1]);
        return true;
    }
    bool s16(qint64 at, qint16 &value) const
    {
        quint16 raw;
        if (!u16(at, raw))
            return false;
        value = qint16(raw);
        return true;
    }
    bool u32(qint64 at, quint32 &value) const
    {
        if (!has(at, 4))
            return false;
        value = (quint32(m_data[at]) << 24) | (quint32(m_data[at + 1]) << 16)
                | (quint32(m_data[at + 2]) << 8) | quint32(m_data[at + 3]);
        return true;
    }
    // A view of count bytes at `at` (valid while the bytes are).
    bool bytes(qint64 at, qint64 count, QByteArrayView &view) const
    {
        if (!has(at, count))
            return false;
        view = QByteArrayView(reinterpret_cast<const char *>(m_data) + at, count);
        return true;
    }

private:
    const uchar *m_data;
    qint64 m_size;
};

} // namespace media
