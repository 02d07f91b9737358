#include "playlist/droptarget.h"

#include <QFileInfo>
#include <QSysInfo>

namespace playlist {

namespace {

bool isOnThisMachine(const QUrl &url)
{
    const QString host = url.host();
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

} // namespace

DropTarget DropTargetOf(const QList<QUrl> &urls)
{
    DropTarget target;
    if (urls.isEmpty())
        return target;
    const QUrl &url = urls.first();
    if (!url.isValid() || !url.isLocalFile() || !isOnThisMachine(url))
        return target;
    // toLocalFile() turns a host into a "//host/..." path; on this machine
    // the path alone is what can be opened.
    QUrl local(url);
    local.setHost(QString());
    const QString path = local.toLocalFile();
    // "file:http://host/a.mkv" and "file:-include=x" are local files too,
    // with relative paths that the probe would fetch and the engine read as
    // an option: only an absolute path names a file on this machine.
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return target;
    target.kind = QFileInfo(path).isDir() ? DropTarget::Kind::DiscFolder
                                          : DropTarget::Kind::MediaFiles;
    target.paths.append(path);
    return target;
}

} // namespace playlist
