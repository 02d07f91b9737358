#pragma once
// OutputPath.txt in the application-data folder: the snapshot folder the
// user chose in the preferences dialog. Read anew by every snapshot and by
// the dialog; written only when the dialog is accepted.
//
// Content: the folder path and nothing else, in the locale's 8-bit
// character set, normally with a trailing '/'. A file that is missing or
// empty means no folder has been chosen: the documents folder's
// "Velmora BluRay Player/" is used.

#include <QString>

// The folder as stored, with any line end an editor added taken off, or the
// default when nothing is stored. At most the first 64 KiB are read: no
// folder path is longer, and a larger file cannot stall a snapshot.
QString ReadSnapshotFolder(const QString &applicationDataFolder);

// The default snapshot folder: "<documents>/Velmora BluRay Player/".
QString DefaultSnapshotFolder();

// Replaces OutputPath.txt atomically with `folder`. False when it cannot be
// written (the previous content then stays).
bool WriteSnapshotFolder(const QString &applicationDataFolder, const QString &folder);

// The path of OutputPath.txt in that folder.
QString OutputPathFile(const QString &applicationDataFolder);
