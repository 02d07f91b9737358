/*
 * Turns a previous/next request or a row double click into a NavAction the window carries out.
 * StepAction refuses while no engine has started, sends a Blu-ray title source to ChapterStep and
 * every other source to PlayListStep. ChapterStep compares in whole seconds, with each millisecond
 * mark cut down by integer division. PlayListStep finds the first row holding the current path and
 * opens its neighbour through openEntry, which always asks for a stop first. PositionSeconds turns
 * the engine's position text into the seconds these steps take.
 */
#include "playlist/navigation.h"

#include <cmath>
#include <limits>

namespace playlist {

NavAction ChapterStep(const QList<qint32> &marksMs, qint64 positionSeconds, StepDirection direction)
{
    NavAction action;
    if (direction == StepDirection::Previous) {
        // Example: marks 0, 300000 and 600000 ms at position 450 s count two marks, so the seek
        // goes to index 0, the start of the chapter before the one begun at 300 s.
        qsizetype before = 0;
        while (before < marksMs.size() && marksMs.at(before) / 1000 < positionSeconds)
            ++before;
        // One mark before the position means we are in the first chapter.
        if (before < 2)
            return action;
        // Every counted mark lies before the position, so this never seeks
        // to where playback already is.
        action.kind = NavAction::Kind::Seek;
        action.seekSeconds = marksMs.at(before - 2) / 1000;
        return action;
    }
    for (const qint32 mark : marksMs) {
        // Strictly greater: at 300 s with a mark at 300000 ms, that mark is passed over and the
        // following one is taken.
        if (mark / 1000 > positionSeconds) {
            action.kind = NavAction::Kind::Seek;
            action.seekSeconds = mark / 1000;
            return action;
        }
    }
    return action;
}

namespace {

NavAction openEntry(const PLAY_LIST_INFO &item, bool asFolder)
{
    NavAction action;
    action.kind = asFolder ? NavAction::Kind::OpenDiscFolder : NavAction::Kind::OpenMediaFile;
    action.stopFirst = true;
    action.path = item.strPath;
    return action;
}

} // namespace

NavAction PlayListStep(const PlayListModel &model, const QString &currentPath,
                       StepDirection direction)
{
    if (model.Count() < 2)
        return NavAction();
    const int row = model.FindRow(currentPath);
    if (row < 0)
        return NavAction();
    const int target = direction == StepDirection::Previous ? row - 1 : row + 1;
    if (target < 0 || target >= model.Count())
        return NavAction();
    const PLAY_LIST_INFO &item = model.At(target);
    NavAction action = openEntry(item, item.nType >= 1);
    action.row = target;
    return action;
}

NavAction StepAction(StepDirection direction, const StepContext &context, const PlayListModel &model)
{
    if (!context.engineStarted)
        return NavAction();
    if (context.sourceKind == kBlurayTitle)
        return ChapterStep(context.chapterMarksMs, context.positionSeconds, direction);
    return PlayListStep(model, context.currentPath, direction);
}

NavAction OpenItemAction(const PLAY_LIST_INFO &item)
{
    return openEntry(item, item.nType == kBlurayTitle || item.nType == kDvdFolder);
}

qint64 PositionSeconds(const QString &positionText)
{
    bool ok = false;
    const double value = positionText.trimmed().toDouble(&ok);
    if (!ok || std::isnan(value))
        return 0;
    // Clamp before converting: a double beyond the 64-bit range has no
    // integer value to truncate to.
    const double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

} // namespace playlist
