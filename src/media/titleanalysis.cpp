#include "media/titleanalysis.h"

#include "media/regularfile.h"
#include "platform/platform.h"
#include "util/formatting.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace media {

namespace {

QByteArray UpperHex(QByteArrayView raw)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray hex(raw.size() * 2, Qt::Uninitialized);
    char *out = hex.data();
    for (const char c : raw) {
        *out++ = digits[uchar(c) >> 4];
        *out++ = digits[uchar(c) & 0xF];
    }
    return hex;
}

QByteArray RawDigest(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha512);
}

// FileDigest before the hex text: empty, 64 zero bytes after a failed read,
// or the 64 digest bytes. Hex is one to one, so the analysis compares these.
QByteArray RawFileDigest(const QString &path)
{
    QFile file;
    if (!OpenRegularFile(path, file))
        return {};
    if (file.size() == 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha512);
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return QByteArray(64, '\0'); // a read failed part-way: no digest
        if (got == 0)
            break;
        hash.addData(QByteArrayView(piece.constData(), got));
    }
    return hash.result();
}

// The digests of the playlist files kept so far. A file byte for byte equal
// to a kept one has that file's digest by necessity, so it is known as a
// duplicate without digesting it: kept files' bytes are remembered (within
// a budget) under a cheap hash. Any other file is digested and judged by
// its digest alone, so the outcome is the digests' in every case.
class KeptFiles
{
public:
    explicit KeptFiles(qsizetype expected) { m_digests.reserve(expected); }

    // The title kept before with this digest, or -1: then the file is kept
    // as title `index`.
    int duplicateDigest(const QByteArray &digest, int index)
    {
        const auto found = m_digests.constFind(digest);
        if (found != m_digests.cend())
            return *found;
        m_digests.insert(digest, index);
        return -1;
    }

    // The same for the whole content of a file.
    int duplicateContent(QByteArrayView bytes, int index)
    {
        const size_t key = qHash(bytes);
        for (auto it = m_bytes.constFind(key); it != m_bytes.cend() && it.key() == key; ++it)
            if (it->first == bytes)
                return it->second;
        const int kept = duplicateDigest(RawDigest(bytes), index);
        if (kept >= 0)
            return kept;
        if (bytes.size() <= m_byteBudget) {
            m_bytes.insert(key, {bytes.toByteArray(), index});
            m_byteBudget -= bytes.size();
        }
        return -1;
    }

private:
    QHash<QByteArray, int> m_digests;
    QMultiHash<size_t, QPair<QByteArray, int>> m_bytes;
    qsizetype m_byteBudget = 16 * 1024 * 1024;
};

} // namespace

QByteArray DigestHex(QByteArrayView bytes)
{
    return UpperHex(RawDigest(bytes));
}

QByteArray FileDigest(const QString &path)
{
    return UpperHex(RawFileDigest(path));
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
    const QString folder = bdmv + QStringLiteral("PLAYLIST");
    const QString prefix = folder + u'/';
    const QVector<platform::DirEntry> entries = platform::ListFolder(folder);
    const platform::FolderHandle playlists(folder);
    KeptFiles kept(entries.size());
    for (const platform::DirEntry &entry : entries) {
        // Any name counts, whatever its extension; folders and names that
        // begin with a point are not part of the listing. Anything but a
        // regular file (FIFO, device, dangling link) is never opened: the
        // reader would refuse it, and it takes no number.
        if (entry.isDirectory || !entry.isRegularFile || entry.name.startsWith(u'.'))
            continue;
        TitleInfo title;
        if (playlists.isOpen()) {
            reader.ReadListedFile(playlists, entry.name, title.playItems, title.subtitles, title.audio, title.chapters);
        } else {
            title.playlist = prefix + entry.name;
            reader.Read(title.playlist, title.playItems, title.subtitles, title.audio, title.chapters);
        }
        if (title.playItems.isEmpty())
            continue; // rejected files take no number
        // The reader already holds the whole file unless it was larger than
        // its buffer (or a read broke off): only then read it again.
        const bool whole = reader.LastReadWasWholeFile();
        if (!whole && title.playlist.isEmpty())
            title.playlist = prefix + entry.name;
        const int index = int(analysis.titles.size());
        const int original = whole ? kept.duplicateContent(reader.LastBytes(), index)
                                   : kept.duplicateDigest(RawFileDigest(title.playlist), index);
        if (original >= 0) {
            ++counter; // a duplicate still takes its number
            analysis.titles[original].copies.append(prefix + entry.name);
            continue;
        }
        if (title.playlist.isEmpty())
            title.playlist = prefix + entry.name;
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
