/*
 * Holds the main window's six drop-down menus as fixed entry tables and maps each MenuId to its
 * table and button text key, falling back to Help. It decides which commands stay enabled while
 * playing. It also computes small values for the window's actions: forward and backward seek
 * targets, the capped double-size window, chapter seconds, the language list with the current one
 * checked, and the local help page URLs.
 */
#include "ui/menutable.h"

#include "ui/textcatalogue.h"

#include <QCoreApplication>
#include <QUrl>

#include <climits>

namespace menus {

namespace {

using S = SubMenu;

// The command strings in these tables are what EnabledWhilePlaying matches; for File and Help its
// answer is the matching entry's enabledAtBuild flag.
const QList<MenuEntry> kFile = {
    {"MainWnd/OpenFile", "Open File", nullptr, true, true, S::None},
    {"MainWnd/OpenDisc", "Open Disc", nullptr, true, true, S::None},
    {"MainWnd/RecentFiles", "Recent Files", nullptr, true, false, S::RecentFiles},
    {"MainWnd/Eject", "Eject", nullptr, true, false, S::None},
    {"MainWnd/Close", "Close", nullptr, true, false, S::None},
};

const QList<MenuEntry> kControls = {
    {"MainWnd/Play", "Play", "Space", true, false, S::None},
    {"MainWnd/Stop", "Stop", nullptr, true, false, S::None},
    {"MainWnd/Previous", "Pre", nullptr, false, false, S::None},
    {"MainWnd/Next", "Next", nullptr, false, false, S::None},
    {"MainWnd/Forward", "Forward", "Right", false, false, S::None},
    {"MainWnd/Backward", "Backward", "Left", false, false, S::None},
    {"MainWnd/VolumeUp", "VolumeUp", "Up", true, false, S::None},
    {"MainWnd/VolumeDown", "VolumeDown", "Down", true, false, S::None},
    {"MainWnd/NavigationPanel", "Navigation", "P", false, false, S::None},
    {"MainWnd/Title", "Title", nullptr, false, false, S::Title},
    {"MainWnd/Chapter", "Chapter", nullptr, false, false, S::Chapter},
    {"MainWnd/FullScreen", "FullScreen", "F", false, false, S::None},
};

const QList<MenuEntry> kVideo = {
    {"MainWnd/HalfSize", "HalfSize", nullptr, false, false, S::None},
    {"MainWnd/NormalSize", "NormalSize", nullptr, false, false, S::None},
    {"MainWnd/DoubleSize", "DoubleSize", nullptr, false, false, S::None},
    {"MainWnd/Fit2Screen", "Fit2Screen", nullptr, false, false, S::None},
    {"MainWnd/VideoTrack", "VideoTrack", nullptr, false, false, S::VideoTrack},
    {"MainWnd/SubtitleTrack", "SubtitleTrack", nullptr, false, false, S::SubtitleTrack},
};

const QList<MenuEntry> kAudio = {
    {"MainWnd/AudioTrack", "AudioTrack", nullptr, false, false, S::AudioTrack},
    {"MainWnd/AudioChannel", "AudioChannel", nullptr, false, false, S::Channel},
};

const QList<MenuEntry> kTools = {
    {"MainWnd/PlayList", "PlayList", nullptr, true, true, S::None},
    {"MainWnd/Preferences", "Preferences", nullptr, true, true, S::None},
    {"MainWnd/Snapshot", "Snapshot", "S", false, false, S::None},
};

const QList<MenuEntry> kHelp = {
    {"MainWnd/Help", "Help", nullptr, true, false, S::None},
    {"MainWnd/Support", "Support", nullptr, true, false, S::None},
    {"MainWnd/Language", "Language", nullptr, true, false, S::Language},
};

} // namespace

const QList<MenuEntry> &Entries(MenuId menu)
{
    switch (menu) {
    case MenuId::File: return kFile;
    case MenuId::Controls: return kControls;
    case MenuId::Video: return kVideo;
    case MenuId::Audio: return kAudio;
    case MenuId::Tools: return kTools;
    // Help breaks out rather than returning, so a value outside the listed enumerators also
    // reaches the final return and gets the Help table.
    case MenuId::Help: break;
    }
    return kHelp;
}

const char *ButtonTextKey(MenuId menu)
{
    switch (menu) {
    case MenuId::File: return "MainWnd/File";
    case MenuId::Controls: return "MainWnd/Controls";
    case MenuId::Video: return "MainWnd/Video";
    case MenuId::Audio: return "MainWnd/Audio";
    case MenuId::Tools: return "MainWnd/Tools";
    case MenuId::Help: break;
    }
    return "MainWnd/Help";
}

bool EnabledWhilePlaying(MenuId menu, const QString &command, int sourceKind)
{
    switch (menu) {
    case MenuId::Controls:
        // The disc menu page exists only for a Blu-ray title.
        return command != QLatin1String("Navigation") || sourceKind == 2;
    case MenuId::Video:
    case MenuId::Audio:
    case MenuId::Tools:
        return true;
    // File and Help answer from their tables: a listed command returns its entry's enabledAtBuild
    // flag, and an unlisted command stays enabled.
    case MenuId::File:
    case MenuId::Help:
        break;
    }
    for (const MenuEntry &entry : Entries(menu))
        if (command == QLatin1String(entry.command))
            return entry.enabledAtBuild;
    return true;
}

QList<LanguageItem> LanguageItems(const QList<LanguageEntry> &languages, const QString &current)
{
    QList<LanguageItem> items;
    items.reserve(languages.size());
    for (const LanguageEntry &language : languages)
        items.append({language.displayName, language.languageKey, language.languageKey == current});
    return items;
}

int ForwardTarget(int barValue, qint64 lengthSeconds)
{
    // The 60-second step is added in 64 bits, so a bar value near INT_MAX cannot overflow.
    // Example: bar 100 and length 130 give 160, which is past the end, so the target becomes 126,
    // four seconds before the end.
    qint64 target = qint64(barValue) + 60;
    if (target > lengthSeconds)
        target = lengthSeconds - 4;
    // A clip shorter than four seconds (or of unknown length) would give a
    // negative target; the start is the nearest real place.
    return int(qBound(qint64(0), target, qint64(INT_MAX)));
}

int BackwardTarget(int barValue)
{
    // Example: bar 45 gives -15, which becomes 0; bar 200 gives 140.
    const int target = barValue - 60;
    return target < 0 ? 0 : target;
}

QSize DoubleSize(const QSize &available)
{
    // The window is capped at 2000 by 1360 pixels and shrinks to the available area in whichever
    // direction that area is smaller.
    return QSize(qMin(2000, available.width()), qMin(1360, available.height()));
}

int ChapterSeconds(qint64 milliseconds)
{
    return int(milliseconds / 1000);
}

WebPages PagesIn(const QString &applicationFolder)
{
    const QString folder = applicationFolder + QStringLiteral("/help/");
    return {QUrl::fromLocalFile(folder + QStringLiteral("guide.html")).toString(),
            QUrl::fromLocalFile(folder + QStringLiteral("support.html")).toString(),
            QUrl::fromLocalFile(folder + QStringLiteral("about.html")).toString()};
}

const WebPages &MakerPages()
{
    // Built once on the first call and reused after that. applicationDirPath needs the running
    // application object, so the first call belongs after the QCoreApplication exists.
    static const WebPages pages = PagesIn(QCoreApplication::applicationDirPath());
    return pages;
}

} // namespace menus
