/*
 * Keeps the user's snapshot folder in a small text file in the application-data folder, converting
 * between the locale's 8-bit bytes and UTF-16 on the way in and out. Reading falls back to the
 * folder the platform layer gives when the file is missing, unreadable or holds nothing but line
 * ends.
 */
#include "ui/outputpath.h"

#include "platform/platform.h"
#include "util/formatting.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr qint64 kMaxContent = 64 * 1024;
}

QString OutputPathFile(const QString &applicationDataFolder)
{
    return applicationDataFolder + QStringLiteral("/OutputPath.txt");
}

QString DefaultSnapshotFolder()
{
    return platform::DocumentsFolder();
}

QString ReadSnapshotFolder(const QString &applicationDataFolder)
{
    QFile file(OutputPathFile(applicationDataFolder));
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.read(kMaxContent);
    // Any editor ends its last line; the line end is no part of the folder.
    while (content.endsWith('\n') || content.endsWith('\r'))
        content.chop(1);
    // A file holding only "\r\n" chops down to empty and so also gives the default.
    return content.isEmpty() ? DefaultSnapshotFolder() : AnsiToWide(content);
}

bool WriteSnapshotFolder(const QString &applicationDataFolder, const QString &folder)
{
    QSaveFile file(OutputPathFile(applicationDataFolder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(WideToAnsi(folder));
    return file.commit();
}
