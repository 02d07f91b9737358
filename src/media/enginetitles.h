#pragma once
// Which number the engine gives a Blu-ray playlist. MPlayer's "br://N" plays
// the N-th title of libbluray's own title list (duplicates and repetitive
// playlists dropped, in the file system's order), so the number of a title
// must come from that list. libbluray crashes or blocks on hostile trees, so
// it is asked in a child program ("velmora-bdtitles") with a time limit.

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace media {

// The playlist numbers (00042.mpls -> 42) in libbluray's title order, parsed
// from the child's output: one decimal number a line. No value for output
// that is not that form.
std::optional<QList<int>> ParseEngineTitleOrder(QByteArrayView output);

// Runs "<program> <discFolder>" and parses its output. No value when the
// child cannot start, crashes, exits non-zero, outlives timeoutMs or lists
// nothing.
std::optional<QList<int>> QueryEngineTitleOrder(const QString &program, const QString &discFolder,
                                                int timeoutMs = 10000);
// "<folder of this executable>/velmora-bdtitles".
QString EngineTitlesProgram();

// The 1-based place of the playlist file (by its number, from the file
// name "NNNNN.mpls", case-insensitive) in the order; no value when it is
// not listed or the name is not of that form.
std::optional<int> EngineTitleNumber(const QList<int> &order, const QString &playlistPath);
// The same for a title whose byte-identical copies were dropped: the engine
// plays the same title under whichever of them its list kept.
std::optional<int> EngineTitleNumber(const QList<int> &order, const QString &playlistPath,
                                     const QStringList &copies);

} // namespace media
