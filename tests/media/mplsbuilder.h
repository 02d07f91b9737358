#pragma once
// Builds movie playlist files ("MPLS") for the tests and the fuzz seeds:
// header, application info, play list with its items and stream tables,
// marks, laid out as the Blu-ray format lays them out.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace mplsbuild {

struct Stream {
    quint8 entryType = 1;  // 1: PID at +2, 2: at +4, 3: at +3
    quint16 pid = 0x1100;
    quint8 coding = 0x81;
    QByteArray language = "eng";
};

struct Item {
    QByteArray clip = "00001";
    QByteArray codec = "M2TS";
    quint32 in = 0;
    quint32 out = 45000;
    int videoStreams = 1;
    QList<Stream> audio;
    QList<Stream> subtitles;   // graphics and text alike
    int angles = -1;           // -1: no multi-angle flag; otherwise the angle count byte
};

struct Mark {
    quint8 type = 1;
    quint16 item = 0;
    quint32 stamp = 0;
};

struct Playlist {
    QList<Item> items;
    QList<Mark> marks;
};

// Offsets of the fixed fields the tests patch.
constexpr int kPlayListAddressAt = 8;
constexpr int kMarkAddressAt = 12;
constexpr int kPlayListAt = 58; // after the 40-byte header and the application info

inline void put8(QByteArray &b, quint8 v) { b.append(char(v)); }
inline void put16(QByteArray &b, quint16 v) { put8(b, quint8(v >> 8)); put8(b, quint8(v)); }
inline void put32(QByteArray &b, quint32 v) { put16(b, quint16(v >> 16)); put16(b, quint16(v)); }
inline void set16(QByteArray &b, qsizetype at, quint16 v) { b[at] = char(v >> 8); b[at + 1] = char(v); }
inline void set32(QByteArray &b, qsizetype at, quint32 v)
{
    set16(b, at, quint16(v >> 16));
    set16(b, at + 2, quint16(v));
}

inline void putStream(QByteArray &b, const Stream &s, bool video)
{
    // Stream entry: always 9 bytes after its length byte.
    put8(b, 9);
    put8(b, s.entryType);
    if (s.entryType == 1) {
        put16(b, s.pid);
        b.append(6, '\0');
    } else if (s.entryType == 2) {
        put8(b, 1); // sub-path
        put8(b, 0); // sub-clip
        put16(b, s.pid);
        b.append(4, '\0');
    } else {
        put8(b, 1); // sub-path (type 3), or anything for unknown types
        put16(b, s.pid);
        b.append(5, '\0');
    }
    // Attributes: 5 bytes after the length byte.
    put8(b, 5);
    if (video) {
        put8(b, 0x1B);
        put8(b, 0x61);
        b.append(3, '\0');
        return;
    }
    put8(b, s.coding);
    const QByteArray lang = s.language.leftJustified(3, ' ', true);
    if (s.coding == 0x90 || s.coding == 0x91) {
        b.append(lang);
        put8(b, 0);
    } else {
        put8(b, 0x31); // audio format and rate, or the text character code
        b.append(lang);
    }
}

inline QByteArray playItem(const Item &item)
{
    QByteArray body;
    body.append(item.clip.leftJustified(5, '0', true));
    body.append(item.codec.leftJustified(4, ' ', true));
    put8(body, 0);
    put8(body, item.angles >= 0 ? 0x11 : 0x01); // multi-angle flag, connection condition 1
    put8(body, 0);                              // STC reference
    put32(body, item.in);
    put32(body, item.out);
    body.append(8, '\0'); // user-operation mask
    put8(body, 0);        // random access flag
    put8(body, 0);        // still mode
    put16(body, 0);       // still time
    if (item.angles >= 0) {
        put8(body, quint8(item.angles));
        put8(body, 0);
        for (int a = 1; a < item.angles; ++a) {
            body.append(QByteArray::number(90000 + a).right(5));
            body.append("M2TS");
            put8(body, 0);
        }
    }
    QByteArray table;
    put16(table, 0); // length, patched below
    put16(table, 0);
    put8(table, quint8(item.videoStreams));
    put8(table, quint8(item.audio.size()));
    put8(table, quint8(item.subtitles.size()));
    table.append(4, '\0'); // IG, secondary audio, secondary video, PiP PG
    table.append(5, '\0');
    for (int v = 0; v < item.videoStreams; ++v)
        putStream(table, Stream{1, quint16(0x1011 + v), 0x1B, ""}, true);
    for (const Stream &s : item.audio)
        putStream(table, s, false);
    for (const Stream &s : item.subtitles)
        putStream(table, s, false);
    set16(table, 0, quint16(table.size() - 2));
    body.append(table);

    QByteArray out;
    put16(out, quint16(body.size()));
    out.append(body);
    return out;
}

inline QByteArray build(const Playlist &p)
{
    QByteArray b("MPLS0200");
    put32(b, 0); // play list address, patched
    put32(b, 0); // mark address, patched
    put32(b, 0); // extension data: none
    b.append(20, '\0');
    // Application info: length and 14 bytes (playback type 1, sequential).
    put32(b, 14);
    put8(b, 0);
    put8(b, 1);
    b.append(12, '\0');

    const qsizetype playList = b.size();
    set32(b, kPlayListAddressAt, quint32(playList));
    put32(b, 0); // length, patched
    put16(b, 0);
    put16(b, quint16(p.items.size()));
    put16(b, 0); // sub-paths
    for (const Item &item : p.items)
        b.append(playItem(item));
    set32(b, playList, quint32(b.size() - playList - 4));

    const qsizetype marks = b.size();
    set32(b, kMarkAddressAt, quint32(marks));
    put32(b, quint32(2 + 14 * p.marks.size()));
    put16(b, quint16(p.marks.size()));
    for (const Mark &m : p.marks) {
        put8(b, 0);
        put8(b, m.type);
        put16(b, m.item);
        put32(b, m.stamp);
        put16(b, 0xFFFF);
        put32(b, 0);
    }
    return b;
}

// A title of several items with audio, graphics and text subtitles, a
// multi-angle item and marks of both kinds: most of what the reader walks.
inline Playlist richPlaylist()
{
    Playlist p;
    Item a;
    a.clip = "00001";
    a.in = 900000;
    a.out = 900000 + 45000 * 600;
    a.audio = {Stream{1, 0x1100, 0x81, "eng"}, Stream{2, 0x1101, 0x86, "jpn"}, Stream{3, 0x1102, 0xA2, "deu"}};
    a.subtitles = {Stream{1, 0x1200, 0x90, "fra"}, Stream{1, 0x1800, 0x92, "spa"}};
    Item b = a;
    b.clip = "00002";
    b.angles = 3;
    b.in = 0;
    b.out = 45000 * 30;
    Item c = a;
    c.clip = "00003";
    c.videoStreams = 2;
    c.subtitles = {Stream{1, 0x1201, 0x91, "zho"}, Stream{1, 0x1801, 0x92, "kor"}};
    p.items = {a, b, c};
    p.marks = {Mark{1, 0, 900000}, Mark{2, 1, 45000}, Mark{1, 1, 45000 * 10}, Mark{1, 2, 900000 + 45000}};
    return p;
}

} // namespace mplsbuild
