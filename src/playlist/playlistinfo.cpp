/*
 * Gives the play-list record value equality over all four fields. It registers the record with
 * Qt's meta-type system so it can be held as QVariant row data, and builds the record for an
 * ordinary file.
 */
#include "playlist/playlistinfo.h"

bool operator==(const PLAY_LIST_INFO &a, const PLAY_LIST_INFO &b)
{
    return a.nType == b.nType && a.nReserved == b.nReserved && a.strPath == b.strPath
           && a.strDuration == b.strDuration;
}

bool operator!=(const PLAY_LIST_INFO &a, const PLAY_LIST_INFO &b)
{
    return !(a == b);
}

namespace playlist {

void RegisterPlayListTypes()
{
    qRegisterMetaType<PLAY_LIST_INFO>("PLAY_LIST_INFO");
}

PLAY_LIST_INFO MediaFileItem(const QString &path, const QString &durationText)
{
    PLAY_LIST_INFO item;
    item.nType = kMediaFile;
    item.strPath = path;
    item.strDuration = durationText;
    return item;
}

} // namespace playlist
