#pragma once
// What kind of disc tree a folder is.

#include <QString>

namespace media {

enum class DiscKind { None, BluRay, Dvd };

// A folder with "BDMV" is a Blu-ray tree when BDMV holds a folder whose full
// path contains "STREAM"; otherwise a folder with "VIDEO_TS" is a DVD tree
// when it holds a folder whose full path contains "VIDEO_TS". Case-sensitive.
DiscKind ClassifyDiscFolder(const QString &folder);

} // namespace media
