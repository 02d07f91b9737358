// The yardstick for start-up time: an empty Qt 6 main window of the
// player's size, nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Empty QMainWindow"));
    window.resize(1000, 680);
    window.show();
    return app.exec();
}
