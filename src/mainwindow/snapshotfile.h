#pragma once
// Where a snapshot goes and how it is written, and the folder the engine
// writes its own pictures into before they are taken over.

#include "ui/outputpath.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QTemporaryDir;

// folder + "Snapshot-YYYY-MM-DD hh-mm-ss.<format>", joined with exactly one
// '/', every backslash turned into a forward slash.
QString SnapshotFilePath(const QString &folder, const QDateTime &when, const QString &format);

// `path` when no file of that name exists, else the first free name of
// "<name> (2).<ext>", "<name> (3).<ext>", ...: a snapshot never replaces
// another. Empty when even the thousandth is taken.
QString FreeSnapshotPath(const QString &path);

// "PNG" and "BMP" are written as such; every other name as JPEG.
const char *SnapshotWriterFormat(const QString &format);

// Converts the engine's picture into `target`, which is replaced
// atomically: a failed write leaves no partial file. False when the picture
// cannot be read or the target cannot be written.
bool SaveSnapshot(const QString &engineFile, const QString &target, const QString &format);

// The whole takeover of one engine picture: makes the snapshot folder when
// it is missing, writes the picture there under a free dated name and only
// then deletes the engine's file. Returns the saved path; empty when
// nothing was saved, in which case the engine's file is left alone.
QString FileSnapshot(const QString &engineFile, const QString &folder, const QDateTime &when,
                     const QString &format);

// True when the engine can be given `prefix` after "-vf screenshot=" and
// will print it back unchanged inside quotes: absolute, ending in '/', and
// made only of ASCII letters, digits and "/._-". The engine splits its
// filter list at ',' and ':' and the takeover reads its name up to the next
// '\'', so a folder holding any of these (or blanks, or other bytes) would
// break playback or the takeover.
bool IsSafeEnginePrefix(const QString &prefix);

// A private folder (mode 0700) that lives as long as this object, for the
// engine's numbered pictures: made under $XDG_RUNTIME_DIR or /tmp, the
// first whose path is a safe prefix. Whatever the user's own folders are
// called, the engine can always be handed this one. Left-over pictures go
// with the folder.
class EngineSnapshotFolder
{
public:
    EngineSnapshotFolder();
    ~EngineSnapshotFolder();
    // "<folder>/", or empty when no safe folder could be made.
    QString Prefix() const { return m_prefix; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_prefix;
};
