// The same window as the program's, built the plainest Qt way and ended at its first paint.
#include "bench/plain_window.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    bench::PlainWindow window;
    window.show();
    return app.exec();
}
