// The desktop program: the application object and its main window.
#include <QApplication>

#include "ui/fMain.h"

int main(int argc, char* argv[]) {
    QApplication App(argc, argv);
    QApplication::setApplicationName("Quorix");
    // The taskbar and dock match the window to the program's desktop entry by this name.
    QGuiApplication::setDesktopFileName("quorix");
    TfrmMain Main;
    Main.show();
    return QApplication::exec();
}
