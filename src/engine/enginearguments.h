#pragma once
// The engine's command line and where its program is found. The engine is
// always started from an argument list, so a path with blanks, quotes, line
// breaks, non-ASCII characters or a leading dash reaches it as one argument,
// byte for byte.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace engine {

// Source kinds as the rest of the program numbers them; any other value is
// an ordinary file.
inline constexpr int DvdSource = 1;
inline constexpr int BluRaySource = 2;

struct EngineLaunch {
    // Native window id of the video surface, written in decimal after "-wid".
    quint64 windowId = 0;
    // Application-data folder with its trailing '/'. Used as the snapshot
    // prefix as it is: the engine writes "<folder>0001.png" and so on.
    QString applicationDataFolder;
    // DvdSource, BluRaySource or anything else for a file.
    int sourceKind = 0;
    // Blu-ray only: play the title the disc menu or a menu command chose.
    bool explicitTitle = false;
    // Blu-ray only: the title-number table's entry for the current playlist
    // name; no value when the table holds none.
    std::optional<int> titleNumber;
    // The media item: a file, or the folder of a disc tree. A relative path
    // is made absolute against the working folder.
    QString path;
};

// The full argument list, in the engine's order:
//   -demuxer lavf -ni -slave -quiet -wid <id> -vo xv,x11, -zoom -lavdopts threads=4
//   -vf screenshot=<folder> -af channels=6,volume=5.1:1
//   [dvd://1 -dvd-device | br://<n> -bluray-device | br://0 -bluray-device]
//   <path>
// A Blu-ray with explicitTitle set and no titleNumber adds no device pair,
// so the engine opens the folder as a plain path.
QStringList EngineArguments(const EngineLaunch &launch);

// What the engine may be started on: a regular file (or a link to one) for
// an ordinary file, a folder (or an image file) for a DVD or Blu-ray. A FIFO or a device
// would leave the engine blocked in open() for good, deaf to "q".
bool IsPlayablePath(int sourceKind, const QString &path);

// "<folder>/Player.exe" when that is an executable file, else "mplayer"
// (found through PATH when started).
QString EngineProgramIn(const QString &folder);
// EngineProgramIn(QCoreApplication::applicationDirPath()).
QString EngineProgram();

} // namespace engine
