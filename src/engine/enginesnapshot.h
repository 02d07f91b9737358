#pragma once
// Which screenshot names the program may take over. The engine's output is
// not trustworthy (a media tag can print a whole forged screenshot line), and
// the takeover reads, converts and then deletes the named file, so only a
// name the engine itself could have chosen is accepted.

#include <QString>

namespace engine {

// True when `fileName` is exactly `applicationDataFolder` (the prefix given
// to "-vf screenshot=", absolute, ending in '/') followed by four ASCII
// digits and ".png", compared case-sensitively. Nothing else may follow
// the folder: no further '/', no "..", no other extension. A folder that is
// empty, relative or lacks its trailing '/' accepts no name.
bool IsEngineSnapshotName(const QString &applicationDataFolder, const QString &fileName);

} // namespace engine
