#pragma once
// Where a snapshot goes and how it is written.

#include <QDateTime>
#include <QString>

// The snapshot folder: the whole content of OutputPath.txt in the
// application-data folder, or the documents folder's "Velmora BluRay Player/"
// when that file is missing or empty. Used as a prefix exactly as stored.
QString ReadSnapshotFolder(const QString &applicationDataFolder);

// folder + "Snapshot-YYYY-MM-DD hh-mm-ss.<format>", every backslash turned
// into a forward slash.
QString SnapshotFilePath(const QString &folder, const QDateTime &when, const QString &format);

// "PNG" and "BMP" are written as such; every other name as JPEG.
const char *SnapshotWriterFormat(const QString &format);

// Converts the engine's picture into `target`. False when it cannot be read
// or written.
bool SaveSnapshot(const QString &engineFile, const QString &target, const QString &format);
