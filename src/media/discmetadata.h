#pragma once
// The disc library metadata file (BDMV/META/DL/bdmt_eng.xml): the disc's
// name and thumbnail. Scanned line by line for two markers, not parsed as XML.

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace media {

struct DiscMetadata {
    QByteArray name;       // empty when the file holds none
    QByteArray thumbnail;  // file name relative to META/DL, empty when none
};

// Scans lines of at most 2047 bytes (a longer line is taken in pieces).
// Give it the device in binary mode: a CR LF line end is taken as LF here,
// and a lone CR is kept (Qt's text mode would drop every CR).
// The last name line and the last thumbnail line win; a value of 256 bytes
// or more is ignored.
DiscMetadata ScanDiscMetadata(QIODevice &device);
// Opens the file (regular files only) and scans it; empty values when it
// cannot be read.
DiscMetadata ReadDiscMetadata(const QString &path);

} // namespace media
