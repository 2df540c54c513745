// The start-up baseline: the least a Qt 6 program with a main window of a menu and six tab
// pages does before its first paint.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Exit"));
    auto *tabs = new QTabWidget;
    for (int i = 1; i <= 6; ++i)
        tabs->addTab(new QWidget, QStringLiteral("Page %1").arg(i));
    window.setCentralWidget(tabs);
    window.show();
    return app.exec();
}
