#include "media/titleanalysis.h"

#include "platform/platform.h"
#include "util/formatting.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace media {

QByteArray DigestHex(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha512).toHex().toUpper();
}

QByteArray FileDigest(const QString &path)
{
    const int fd = platform::OpenRegularFile(path);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        platform::CloseFile(fd);
        return {};
    }
    if (file.size() == 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha512);
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return QByteArray(128, '0'); // a read failed part-way: no digest
        if (got == 0)
            break;
        hash.addData(QByteArrayView(piece.constData(), got));
    }
    return hash.result().toHex().toUpper();
}

DiscAnalysis AnalyseBlurayFolder(const QString &discFolder)
{
    DiscAnalysis analysis;
    analysis.discFolder = discFolder;
    const QString bdmv = discFolder + QStringLiteral("/BDMV/");
    const QString metaFolder = bdmv + QStringLiteral("META/DL/");
    analysis.metadata = ReadDiscMetadata(metaFolder + QStringLiteral("bdmt_eng.xml"));
    if (!analysis.metadata.thumbnail.isEmpty())
        analysis.thumbnailPath = metaFolder + platform::LocalToWide(analysis.metadata.thumbnail);

    MplsReader reader;
    int counter = 1;
    QSet<QByteArray> digests;
    const QString folder = bdmv + QStringLiteral("PLAYLIST");
    const QString prefix = folder + u'/';
    const QVector<platform::DirEntry> entries = platform::ListFolder(folder);
    for (const platform::DirEntry &entry : entries) {
        // Any name counts, whatever its extension; folders and names that
        // begin with a point are not part of the listing.
        if (entry.isDirectory || entry.name.startsWith(u'.'))
            continue;
        TitleInfo title;
        title.playlist = prefix + entry.name;
        reader.Read(title.playlist, title.playItems, title.subtitles, title.audio, title.chapters);
        if (title.playItems.isEmpty())
            continue; // rejected files take no number
        // The reader already holds the whole file unless it was larger than
        // its buffer (or a read broke off): only then read it again.
        const QByteArray digest = reader.LastReadWasWholeFile() ? DigestHex(reader.LastBytes())
                                                                : FileDigest(title.playlist);
        if (digests.contains(digest)) {
            ++counter; // a duplicate still takes its number
            continue;
        }
        digests.insert(digest);
        title.number = counter++;
        for (const PlayItem &item : std::as_const(title.playItems))
            title.seconds += item.durationMs / 1000;
        title.durationText = QString::fromLatin1(FormatTimeText(title.seconds));
        analysis.titles.append(std::move(title));
    }
    // Longest first by the duration text; titles of equal text keep the
    // listing's order.
    std::stable_sort(analysis.titles.begin(), analysis.titles.end(),
                     [](const TitleInfo &a, const TitleInfo &b) { return a.durationText > b.durationText; });
    return analysis;
}

} // namespace media
