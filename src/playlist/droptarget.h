#pragma once
// What a drop on the main window opens. Only the first URL counts; the
// window hands a folder to the disc-folder opener and anything else (also
// a path that does not exist) to the media-file opener.

#include <QList>
#include <QStringList>
#include <QUrl>

namespace playlist {

struct DropTarget {
    enum class Kind {
        None,       // no URL, or the first one is not a local file: ignore the drop
        MediaFiles, // paths: the first URL's local path alone
        DiscFolder, // paths: the first URL's local path alone, an existing folder
    };
    Kind kind = Kind::None;
    QStringList paths;
};

// A local file is a "file:" URL without a host, with "localhost", or with
// this machine's host name, whose path is absolute; its path is the URL's
// local file path (percent-decoding included), never the URL text. A
// relative "file:" URL is no file: it is ignored like a remote one.
DropTarget DropTargetOf(const QList<QUrl> &urls);

} // namespace playlist
