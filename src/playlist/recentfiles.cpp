#include "playlist/recentfiles.h"

#include "platform/platform.h"
#include "util/formatting.h"

#include <QFile>
#include <QSaveFile>

namespace playlist {

namespace {

// The file's text as a sequence of code units: bytes for the 8-bit code
// page, 16-bit units (in the file's byte order) for UTF-16. Lines are found
// and judged on units, so that a UTF-16 line feed is never taken for a byte.
struct Units {
    QByteArrayView bytes;
    int width = 1;          // bytes per unit
    bool bigEndian = false; // UTF-16 only

    qsizetype count() const { return bytes.size() / width; }
    char16_t at(qsizetype i) const
    {
        if (width == 1)
            return uchar(bytes[i]);
        const uchar first = uchar(bytes[2 * i]);
        const uchar second = uchar(bytes[2 * i + 1]);
        return bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    QByteArray slice(qsizetype from, qsizetype to) const
    {
        return bytes.sliced(from * width, (to - from) * width).toByteArray();
    }
};

QString textOf(const QByteArray &line, RecentEncoding encoding)
{
    if (encoding == RecentEncoding::EightBit)
        return AnsiToWide(line);
    const Units units{line, 2, encoding == RecentEncoding::Utf16Be};
    QString text(units.count(), Qt::Uninitialized);
    for (qsizetype i = 0; i < units.count(); ++i)
        text[i] = QChar(units.at(i));
    return text;
}

// The line that gives `path` back when read, or nothing when the encoding
// cannot hold it.
bool lineOf(const QString &path, RecentEncoding encoding, QByteArray *line)
{
    if (encoding == RecentEncoding::EightBit) {
        *line = WideToAnsi(path);
        return AnsiToWide(*line) == path;
    }
    line->clear();
    line->reserve(path.size() * 2);
    for (const QChar c : path) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        if (encoding == RecentEncoding::Utf16Be)
            line->append(high).append(low);
        else
            line->append(low).append(high);
    }
    return true;
}

// Read back, a line of blanks and tabs only is skipped.
bool isBlank(const QString &path)
{
    for (const QChar c : path) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

} // namespace

RecentFileContent ParseRecentFile(QByteArrayView head, bool complete, int maxPaths)
{
    RecentFileContent content;
    Units units{head};
    if (head.startsWith("\xFF\xFE")) {
        content.encoding = RecentEncoding::Utf16Le;
        units = Units{head.sliced(2), 2, false};
    } else if (head.startsWith("\xFE\xFF")) {
        content.encoding = RecentEncoding::Utf16Be;
        units = Units{head.sliced(2), 2, true};
    }

    qsizetype end = units.count();
    if (!complete) {
        // Cut short: whatever follows the last line feed is part of a line.
        while (end > 0 && units.at(end - 1) != u'\n')
            --end;
    }

    qsizetype lineStart = 0;
    while (lineStart < end && content.paths.size() < maxPaths) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < end && units.at(lineEnd) != u'\n')
            ++lineEnd;
        // CR LF line ends; a path never ends in a CR (Add refuses it), so
        // every CR before the line feed goes, and the line reads back the same.
        qsizetype textEnd = lineEnd;
        while (textEnd > lineStart && units.at(textEnd - 1) == u'\r')
            --textEnd;
        bool blank = true;
        bool hasNul = false;
        for (qsizetype i = lineStart; i < textEnd; ++i) {
            const char16_t u = units.at(i);
            hasNul = hasNul || u == 0;
            blank = blank && (u == u' ' || u == u'\t');
        }
        if (!blank && !hasNul) {
            const QByteArray line = units.slice(lineStart, textEnd);
            content.lines.append(line);
            content.paths.append(textOf(line, content.encoding));
        }
        lineStart = lineEnd + 1;
    }
    return content;
}

QByteArray SerializeRecentFile(RecentEncoding encoding, const QList<QByteArray> &lines)
{
    QByteArray bytes;
    QByteArray lineFeed("\n");
    if (encoding == RecentEncoding::Utf16Le) {
        bytes = QByteArray("\xFF\xFE", 2);
        lineFeed = QByteArray("\n\0", 2);
    } else if (encoding == RecentEncoding::Utf16Be) {
        bytes = QByteArray("\xFE\xFF", 2);
        lineFeed = QByteArray("\0\n", 2);
    }
    // An 8-bit first line that starts like a UTF-16 byte-order mark would
    // make the whole file read back as UTF-16: a blank line first keeps it
    // 8-bit (blank lines are skipped when read).
    if (encoding == RecentEncoding::EightBit && !lines.isEmpty()
        && (lines.first().startsWith("\xFF\xFE") || lines.first().startsWith("\xFE\xFF")))
        bytes.append(lineFeed);
    for (const QByteArray &line : lines)
        bytes.append(line).append(lineFeed);
    return bytes;
}

QString RecentFiles::DefaultFilePath()
{
    return platform::ApplicationDataFolder() + QLatin1String("RecentConfig.txt");
}

RecentFiles::RecentFiles(const QString &filePath)
    : m_filePath(filePath)
{
}

bool RecentFiles::Load()
{
    m_paths.clear();
    m_lines.clear();
    m_encoding = RecentEncoding::EightBit;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(kMaxLoadedBytes);
    const RecentFileContent content = ParseRecentFile(head, file.atEnd(), kMaxLoadedEntries);
    m_encoding = content.encoding;
    m_lines = content.lines;
    m_paths = content.paths;
    return true;
}

RecentFiles::AddResult RecentFiles::Add(const QString &path)
{
    if (m_paths.contains(path, Qt::CaseSensitive))
        return AddResult::AlreadyListed;
    QByteArray line;
    if (path.isEmpty() || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))
        || path.contains(QChar(0)) || isBlank(path) || !lineOf(path, m_encoding, &line))
        return AddResult::NotStorable;
    m_paths.prepend(path);
    m_lines.prepend(line);
    if (m_paths.size() > kMaxEntries) {
        m_paths.removeLast();
        m_lines.removeLast();
    }
    return save() ? AddResult::Saved : AddResult::SaveFailed;
}

bool RecentFiles::Clear()
{
    m_paths.clear();
    m_lines.clear();
    QFile::remove(m_filePath);
    return !QFile::exists(m_filePath);
}

bool RecentFiles::save() const
{
    const QByteArray bytes = SerializeRecentFile(m_encoding, m_lines);
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An unfinished QSaveFile is discarded: the old file stays as it was.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace playlist
