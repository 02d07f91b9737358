#pragma once
// The settings-file format the program has always used: "[Section]" headers
// and "Key=Text" lines, read either as UTF-16 LE (with its byte-order mark)
// or as 8-bit text in the locale's character set. Names are case-sensitive
// and kept as written; the first occurrence of a key wins.

#include <QList>
#include <QPair>
#include <QString>

class IniDocument
{
public:
    using Line = QPair<QString, QString>; // key, text

    struct Section {
        QString name;
        QList<Line> lines; // in file order, duplicates kept
    };

    enum class Encoding { Local8Bit, Utf8Bom, Utf16LE };

    // An unreadable or missing file gives an empty document.
    static IniDocument load(const QString &path);
    static IniDocument parse(const QByteArray &bytes);

    const QList<Section> &sections() const { return m_sections; }
    Encoding encoding() const { return m_encoding; }

    // Section names in file order, each once.
    QStringList sectionNames() const;
    // Every line of every section of that name, in file order. A line
    // without '=' is its own key and text.
    QList<Line> sectionLines(const QString &section) const;
    // The first text of key in section, or `fallback`.
    QString value(const QString &section, const QString &key,
                  const QString &fallback = QString()) const;

    // Writes key=value into the first section of that name (replacing the
    // key's first line, or appending it), adding the section when missing.
    // The file keeps its encoding and its other lines, and is replaced
    // atomically; a read-only file is left alone and false returned.
    static bool writeValue(const QString &path, const QString &section, const QString &key,
                           const QString &value);

private:
    QList<Section> m_sections;
    Encoding m_encoding = Encoding::Local8Bit;
};
