#include "mainwindow/drui.h"
#include "platform/platform.h"
#include "playlist/commandline.h"
#include "ui/textcatalogue.h"
#include "util/loghandler.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QTimer>
#include <QUrl>

#include <future>

namespace {
// The title the running instance's window is found by; it is the English
// catalogue's window title, whatever language is current.
const char kWindowTitle[] = "Velmora BluRay Player";

// Files and folders open as a drop of them would.
void openPaths(DRUI &window, const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    window.OpenDropped(urls);
}
} // namespace

int main(int argc, char *argv[])
{
    // The video surface needs an X window of its own for the engine; its
    // siblings do not, and each native window costs round trips to the server.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallLogHandler();

    // "Open with" and the command line: what Qt did not take for itself.
    QStringList ignored;
    const QStringList paths =
        playlist::OpenablePaths(QCoreApplication::arguments().mid(1), QDir::currentPath(), &ignored);
    for (const QString &argument : ignored)
        qDebug() << "Ignored the argument" << argument << "(missing or unreadable)";

    if (platform::IsAlreadyRunning()) {
        if (!paths.isEmpty() && !platform::SendPathsToRunningInstance(paths))
            qDebug() << "The running instance did not take" << paths;
        platform::RestoreWindowByTitle(QString::fromLatin1(kWindowTitle));
        return 0;
    }
    // Listening from here on: a second start that comes while the window is
    // being built waits in the socket's queue until the event loop runs.
    platform::InstanceListener listener;

    DRUI window;
    window.InitWindow(/*playListLater=*/true);
    // Asking the desktop to stay awake can wait on a bus for up to a second
    // or two: on a thread of its own, once the window is on the screen. It is
    // joined before the window goes.
    std::future<QStringList> keptAwake;
    QObject::connect(&window, &DRUI::FirstFramePainted, &window,
                     [&keptAwake] { keptAwake = std::async(std::launch::async, platform::KeepAwake); });
    QObject::connect(&listener, &platform::InstanceListener::pathsReceived, &window,
                     [&window](const QStringList &received) { openPaths(window, received); });
    // Asked to end by the session, a terminal or kill: leave as the close
    // button does, so the engine is told to quit and nothing is left behind.
    platform::OnTerminationRequest(&window, [&window] { window.btnCloseSlot(); });
    window.show();
    if (!paths.isEmpty()) {
        // Once the window is up: opening probes the files and blocks.
        QTimer::singleShot(0, &window, [&window, paths] { openPaths(window, paths); });
    }
    app.exec();
    return 0;
}
