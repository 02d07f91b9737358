#pragma once
// The play list's record: everything opened since the window was built,
// in order. It only grows (the window empties it when it is rebuilt); the
// table beside it shows row i for element i, so the window appends to both
// in the same call.

#include "playlist/playlistinfo.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace playlist {

class PlayListModel
{
public:
    // Appends every record in order, duplicates included (the callers decide
    // what is new). Returns the number of records given.
    int Append(const QList<PLAY_LIST_INFO> &items);
    void Clear();

    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    // row must lie in [0, Count()).
    const PLAY_LIST_INFO &At(int row) const { return m_items.at(row); }
    const QList<PLAY_LIST_INFO> &Items() const { return m_items; }

    // Gives the row its probed running time, when the row still holds that
    // path (the list may have been rebuilt since the probe started).
    bool SetDuration(int row, const QString &path, const QString &durationText);
    // First row whose path equals `path` exactly (case-sensitive); -1 if none.
    int FindRow(const QString &path) const;

    // The rows that carry the play-status mark when `currentPath` starts:
    // every row with exactly that path, in ascending order. The window
    // selects them in this order (the last stays selected), gives them the
    // icon and clears the icon of every other row.
    QList<int> RowsToMark(const QString &currentPath) const;

private:
    QList<PLAY_LIST_INFO> m_items;
};

// The row's text: four blanks and the last component of the path
// ("/videos/a b.mkv" -> "    a b.mkv", "/discs/MOVIE/" -> "    MOVIE").
// A path without one ("/", "//", "") shows itself, trailing slashes folded
// to one. Control characters (a line break in a file name) show as U+FFFD
// so that each row stays one line.
QString PlayListRowText(const QString &path);

// What opening a list of media files does to the play list. Whether the
// list is appended is decided by its last path alone: if that one is new,
// every item of the list is appended (also those already listed); if it is
// listed already, none is.
struct OpenFilesPlan {
    bool open = false;             // false when no path is left: nothing happens at all
    QStringList paths;             // the given paths that may be media files, in the order
                                   // given: all but skippedPaths; the rest of the plan is
                                   // made of these alone
    QStringList skippedPaths;      // given paths that exist but are no regular file (a folder,
                                   // a FIFO, a device, a socket): never probed nor played
    QString currentPath;           // the first path: it becomes current and plays
    bool appendToPlayList = false; // append one item per given path, in the order given
    QStringList newPaths;          // given paths not yet in the play list, in the order given
    QStringList listedPaths;       // given paths already in the play list, in the order given
};
OpenFilesPlan PlanOpenMediaFiles(const PlayListModel &model, const QStringList &paths);

} // namespace playlist
