#pragma once
// One entry of the play list: an ordinary file, a DVD tree or a Blu-ray
// disc. The table keeps a copy of it in each row's Qt::UserRole data, so it
// is a registered meta type.

#include <QMetaType>
#include <QString>
#include <QtGlobal>

struct PLAY_LIST_INFO {
    qint32 nType = 0;      // 0 ordinary media file, 1 DVD tree, 2 Blu-ray title
    qint64 nReserved = 0;  // always 0, read by nobody
    QString strPath;       // file path, DVD folder or disc folder (a playlist name in the titles menu)
    QString strDuration;   // "hh:mm:ss", or empty when no running time is known
};

bool operator==(const PLAY_LIST_INFO &a, const PLAY_LIST_INFO &b);
bool operator!=(const PLAY_LIST_INFO &a, const PLAY_LIST_INFO &b);

Q_DECLARE_METATYPE(PLAY_LIST_INFO)

namespace playlist {

enum ItemKind : qint32 { kMediaFile = 0, kDvdFolder = 1, kBlurayTitle = 2 };

// Registers PLAY_LIST_INFO under that name. The application calls it once
// before any play-list row is built; calling it again is harmless.
void RegisterPlayListTypes();

// The record the open-files operation appends: kind 0, the path as given,
// the probe's duration text.
PLAY_LIST_INFO MediaFileItem(const QString &path, const QString &durationText);

} // namespace playlist
