// bare_window: an empty Qt Widgets window with a caption like the program's,
// shown maximised. What any Qt Widgets program on this machine pays before its
// window is up (loading the libraries, the display connection, the first
// window), timed beside the program to tell that part from the program's own.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Zindra (0 Gabole trovate)"));
    window.showMaximized();
    return app.exec();
}
