#include "media/discmetadata.h"

#include "media/regularfile.h"
#include "platform/platform.h"

#include <QFile>

#include <cstring>

namespace media {

namespace {

constexpr qsizetype kLineBuffer = 2048; // a line of up to 2047 bytes and its terminator
constexpr qsizetype kMaxValue = 255;

// The text that follows `marker` up to `end` (not included), or to the end
// of the line when `end` does not follow. False when the line lacks the marker.
bool ValueAfter(QByteArrayView line, QByteArrayView marker, QByteArrayView end, QByteArrayView &value)
{
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return false;
    value = line.sliced(at + marker.size());
    const qsizetype stop = value.indexOf(end);
    if (stop >= 0)
        value.truncate(stop);
    return true;
}

} // namespace

DiscMetadata ScanDiscMetadata(QIODevice &device)
{
    DiscMetadata metadata;
    char buffer[kLineBuffer];
    for (;;) {
        qint64 got = device.readLine(buffer, kLineBuffer);
        if (got <= 0)
            break;
        // Text mode as the file was always read: a CR LF line end counts as
        // LF (also when a full piece ends on the CR), a lone CR stays.
        if (buffer[got - 1] == '\r') {
            char next = 0;
            if (got == kLineBuffer - 1 && device.peek(&next, 1) == 1 && next == '\n')
                device.skip(1);
            else
                next = 0;
            if (next == '\n')
                buffer[got - 1] = '\n';
        } else if (got >= 2 && buffer[got - 1] == '\n' && buffer[got - 2] == '\r') {
            buffer[got - 2] = '\n';
            buffer[--got] = '\0';
        }
        // A line is text: it ends at its first zero byte, as binary junk in
        // the file would end it for any string search.
        const QByteArrayView line(buffer, qsizetype(::strnlen(buffer, size_t(got))));
        QByteArrayView value;
        if (ValueAfter(line, "<di:name>", "</", value)) {
            if (value.size() <= kMaxValue)
                metadata.name = value.toByteArray();
        } else if (ValueAfter(line, "<di:thumbnail href=\"", "\"", value)) {
            // The href value ends at its own closing quote, so attributes
            // after it (size="416x240") are not taken into the name.
            if (value.size() <= kMaxValue)
                metadata.thumbnail = value.toByteArray();
        }
    }
    return metadata;
}

DiscMetadata ReadDiscMetadata(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(path, file))
        return {};
    return ScanDiscMetadata(file);
}

} // namespace media
