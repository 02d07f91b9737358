/*
 * Turns startup arguments into absolute, cleaned paths that exist and can be read, converting
 * local "file:" URLs first and resolving relative paths against the given folder.
 */
#include "playlist/commandline.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace playlist {

QStringList OpenablePaths(const QStringList &arguments, const QString &workingFolder, QStringList *ignored)
{
    QStringList paths;
    for (const QString &argument : arguments) {
        QString path = argument;
        if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QUrl url(argument);
            // A non-local URL becomes empty, so the check below rejects it.
            path = url.isLocalFile() ? url.toLocalFile() : QString();
        }
        // An absolute path ignores workingFolder here.
        const QFileInfo info(QDir(workingFolder), path);
        // A folder must also be searchable to be read as a disc tree.
        const bool usable = !path.isEmpty() && info.exists() && info.isReadable()
                            && (!info.isDir() || info.isExecutable());
        if (usable)
            paths << QDir::cleanPath(info.absoluteFilePath());
        else if (ignored)
            *ignored << argument;
    }
    return paths;
}

} // namespace playlist
