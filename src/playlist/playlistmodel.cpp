#include "playlist/playlistmodel.h"

#include <QFileInfo>
#include <QSet>

namespace playlist {

int PlayListModel::Append(const QList<PLAY_LIST_INFO> &items)
{
    m_items.append(items);
    return int(items.size());
}

void PlayListModel::Clear()
{
    m_items.clear();
}

bool PlayListModel::SetDuration(int row, const QString &path, const QString &durationText)
{
    if (row < 0 || row >= m_items.size() || m_items.at(row).strPath != path)
        return false;
    m_items[row].strDuration = durationText;
    return true;
}

int PlayListModel::FindRow(const QString &path) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).strPath == path)
            return row;
    }
    return -1;
}

QList<int> PlayListModel::RowsToMark(const QString &currentPath) const
{
    QList<int> rows;
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).strPath == currentPath)
            rows.append(row);
    }
    return rows;
}

QString PlayListRowText(const QString &path)
{
    // The old rule "longer than four characters -> file name" was there for
    // drive roots such as D:/; here the test is whether a last component
    // exists at all, which also covers a folder given with a trailing slash.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    QString name = QFileInfo(trimmed).fileName();
    if (name.isEmpty())
        name = trimmed;
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return QStringLiteral("    ") + name;
}

OpenFilesPlan PlanOpenMediaFiles(const PlayListModel &model, const QStringList &paths)
{
    OpenFilesPlan plan;
    for (const QString &path : paths) {
        // A path that does not exist (yet) is listed as the design always
        // did; one that exists must be a regular file: a FIFO or a device
        // would keep the probe and the engine waiting in open() forever.
        const QFileInfo info(path);
        if (info.exists() && !info.isFile())
            plan.skippedPaths.append(path);
        else
            plan.paths.append(path);
    }
    if (plan.paths.isEmpty())
        return plan;
    plan.open = true;
    plan.currentPath = plan.paths.first();
    // One pass over the list, whatever its length and the number of paths.
    QSet<QString> listed;
    listed.reserve(model.Count());
    for (const PLAY_LIST_INFO &item : model.Items())
        listed.insert(item.strPath);
    for (const QString &path : plan.paths) {
        if (listed.contains(path))
            plan.listedPaths.append(path);
        else
            plan.newPaths.append(path);
    }
    plan.appendToPlayList = !listed.contains(plan.paths.last());
    return plan;
}

} // namespace playlist
