#include "mainwindow/snapshotfile.h"

#include "platform/platform.h"
#include "util/formatting.h"

#include <QFile>
#include <QImage>

QString ReadSnapshotFolder(const QString &applicationDataFolder)
{
    QFile file(applicationDataFolder + QStringLiteral("/OutputPath.txt"));
    QString folder;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        folder = AnsiToWide(file.readAll());
    return folder.isEmpty() ? platform::DocumentsFolder() : folder;
}

QString SnapshotFilePath(const QString &folder, const QDateTime &when, const QString &format)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const QString name = QString::asprintf("Snapshot-%04d-%02d-%02d %02d-%02d-%02d.", d.year(), d.month(),
                                           d.day(), t.hour(), t.minute(), t.second());
    QString path = folder + name + format;
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

const char *SnapshotWriterFormat(const QString &format)
{
    if (format == QLatin1String("PNG"))
        return "PNG";
    if (format == QLatin1String("BMP"))
        return "BMP";
    return "JPEG";
}

bool SaveSnapshot(const QString &engineFile, const QString &target, const QString &format)
{
    const QImage image(engineFile);
    return !image.isNull() && image.save(target, SnapshotWriterFormat(format));
}
