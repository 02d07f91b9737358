#pragma once
// The recent-files list: the last paths that started playing, newest first,
// kept across runs in RecentConfig.txt in the application-data folder, one
// path per line in the locale's 8-bit code page. The window rebuilds its
// submenu from Paths() after each call.

#include <QString>
#include <QStringList>

namespace playlist {

class RecentFiles
{
public:
    // Updates keep the list at this length; a longer file written by other
    // means is used as read, and each new path then pushes out one entry.
    static constexpr int kMaxEntries = 10;

    enum class AddResult {
        AlreadyListed, // exactly this path is listed: nothing changed, file untouched
        Saved,         // listed at the front, file replaced
        SaveFailed,    // listed at the front, but the file could not be replaced: it keeps
                       // its previous content (or stays missing)
        NotStorable,   // empty, or holds a line break, or a character the code page lacks:
                       // one line could not give it back, so it is not listed
    };

    // "<application data>/Velmora BluRay Player/RecentConfig.txt"
    static QString DefaultFilePath();

    explicit RecentFiles(const QString &filePath = DefaultFilePath());

    QString FilePath() const { return m_filePath; }
    const QStringList &Paths() const { return m_paths; }

    // Replaces the list by the file's lines, skipping blank lines (also
    // "\r\n" ones) and lines holding a NUL byte, which no path can contain.
    // Only the first few megabytes are read. False when the file could not
    // be opened (missing or unreadable); the list is empty then.
    bool Load();

    // Comparison is exact and case-sensitive. The file is replaced as a
    // whole (written beside it, then renamed over it), never in place.
    AddResult Add(const QString &path);

    // Empties the list and deletes the file. False when a file remains.
    bool Clear();

private:
    bool save() const;

    QString m_filePath;
    QStringList m_paths;
};

} // namespace playlist
