#pragma once
// What the six menus of the menu strip hold, as plain data: one table of
// entries per menu. The window builds its QMenus from these tables and its
// handlers compare the entries' command words, never their shown texts, so
// every entry works in every language (even one whose text is missing).
//
// Also the small computations behind some commands, kept here so they can
// be checked without a window.

#include <QList>
#include <QSize>
#include <QString>
#include <QtGlobal>

struct LanguageEntry;

namespace menus {

enum class MenuId { File = 1, Controls, Video, Audio, Tools, Help };

// The submenu an entry opens, if any.
enum class SubMenu { None, RecentFiles, Title, Chapter, VideoTrack, SubtitleTrack, AudioTrack, Channel, Language };

struct MenuEntry {
    const char *textKey;    // catalogue key of the shown text
    const char *command;    // the entry's data: the word the handler compares
    const char *shortcut;   // QKeySequence text, nullptr for none
    bool enabledAtBuild;
    bool ellipsis;          // "..." follows the text
    SubMenu subMenu;
};

// Entries of one menu, in the order they are shown.
const QList<MenuEntry> &Entries(MenuId menu);
// Catalogue key of the menu-strip button that opens the menu.
const char *ButtonTextKey(MenuId menu);

// Whether the entry with this command is enabled once the video page has
// been shown. Entries of the File and Help menus keep their build state.
bool EnabledWhilePlaying(MenuId menu, const QString &command, int sourceKind);

// One entry of the Help menu's language submenu.
struct LanguageItem {
    QString text;        // display name from config.ini
    QString key;         // language key: the entry's data
    bool current = false;// carries the dot and is the submenu's default
};
// The language submenu for this list and current language. Exactly the
// entries whose key equals `current` (case-sensitively) are marked.
QList<LanguageItem> LanguageItems(const QList<LanguageEntry> &languages, const QString &current);

// Where "Forward" seeks from the seek bar's value: a minute on, but never
// past four seconds before the end (and never before the start).
int ForwardTarget(int barValue, qint64 lengthSeconds);
// Where "Backward" seeks: a minute back, at least the start.
int BackwardTarget(int barValue);
// The window size "DoubleSize" asks for on a screen with this available area.
QSize DoubleSize(const QSize &available);
// The seconds a chapter entry (data in milliseconds) seeks to.
int ChapterSeconds(qint64 milliseconds);

// The maker's pages that Help, Support and About open: the project's own
// documentation, kept in one place.
struct WebPages {
    QString guide;
    QString support;
    QString about;
};
// The pages shipped beside the executable in help/, as file URLs.
const WebPages &MakerPages();
WebPages PagesIn(const QString &applicationFolder);

} // namespace menus
