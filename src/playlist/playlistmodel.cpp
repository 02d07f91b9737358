#include "playlist/playlistmodel.h"

#include <QFileInfo>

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
    if (paths.isEmpty())
        return plan;
    plan.open = true;
    plan.currentPath = paths.first();
    for (const QString &path : paths) {
        if (model.FindRow(path) >= 0)
            plan.listedPaths.append(path);
        else
            plan.newPaths.append(path);
    }
    plan.appendToPlayList = model.FindRow(paths.last()) < 0;
    return plan;
}

} // namespace playlist
