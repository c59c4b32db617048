// The desktop program: the application object and its main window.
#include <QApplication>

#include "ui/fMain.h"

int main(int argc, char* argv[]) {
    QApplication App(argc, argv);
    QApplication::setApplicationName("Quorix");
    TfrmMain Main;
    Main.show();
    return QApplication::exec();
}
