#include "engine/enginearguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace engine {

QStringList EngineArguments(const EngineLaunch &launch)
{
    QStringList args{
        QStringLiteral("-demuxer"), QStringLiteral("lavf"), QStringLiteral("-ni"),
        QStringLiteral("-slave"), QStringLiteral("-quiet"),
        QStringLiteral("-wid"), QString::number(launch.windowId),
        // xv where the X server offers it, plain x11 otherwise; the trailing
        // comma lets the engine go on to any other output it knows. Plain x11
        // draws the picture 1:1 unless told to zoom: "-zoom" makes it scale to
        // the surface, as xv and the engine's other outputs do by themselves.
        QStringLiteral("-vo"), QStringLiteral("xv,x11,"), QStringLiteral("-zoom"),
        QStringLiteral("-lavdopts"), QStringLiteral("threads=4"),
        QStringLiteral("-vf"), QStringLiteral("screenshot=") + launch.applicationDataFolder,
        QStringLiteral("-af"), QStringLiteral("channels=6,volume=5.1:1"),
    };

    if (launch.sourceKind == DvdSource) {
        args << QStringLiteral("dvd://1") << QStringLiteral("-dvd-device");
    } else if (launch.sourceKind == BluRaySource) {
        if (!launch.explicitTitle) {
            args << QStringLiteral("br://0") << QStringLiteral("-bluray-device");
        } else if (launch.titleNumber) {
            args << QStringLiteral("br://") + QString::number(*launch.titleNumber)
                 << QStringLiteral("-bluray-device");
        }
    }

    // Anchored at the working folder, a relative path can read neither as
    // an option ("-include=x") nor as a protocol ("http://...").
    args << (QDir::isAbsolutePath(launch.path) ? launch.path
                                                : QDir::current().absoluteFilePath(launch.path));
    return args;
}

bool IsPlayablePath(int sourceKind, const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A disc may also come as one image file.
    if (sourceKind == DvdSource || sourceKind == BluRaySource)
        return info.isDir() || info.isFile();
    return info.isFile();
}

QString EngineProgramIn(const QString &folder)
{
    const QFileInfo beside(QDir(folder), QStringLiteral("Player.exe"));
    if (!folder.isEmpty() && beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStringLiteral("mplayer");
}

QString EngineProgram()
{
    return EngineProgramIn(QCoreApplication::applicationDirPath());
}

} // namespace engine
