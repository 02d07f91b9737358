#include "media/mplsreader.h"

#include "media/bytereader.h"
#include <utility>

namespace media {

namespace {

// Sizes of the fixed parts that are read (or skipped over) whole.
constexpr qint64 kPlayListHeader = 10;   // length, reserved, item and sub-path counts
constexpr qint64 kPlayItemFixed = 34;    // length up to the stream table or angle count
constexpr qint64 kAngleHeader = 2;       // angle count and flags
constexpr qint64 kStreamTableHeader = 16;
constexpr qint64 kMinStream = 2;         // entry length and attributes length bytes
constexpr qint64 kMarkHeader = 6;
constexpr qint64 kMark = 14;

QByteArrayView AudioSuffix(quint8 coding)
{
    switch (coding) {
    case 0x80: return " LPCM";
    case 0x81: return " AC3";
    case 0x82: return " DTS";
    case 0x83: return " TRUEHD";
    case 0x84: return " EAC3";
    case 0x85: return " DTS HD";
    case 0x86: return " DTS HD XLL";
    case 0xA1: return " EAC3";
    default: return {};
    }
}

// Appends `from` to `to`, handing the list over whole when `to` is empty
// (the usual case: the analysis gives fresh lists for every file).
template<typename T>
void Append(QList<T> &to, QList<T> &from)
{
    if (to.isEmpty())
        to = std::move(from);
    else
        to += from;
}

bool IsAudio(quint8 coding)
{
    return (coding >= 0x80 && coding <= 0x86) || coding == 0xA1 || coding == 0xA2;
}

class Parser
{
public:
    explicit Parser(QByteArrayView bytes) : r(bytes) {}

    int parse(MplsContent &c)
    {
        quint32 playListAddress = 0, markAddress = 0;
        if (!r.u32(8, playListAddress) || !r.u32(12, markAddress))
            return MplsTruncated;
        if (const int code = readPlayItems(playListAddress, c))
            return code;
        return readMarks(markAddress, c);
    }

private:
    int readPlayItems(qint64 playList, MplsContent &c)
    {
        qint16 count = 0;
        if (!r.has(playList, kPlayListHeader) || !r.s16(playList + 6, count))
            return MplsTruncated;
        if (count <= 0)
            return MplsOk;
        qint64 item = playList + kPlayListHeader;
        // Every item holds at least its fixed part: a count the bytes left
        // cannot hold fails before anything is built.
        if (!r.has(item, qint64(count) * kPlayItemFixed))
            return MplsTruncated;
        c.playItems.reserve(count);
        quint32 runningOffset = 0;
        for (int i = 0; i < count; ++i) {
            qint16 length = 0;
            QByteArrayView name, codec;
            quint8 flags = 0;
            quint32 in = 0, out = 0;
            if (!r.has(item, kPlayItemFixed) || !r.s16(item, length) || !r.bytes(item + 2, 5, name)
                || !r.bytes(item + 7, 4, codec) || !r.u8(item + 12, flags) || !r.u32(item + 14, in)
                || !r.u32(item + 18, out))
                return MplsTruncated;
            // The item as its length declares it must lie within the bytes.
            if (length >= 0 && !r.has(item, 2 + qint64(length)))
                return MplsTruncated;

            PlayItem p;
            p.inTimeMs = in / 45;
            p.offsetMs = runningOffset;
            p.durationMs = out / 45 - in / 45; // unsigned: an OUT before IN wraps, as it always did
            p.clipName.reserve(10);
            p.clipName.append(name.data(), name.size()).append('.').append(codec.data(), codec.size());
            runningOffset += p.durationMs;
            c.playItems.append(std::move(p));

            qint64 table = item + kPlayItemFixed;
            if (flags & 0x10) {
                qint8 angles = 0;
                if (!r.has(item + kPlayItemFixed, kAngleHeader) || !r.s8(item + kPlayItemFixed, angles))
                    return MplsTruncated;
                // The first angle is the item itself; each further one takes 10 bytes.
                if (angles != 0 && !ByteReader::Add(item, 26 + 10 * qint64(angles), table))
                    return MplsTruncated;
                if (angles == 0)
                    table = item + kPlayItemFixed + kAngleHeader;
            }
            // Only the last item's streams are kept; the tables of the
            // others are walked and checked all the same, without building
            // names that would be thrown away.
            if (const int code = readStreamTable(table, i == count - 1, c))
                return code;

            // Where the next item would be; only a next item is checked
            // against the bytes, so a last item's odd length costs nothing.
            item += 2 + qint64(length);
        }
        return MplsOk;
    }

    int readStreamTable(qint64 table, bool keep, MplsContent &c)
    {
        qint8 video = 0, audio = 0, subtitles = 0;
        if (!r.has(table, kStreamTableHeader) || !r.s8(table + 4, video) || !r.s8(table + 5, audio)
            || !r.s8(table + 6, subtitles))
            return MplsTruncated;
        if (video > 3)
            return MplsTooManyVideo;
        const int videoCount = qMax<int>(video, 0);
        const int audioCount = qMax<int>(audio, 0);
        const int subtitleCount = qMax<int>(subtitles, 0);
        qint64 stream = table + kStreamTableHeader;
        if (!r.has(stream, qint64(videoCount + audioCount + subtitleCount) * kMinStream))
            return MplsTruncated;
        for (int i = 0; i < videoCount; ++i)
            if (!readStream(stream, false, false, c))
                return MplsTruncated;
        for (int i = 0; i < audioCount + subtitleCount; ++i)
            if (!readStream(stream, true, keep, c))
                return MplsTruncated;
        return MplsOk;
    }

    // One stream entry and its attributes at `stream`; moves `stream` to the
    // next one. False when either, or a field that a kept stream would be
    // read from, runs past the bytes. `named`: a stream of a kind that is
    // kept (audio, subtitles) rather than only skipped (video); `keep`: its
    // record is built and appended.
    bool readStream(qint64 &stream, bool named, bool keep, MplsContent &c)
    {
        quint8 entryLength = 0, attributesLength = 0;
        if (!r.u8(stream, entryLength))
            return false;
        const qint64 attr = stream + 1 + entryLength; // the attributes length byte
        if (!r.u8(attr, attributesLength))
            return false;
        const qint64 next = attr + 1 + attributesLength;
        if (!r.has(stream, next - stream))
            return false;
        if (named) {
            quint8 type = 0, coding = 0;
            if (!r.u8(stream + 1, type) || !r.u8(attr + 1, coding))
                return false;
            QList<StreamInfo> *list = nullptr;
            qint64 languageAt = 0;
            if (IsAudio(coding)) {
                list = &c.audio;
                languageAt = attr + 3;
            } else if (coding == 0x90 || coding == 0x91) {
                list = &c.graphicsSubtitles;
                languageAt = attr + 2;
            } else if (coding == 0x92) {
                list = &c.textSubtitles;
                languageAt = attr + 3;
            }
            if (list) {
                quint16 pid = 0;
                const qint64 pidAt = type == 1 ? stream + 2 : type == 2 ? stream + 4 : type == 3 ? stream + 3 : -1;
                if (pidAt >= 0 && !r.u16(pidAt, pid))
                    return false;
                QByteArrayView language;
                if (!r.bytes(languageAt, 3, language))
                    return false;
                if (keep) {
                    StreamInfo info;
                    info.pid = pid;
                    info.name = LanguageName(language);
                    if (list == &c.audio)
                        info.name += AudioSuffix(coding);
                    list->append(std::move(info));
                }
            }
        }
        stream = next;
        return true;
    }

    int readMarks(qint64 marks, MplsContent &c)
    {
        qint16 count = 0;
        if (!r.has(marks, kMarkHeader) || !r.s16(marks + 4, count))
            return MplsTruncated;
        if (count <= 0)
            return MplsOk;
        const qint64 first = marks + kMarkHeader;
        if (!r.has(first, qint64(count) * kMark))
            return MplsTruncated;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 mark = first + i * kMark;
            quint8 type = 0;
            quint16 ref = 0;
            quint32 stamp = 0;
            r.u8(mark + 1, type);
            r.u16(mark + 2, ref);
            r.u32(mark + 4, stamp);
            if (type != 1 || ref >= c.playItems.size())
                continue;
            const PlayItem &item = c.playItems.at(ref);
            // Unsigned 32-bit throughout: a stamp before the item's IN wraps.
            c.chapters.append(qint32(item.offsetMs + stamp / 45 - item.inTimeMs));
        }
        return MplsOk;
    }

    ByteReader r;
};

} // namespace

QByteArray LanguageName(QByteArrayView code)
{
    static const struct {
        const char *code;
        const char *name;
    } names[] = {
        {"eng", "English"}, {"msa", "Malay"},    {"zho", "Chinese"}, {"spa", "Spanish"},
        {"fra", "French"},  {"hin", "Hindi"},    {"jpn", "Japanese"}, {"kor", "Korean"},
        {"tha", "Thai"},    {"por", "Portugal"},
    };
    for (const auto &n : names)
        if (code == QByteArrayView(n.code))
            return QByteArray(n.name);
    QByteArray upper = code.toByteArray();
    for (char &ch : upper)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return upper;
}

int ParseMpls(QByteArrayView bytes, MplsContent &out)
{
    out = MplsContent();
    if (bytes.size() < 20 || bytes.size() > kMplsMaxBytes)
        return MplsBadSize;
    if (!bytes.startsWith("MPLS"))
        return MplsNotMpls;
    MplsContent content;
    const int code = Parser(bytes).parse(content);
    if (code == MplsOk)
        out = std::move(content);
    return code;
}

int MplsReader::Read(const QString &path, QList<PlayItem> &playItems, QList<StreamInfo> &subtitles,
                     QList<StreamInfo> &audio, QList<qint32> &chapters)
{
    const platform::RegularFileRead read = platform::ReadRegularFile(path, buffer(), kMplsMaxBytes, 64 * 1024);
    return parse(read, playItems, subtitles, audio, chapters);
}

int MplsReader::ReadListedFile(const platform::FolderHandle &folder, const QString &name,
                               QList<PlayItem> &playItems, QList<StreamInfo> &subtitles, QList<StreamInfo> &audio,
                               QList<qint32> &chapters)
{
    const platform::RegularFileRead read =
        platform::ReadRegularFileIn(folder, name, buffer(), kMplsMaxBytes, 64 * 1024, true);
    return parse(read, playItems, subtitles, audio, chapters);
}

char *MplsReader::buffer()
{
    if (m_buffer.isEmpty())
        m_buffer = QByteArray(kMplsMaxBytes, Qt::Uninitialized);
    return m_buffer.data();
}

int MplsReader::parse(const platform::RegularFileRead &read, QList<PlayItem> &playItems,
                      QList<StreamInfo> &subtitles, QList<StreamInfo> &audio, QList<qint32> &chapters)
{
    m_used = read.error ? 0 : read.bytes;
    m_wholeFile = !read.error && read.wholeFile;
    if (read.error)
        return read.error;

    MplsContent content;
    if (const int code = ParseMpls(LastBytes(), content))
        return code;
    Append(chapters, content.chapters);
    // A title whose second and third clips are the same is a menu loop or a
    // filler, not a film: only its marks are kept.
    if (content.playItems.size() >= 3 && content.playItems.at(1).clipName == content.playItems.at(2).clipName)
        return MplsOk;
    Append(playItems, content.playItems);
    Append(audio, content.audio);
    Append(subtitles, content.graphicsSubtitles.isEmpty() ? content.textSubtitles : content.graphicsSubtitles);
    return MplsOk;
}

QByteArrayView MplsReader::LastBytes() const
{
    return QByteArrayView(m_buffer.constData(), m_used);
}

} // namespace media
