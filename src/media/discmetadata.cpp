#include "media/discmetadata.h"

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
        const qint64 got = device.readLine(buffer, kLineBuffer);
        if (got <= 0)
            break;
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
    const int fd = platform::OpenRegularFile(path);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        platform::CloseFile(fd);
        return {};
    }
    return ScanDiscMetadata(file);
}

} // namespace media
