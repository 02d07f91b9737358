#include "mainwindow/drui.h"
#include "platform/platform.h"
#include "ui/textcatalogue.h"
#include "util/loghandler.h"

#include <QApplication>

namespace {
// The title the running instance's window is found by; it is the English
// catalogue's window title, whatever language is current.
const char kWindowTitle[] = "Velmora BluRay Player";
} // namespace

int main(int argc, char *argv[])
{
    // The video surface needs an X window of its own for the engine; its
    // siblings do not, and each native window costs a round trip at start.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallLogHandler();

    if (platform::IsAlreadyRunning()) {
        platform::RestoreWindowByTitle(QString::fromLatin1(kWindowTitle));
        return 0;
    }
    platform::KeepAwake();

    DRUI window;
    window.InitWindow();
    // Asked to end by the session, a terminal or kill: leave as the close
    // button does, so the engine is told to quit and nothing is left behind.
    platform::OnTerminationRequest(&window, [&window] { window.btnCloseSlot(); });
    window.show();
    app.exec();
    return 0;
}
