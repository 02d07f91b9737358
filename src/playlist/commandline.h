#pragma once
// The files and folders the program is started with ("Open with" in a file
// manager, or a command line), made ready to be opened the way a drop of
// them would be.

#include <QStringList>

namespace playlist {

// Each argument is a path, or a "file:" URL of a local file as some file
// managers hand over. Relative paths resolve against `workingFolder` (the
// starting process's own, so that a second start can hand absolute paths to
// the running one). Empty arguments, paths that do not exist and paths that
// cannot be read are left out; they are listed in `ignored` as given. The
// rest come back absolute and cleaned, in the order given.
QStringList OpenablePaths(const QStringList &arguments, const QString &workingFolder,
                          QStringList *ignored = nullptr);

} // namespace playlist
