#include "media/discfolder.h"

#include "platform/platform.h"

#include <QFileInfo>

namespace media {

namespace {

// True when the listing of `folder` holds a folder whose full path (the
// folder, a separator unless it already ends in one, the name) contains
// `marker`. Names beginning with a point are not looked at.
bool HoldsFolderMarked(const QString &folder, QStringView marker)
{
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QVector<platform::DirEntry> entries = platform::ListFolder(folder);
    for (const platform::DirEntry &entry : entries) {
        if (!entry.isDirectory || entry.name.startsWith(u'.'))
            continue;
        if (QString(prefix + entry.name).contains(marker, Qt::CaseSensitive))
            return true;
    }
    return false;
}

} // namespace

DiscKind ClassifyDiscFolder(const QString &folder)
{
    // An empty path would name "/BDMV/" at the root; it is no disc.
    if (folder.isEmpty())
        return DiscKind::None;
    const QString bdmv = folder + QStringLiteral("/BDMV/");
    if (QFileInfo::exists(bdmv))
        return HoldsFolderMarked(bdmv, u"STREAM") ? DiscKind::BluRay : DiscKind::None;
    if (QFileInfo::exists(folder + QStringLiteral("/VIDEO_TS/")))
        return HoldsFolderMarked(folder, u"VIDEO_TS") ? DiscKind::Dvd : DiscKind::None;
    return DiscKind::None;
}

} // namespace media
