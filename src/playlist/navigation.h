#pragma once
// Previous / next and the double click on a play-list row, as decisions the
// window carries out. While a Blu-ray title is (or was last) the source,
// previous and next move between its chapters by seeking; otherwise they
// open the neighbouring play-list entry. Nothing wraps at either end.
//
// The window's slots always run the resume operation first (it does nothing
// without an engine), whatever the decision is; the decision itself does
// not depend on whether playback was paused.

#include "playlist/playlistinfo.h"
#include "playlist/playlistmodel.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace playlist {

enum class StepDirection { Previous, Next };

struct NavAction {
    enum class Kind {
        Nothing,        // leave everything as it is (no stop either)
        Seek,           // engine command "seek <seekSeconds> 2", elapsed clock = seekSeconds * 1000 ms
        OpenMediaFile,  // open-files operation with `path` alone
        OpenDiscFolder, // disc-folder opener with `path`
    };
    Kind kind = Kind::Nothing;
    bool stopFirst = false; // stop playback before opening
    int seekSeconds = 0;    // Kind::Seek
    int row = -1;           // the play-list row being opened by a step, else -1
    QString path;           // Kind::OpenMediaFile / OpenDiscFolder
};

// The title's chapter marks, start times in milliseconds in the order the
// title analysis stored them (empty when the chapter table has no entry
// for the title), and the position in whole seconds.
// Previous: counts the marks from the first while mark/1000 < position;
// with fewer than two such marks it does nothing, else it seeks to the
// start of the chapter before the one that holds the position.
// Next: seeks to the first mark with mark/1000 > position; none: nothing.
NavAction ChapterStep(const QList<qint32> &marksMs, qint64 positionSeconds, StepDirection direction);

// The entry before/after the first entry whose path equals currentPath
// (exact). Nothing for a list of fewer than two, an unknown current path,
// or a step past either end. A file entry (nType < 1) is opened as a media
// file, anything else as a disc folder; the playback is stopped first.
NavAction PlayListStep(const PlayListModel &model, const QString &currentPath,
                       StepDirection direction);

struct StepContext {
    bool engineStarted = false; // an engine process exists (also after a stop)
    int sourceKind = 0;         // 0 ordinary file, 1 DVD tree, 2 Blu-ray title
    QString currentPath;
    qint64 positionSeconds = 0;     // PositionSeconds() of the position text
    QList<qint32> chapterMarksMs;   // the current title's marks, empty when none are known
};

// Previous / next: nothing before the first engine start; chapter steps
// for source kind 2; play-list steps otherwise.
NavAction StepAction(StepDirection direction, const StepContext &context, const PlayListModel &model);

// A double click on a row: stop, then open the row's stored record - kinds
// 1 and 2 as a disc folder, everything else as a media file.
NavAction OpenItemAction(const PLAY_LIST_INFO &item);

// The position text kept by the engine output reader ("123.4") as whole
// seconds, truncated toward zero; read the same under every locale.
// Text that is no number gives 0.
qint64 PositionSeconds(const QString &positionText);

} // namespace playlist
