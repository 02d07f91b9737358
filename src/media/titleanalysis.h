#pragma once
// The titles of a Blu-ray tree: every playlist file read, duplicates (same
// SHA-512 digest) dropped, titles numbered and ordered longest first. Pure:
// no widget, no engine.

#include "media/discmetadata.h"
#include "media/mplsreader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace media {

struct TitleInfo {
    QString playlist;        // full path of the playlist file
    int number = 0;          // the title counter (duplicates count, rejected files do not)
    QList<PlayItem> playItems;
    QList<StreamInfo> subtitles;
    QList<StreamInfo> audio;
    QList<qint32> chapters;  // milliseconds
    qint64 seconds = 0;      // sum of durationMs / 1000, each truncated
    QString durationText;    // FormatTimeText(seconds)
    // Byte-identical playlists listed after it, dropped as duplicates. The
    // engine's own title list may keep one of these instead of this one.
    QStringList copies;
};

struct DiscAnalysis {
    QString discFolder;      // the folder that holds BDMV, as given
    DiscMetadata metadata;
    QString thumbnailPath;   // <disc>/BDMV/META/DL/<thumbnail>; empty when no name
    QList<TitleInfo> titles; // longest first; empty when no playlist yields items
};

// Reads <disc>/BDMV/META/DL/bdmt_eng.xml and every file of
// <disc>/BDMV/PLAYLIST in the platform's NTFS-like order.
DiscAnalysis AnalyseBlurayFolder(const QString &discFolder);

// Upper-case hex SHA-512 of the bytes (128 characters).
QByteArray DigestHex(QByteArrayView bytes);
// Of a whole file: empty when it cannot be opened or is empty, all zeros
// (128 '0') when a read fails part-way.
QByteArray FileDigest(const QString &path);

} // namespace media
