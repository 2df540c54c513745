// The window's half of main(), in a module of its own (corvane_window.so) that app/main.cpp
// loads once the command line has asked for no more than the window: builds the window and
// runs the event loop.
#include "app/command_line.h"
#include "window/TForm_Zov.h"
#include "window/desktop_end.h"
#include "window/lazy_icon.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstdio>

// The resources live in a static library: the linker keeps them only when someone asks for
// them by name. Out here, where the name keeps C++ linkage as the resource file gives it.
static void keep_resources()
{
    Q_INIT_RESOURCE(assets);
}

extern "C" Q_DECL_EXPORT int corvane_window_main(int argc, char *argv[])
{
    keep_resources();
    QApplication app(argc, argv);
    // Qt has taken its own options out by now; anything else unknown is a usage error.
    QCommandLineParser parser;
    corvane::app::add_options(parser);
    if (const auto error = corvane::app::usage_error(parser, parser.parse(QCoreApplication::arguments()))) {
        std::fprintf(stderr, "corvane: %s\nSee corvane --help.\n", qPrintable(*error));
        return 2;
    }
    // The same id names the desktop entry, so the desktop groups the window with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.corvane.Corvane"));
    // Decoded only if the platform shows a window icon at all. Title bars and task bars draw
    // it at 64 pixels or less; larger views take the desktop entry's icon, so the X server is
    // not sent the large pictures at every start.
    QApplication::setWindowIcon(corvane::ui::lazyIcon([] {
        QIcon icon;
        for (int size : {16, 24, 32, 48, 64})
            icon.addFile(QStringLiteral(":/corvane/icons/corvane-%1.png").arg(size), QSize(size, size));
        return icon;
    }));

    // A log-out, a shutdown or Ctrl+C during start-up ends its boxes; the program then ends with
    // the exit save of what was loaded, if anything was, and never shows the window.
    corvane::ui::DesktopEnd end;
    TForm_Zov window;
    if (corvane::ui::DesktopEnd::requested()) {
        if (window.settings_loaded())
            corvane::ui::run_guarded([&window] { window.FormDestroy(); });
        return TForm_Zov::ExitCode;
    }
    window.show();
    for (const corvane::app::OptionSet &set : corvane::app::option_sets())
        if (set.atStart)
            set.atStart(parser, window);
    // From here on the same closes the window as its close box does, and a lost X connection
    // still gets the exit save.
    end.watch(&window, [&window] { window.FormDestroy(); });
    app.exec();
    return TForm_Zov::ExitCode;
}
