#include "playlist/recentfiles.h"

#include "platform/platform.h"
#include "util/formatting.h"

#include <QFile>
#include <QSaveFile>

namespace playlist {

namespace {

// Ten paths need a few kilobytes; this only keeps a stray huge file from
// being read whole each time the menu is built.
const qint64 kMaxFileBytes = 4 * 1024 * 1024;

bool isBlank(const QByteArray &line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

} // namespace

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
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.read(kMaxFileBytes);
    if (!file.atEnd()) {
        // Cut short: the last line is incomplete.
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        bytes.truncate(lastBreak < 0 ? 0 : lastBreak);
    }
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (isBlank(line) || line.contains('\0'))
            continue;
        m_paths.append(AnsiToWide(line));
    }
    return true;
}

RecentFiles::AddResult RecentFiles::Add(const QString &path)
{
    if (m_paths.contains(path, Qt::CaseSensitive))
        return AddResult::AlreadyListed;
    if (path.isEmpty() || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))
        || path.contains(QChar(0)) || AnsiToWide(WideToAnsi(path)) != path)
        return AddResult::NotStorable;
    m_paths.prepend(path);
    if (m_paths.size() > kMaxEntries)
        m_paths.removeLast();
    return save() ? AddResult::Saved : AddResult::SaveFailed;
}

bool RecentFiles::Clear()
{
    m_paths.clear();
    QFile::remove(m_filePath);
    return !QFile::exists(m_filePath);
}

bool RecentFiles::save() const
{
    QByteArray bytes;
    for (const QString &path : m_paths) {
        bytes.append(WideToAnsi(path));
        bytes.append('\n');
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An unfinished QSaveFile is discarded: the old file stays as it was.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace playlist
