// Writes a handful of small valid playlist files into the folder given, as
// seeds for the playlist fuzzer: mplsseeds FOLDER

#include "mplsbuilder.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace mplsbuild;

// Writes the seeds as seed0.mpls to seed4.mpls in the order they are listed below. It exits with 2
// on wrong usage, with 1 on any folder, open or short-write failure, and with 0 only when every
// seed was written.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mplsseeds FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;

    // The seeds are a rich playlist, one plain item with a single mark, two items where the first
    // has two angles and extra audio and subtitle streams, a clip repeated twice, and a playlist
    // with no items.
    QList<Playlist> seeds;
    seeds << richPlaylist();
    Item plain;
    plain.in = 45000;
    plain.out = 450000;
    seeds << Playlist{{plain}, {Mark{1, 0, 90000}}};
    Item angles = plain;
    angles.angles = 2;
    angles.audio = {Stream{2, 0x1100, 0x84, "por"}};
    angles.subtitles = {Stream{3, 0x1800, 0x92, "tha"}};
    seeds << Playlist{{angles, plain}, {Mark{1, 1, 45000}, Mark{2, 0, 0}}};
    Item loop = plain;
    loop.clip = "00002";
    seeds << Playlist{{plain, loop, loop}, {}};
    seeds << Playlist{{}, {}};

    int written = 0;
    for (const Playlist &p : seeds) {
        QFile f(QDir(folder).filePath(QStringLiteral("seed%1.mpls").arg(written)));
        const QByteArray bytes = build(p);
        // Truncate lets a rerun overwrite older seeds, and a write shorter than the built bytes
        // counts as a failure.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return 1;
        ++written;
    }
    return 0;
}
