// Corvane: settings and launcher for Quake II. Takes no arguments and reads no environment.
#include "ui/TForm_Zov.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TForm_Zov window;
    window.show();
    app.exec();
    return TForm_Zov::ExitCode;
}
