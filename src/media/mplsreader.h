#pragma once
// Blu-ray movie playlist files ("MPLS"): the play items, chapter marks and
// streams of one title. The records are plain structs; the parser is a pure
// function over the bytes, and MplsReader adds the file reading with one
// buffer reused for every playlist of a disc.

#include "platform/platform.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace media {

struct PlayItem {
    quint32 inTimeMs = 0;   // IN / 45
    quint32 offsetMs = 0;   // start of the item within the title
    quint32 durationMs = 0; // OUT / 45 - IN / 45
    QByteArray clipName;    // "00001.M2TS": five name bytes, '.', four codec bytes
};

struct StreamInfo {
    qint32 pid = 0;   // 16-bit packet identifier, 0 when the entry type carries none
    QByteArray name;  // "English", "DEU AC3", ...
};

// Result codes of ParseMpls and MplsReader::Read (a positive errno when the
// file cannot be opened or is no regular file).
enum MplsResult {
    MplsOk = 0,
    MplsBadSize = 1,         // fewer than 20 bytes, or more than 10 MiB
    MplsNotMpls = 2,         // does not begin with "MPLS"
    MplsTooManyVideo = 3,    // a play item lists more than 3 primary video streams
    MplsTruncated = 4,       // a structure runs past the bytes read
};

inline constexpr qsizetype kMplsMaxBytes = 10 * 1024 * 1024;

// Everything a parse yields, before the reader's own filters.
struct MplsContent {
    QList<PlayItem> playItems;
    QList<StreamInfo> audio;              // streams of the last play item
    QList<StreamInfo> graphicsSubtitles;  // streams of the last play item
    QList<StreamInfo> textSubtitles;      // streams of the last play item
    QList<qint32> chapters;               // entry marks, milliseconds
};

// Parses the bytes of one playlist file. All or nothing: on any code but
// MplsOk `out` is left empty.
int ParseMpls(QByteArrayView bytes, MplsContent &out);

// "English" for "eng" and so on; any other code in upper case.
QByteArray LanguageName(QByteArrayView code);

class MplsReader
{
public:
    // Reads one playlist file (at most 10 MiB, in 64 KiB pieces, into the
    // reader's buffer) and parses it. Only regular files are opened. On
    // success appends the chapter marks, and, unless the second and third
    // clip names are equal, the play items, audio streams and the graphics
    // subtitles (or the text subtitles when there are none). On failure no
    // output is touched.
    int Read(const QString &path, QList<PlayItem> &playItems, QList<StreamInfo> &subtitles,
             QList<StreamInfo> &audio, QList<qint32> &chapters);
    // As Read, for the file `name` in an open folder that a folder listing
    // has just shown to be a regular file (platform::DirEntry::isRegularFile):
    // the look before opening is left to the listing; what is opened is
    // still checked.
    int ReadListedFile(const platform::FolderHandle &folder, const QString &name, QList<PlayItem> &playItems,
                       QList<StreamInfo> &subtitles, QList<StreamInfo> &audio, QList<qint32> &chapters);

    // The bytes of the last file read, valid until the next Read; and
    // whether they are the whole file (false when it was larger than the
    // buffer or a read failed part-way).
    QByteArrayView LastBytes() const;
    bool LastReadWasWholeFile() const { return m_wholeFile; }

private:
    char *buffer();
    int parse(const platform::RegularFileRead &read, QList<PlayItem> &playItems, QList<StreamInfo> &subtitles,
              QList<StreamInfo> &audio, QList<qint32> &chapters);

    QByteArray m_buffer; // allocated on the first Read, reused afterwards
    qsizetype m_used = 0;
    bool m_wholeFile = false;
};

} // namespace media
