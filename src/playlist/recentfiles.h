#pragma once
// The recent-files list: the last paths that started playing, newest first,
// kept across runs in RecentConfig.txt in the application-data folder, one
// path per line in the locale's 8-bit code page. The window rebuilds its
// submenu from Paths() after each call.
//
// Linux paths are bytes, so every stored line keeps the exact bytes it was
// read as: a path the locale cannot decode (Latin-1 bytes under a UTF-8
// locale) is shown with replacement characters but written back unchanged.
// A file that starts with a UTF-16 byte-order mark is read as UTF-16 and
// written back in the same form.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace playlist {

// How RecentConfig.txt stores its lines.
enum class RecentEncoding {
    EightBit, // the locale's code page, "\n" line ends (CR LF read as well)
    Utf16Le,  // byte-order mark FF FE
    Utf16Be,  // byte-order mark FE FF
};

// What the start of a RecentConfig.txt holds: each path as the file's bytes
// (without line end or byte-order mark) and the text they read as.
struct RecentFileContent {
    RecentEncoding encoding = RecentEncoding::EightBit;
    QList<QByteArray> lines;
    QStringList paths;
};

// Reads the paths out of the first bytes of a file. `complete` tells
// whether `head` is the whole file; when it is not, the line cut off at its
// end is dropped. Blank lines (blanks and tabs only, also "\r\n" ones) and
// lines holding a NUL character, which no path contains, are skipped; at
// most maxPaths paths are taken.
RecentFileContent ParseRecentFile(QByteArrayView head, bool complete, int maxPaths);

// The file's bytes for these lines: the byte-order mark (UTF-16), each line
// followed by a line feed in the file's encoding.
QByteArray SerializeRecentFile(RecentEncoding encoding, const QList<QByteArray> &lines);

class RecentFiles
{
public:
    // Updates keep the list at this length; a longer file written by other
    // means is used as read, and each new path then pushes out one entry.
    static constexpr int kMaxEntries = 10;
    // A file written by other means is read only this far: a huge file must
    // not stop the start or fill the menu.
    static constexpr int kMaxLoadedEntries = 100;
    static constexpr qint64 kMaxLoadedBytes = 64 * 1024;

    enum class AddResult {
        AlreadyListed, // exactly this path is listed: nothing changed, file untouched
        Saved,         // listed at the front, file replaced
        SaveFailed,    // listed at the front, but the file could not be replaced: it keeps
                       // its previous content (or stays missing)
        NotStorable,   // empty, or holds a line break, or a character the file's encoding
                       // lacks: one line could not give it back, so it is not listed
    };

    // "<application data>/Velmora BluRay Player/RecentConfig.txt"
    static QString DefaultFilePath();

    explicit RecentFiles(const QString &filePath = DefaultFilePath());

    QString FilePath() const { return m_filePath; }
    const QStringList &Paths() const { return m_paths; }
    RecentEncoding Encoding() const { return m_encoding; }

    // Replaces the list by the paths of the file's first kMaxLoadedBytes,
    // at most kMaxLoadedEntries of them (see ParseRecentFile). False when
    // the file could not be opened (missing or unreadable); the list is
    // empty then.
    bool Load();

    // Comparison is exact and case-sensitive. The file is replaced as a
    // whole (written beside it, then renamed over it), never in place.
    AddResult Add(const QString &path);

    // Empties the list and deletes the file. False when a file remains.
    bool Clear();

private:
    bool save() const;

    QString m_filePath;
    RecentEncoding m_encoding = RecentEncoding::EightBit;
    QStringList m_paths;
    QList<QByteArray> m_lines; // m_paths[i] as the file stores it
};

} // namespace playlist
