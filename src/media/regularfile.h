#pragma once
// Opens a disc file for reading only when it is a regular file: a FIFO or
// device named like a playlist or a metadata file must never block a read.

#include "platform/platform.h"

#include <QFile>
#include <QString>

namespace media {

inline bool OpenRegularFile(const QString &path, QFile &file)
{
    const int fd = platform::OpenRegularFile(path);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        platform::CloseFile(fd);
        return false;
    }
    return true;
}

} // namespace media
