/*
 * Reads and edits INI files in whichever of three encodings they use: UTF-16LE with a byte-order
 * mark, UTF-8 with one, or the locale's 8-bit set. parse decodes the bytes, trims each line and
 * groups content lines under the header above them, keeping repeated sections as separate entries
 * that the lookups search in file order. writeValue works on the raw lines instead, changing or
 * inserting one line so the rest of the file, its line ends and its encoding stay as they were,
 * and replaces the file through an atomic save.
 */
#include "util/inifile.h"

#include "util/formatting.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString decode(const QByteArray &bytes, IniDocument::Encoding *encoding)
{
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        *encoding = IniDocument::Encoding::Utf16LE;
        // A trailing odd byte is dropped: 7 bytes give the mark and 2 UTF-16 units.
        const qsizetype units = (bytes.size() - 2) / 2;
        QString text(units, Qt::Uninitialized);
        const uchar *p = reinterpret_cast<const uchar *>(bytes.constData()) + 2;
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
        return text;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *encoding = IniDocument::Encoding::Utf8Bom;
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    }
    *encoding = IniDocument::Encoding::Local8Bit;
    return AnsiToWide(bytes);
}

// Writes in the encoding decode reported, so a file keeps its byte-order mark and character set
// after an edit.
QByteArray encode(const QString &text, IniDocument::Encoding encoding)
{
    switch (encoding) {
    case IniDocument::Encoding::Utf16LE: {
        QByteArray bytes("\xFF\xFE", 2);
        bytes.reserve(2 + text.size() * 2);
        for (QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        return bytes;
    }
    case IniDocument::Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case IniDocument::Encoding::Local8Bit:
        break;
    }
    return WideToAnsi(text);
}

// Section header "[name]": the name between the brackets, trimmed.
bool sectionHeader(const QString &line, QString *name)
{
    if (!line.startsWith(QLatin1Char('[')))
        return false;
    const int close = line.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
    return true;
}

bool isContent(const QString &line)
{
    return !line.isEmpty() && !line.startsWith(QLatin1Char(';'));
}

IniDocument::Line splitLine(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    // A line without '=' counts as both key and value: "Flag" gives ("Flag", "Flag").
    if (eq < 0)
        return {line, line};
    return {line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

} // namespace

IniDocument IniDocument::load(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty document, whose lookups return their fallback or
    // nothing.
    if (!file.open(QIODevice::ReadOnly))
        return IniDocument();
    return parse(file.readAll());
}

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    const QString text = decode(bytes, &doc.m_encoding);
    Section *current = nullptr;
    // Trimming also drops the '\r' of Windows line ends; lines before the first header have no
    // section and are skipped.
    for (QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed().toString();
        QString name;
        if (sectionHeader(line, &name)) {
            doc.m_sections.append(Section{name, {}});
            current = &doc.m_sections.last();
        } else if (current && isContent(line)) {
            current->lines.append(splitLine(line));
        }
    }
    return doc;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Section &s : m_sections)
        if (!names.contains(s.name))
            names.append(s.name);
    return names;
}

QList<IniDocument::Line> IniDocument::sectionLines(const QString &section) const
{
    QList<Line> lines;
    for (const Section &s : m_sections)
        if (s.name == section)
            lines += s.lines;
    return lines;
}

QString IniDocument::value(const QString &section, const QString &key,
                           const QString &fallback) const
{
    // The first line with this key wins, even when a later repeat of the section also has it.
    for (const Section &s : m_sections) {
        if (s.name != section)
            continue;
        for (const Line &l : s.lines)
            if (l.first == key)
                return l.second;
    }
    return fallback;
}

bool IniDocument::writeValue(const QString &path, const QString &section, const QString &key,
                             const QString &value)
{
    // A file marked read-only stays untouched even for a user (root) whom
    // the system would let write it: the mark is the owner's wish.
    const QFileInfo info(path);
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && (!info.isWritable() || !(info.permissions() & writeBits)))
        return false;

    QByteArray bytes;
    {
        QFile in(path);
        // A missing file reads as empty text and is created holding the section and line; an
        // existing file that cannot be opened is left alone.
        if (in.open(QIODevice::ReadOnly))
            bytes = in.readAll();
        else if (info.exists())
            return false;
    }
    Encoding encoding = Encoding::Local8Bit;
    QString text = decode(bytes, &encoding);
    // Any "\r\n" makes the whole file use it, otherwise "\n", which is also what a new file gets.
    const QString eol = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n")
                                                             : QStringLiteral("\n");
    QStringList lines = text.split(eol);
    // Drops the empty piece after the final line end, which the join below adds back.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const QString newLine = key + QLatin1Char('=') + value;
    int sectionStart = -1;
    int insertAt = -1;
    bool done = false;
    for (int i = 0; i < lines.size() && !done; ++i) {
        const QString trimmed = lines[i].trimmed();
        QString name;
        if (sectionHeader(trimmed, &name)) {
            if (sectionStart >= 0)
                break; // end of the first matching section
            if (name == section)
                sectionStart = insertAt = i + 1;
            continue;
        }
        if (sectionStart < 0 || !isContent(trimmed))
            continue;
        // insertAt follows the section's last content line, so a new key goes after it rather than
        // after trailing blanks or comments.
        insertAt = i + 1;
        if (splitLine(trimmed).first == key) {
            lines[i] = newLine;
            done = true;
        }
    }
    if (!done) {
        if (sectionStart < 0) {
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(newLine);
        } else {
            lines.insert(insertAt, newLine);
        }
    }

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(encode(lines.join(eol) + eol, encoding));
    return out.commit();
}
