// A second yardstick for start-up time: the empty main window with one line
// of text in the player's font family. Its first frame pays what any window
// with text pays on this desktop (the font configuration and database are
// read on first use), so the difference to the empty window is the part of
// the player's start-up that no amount of care in the widget tree removes.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("One line of text"));
    window.resize(1000, 680);
    auto *line = new QLabel(QStringLiteral("Velmora BluRay Player"));
    line->setFont(QFont(QStringLiteral("Calibri"), 40));
    window.setCentralWidget(line);
    window.show();
    return app.exec();
}
