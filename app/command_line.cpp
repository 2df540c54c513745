// The program's command-line options and the answers given without a window.
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace corvane::app {

const QList<OptionSet> &option_sets()
{
    static const QList<OptionSet> sets = {
        // Answered before anything else by window/servers/servers_command.h; listed here for --help.
        {{QCommandLineOption(QStringLiteral("servers"),
                             QStringLiteral("Print the servers at the addresses given (host[:port]) and those "
                                            "the masters list, one line each, then exit; no window.")),
          QCommandLineOption(QStringLiteral("master"),
                             QStringLiteral("With --servers: ask this master list (host[:port], port 27900)."),
                             QStringLiteral("ADDRESS"))},
         nullptr},
    };
    return sets;
}

void add_options(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Settings window and launcher for Quake II: writes the game's q2config.cfg "
                       "from your choices and starts the game."));
    parser.addHelpOption();
    parser.addVersionOption();
    for (const OptionSet &set : option_sets())
        parser.addOptions(set.options);
}

namespace {

// Qt's own platforms that draw nowhere need no display; every other one needs X11 or Wayland.
bool has_display()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal") || platform.startsWith("vnc")
        || platform.startsWith("linuxfb") || platform.startsWith("eglfs") || platform.startsWith("windows"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

std::optional<int> answer_without_window(int argc, char *argv[])
{
#ifdef _WIN32
    const bool display = true;
#else
    const bool display = has_display();
#endif
    if (argc > 1) {
        // A bare core application: it names the program in the usage text and touches no
        // window system. Qt's own options (-style, -platform) are left to the window's start.
        QCoreApplication core(argc, argv);
        QCommandLineParser parser;
        add_options(parser);
        parser.parse(QCoreApplication::arguments());
        // Qt's own answer: the text on standard output, and the process ends with 0.
        for (const char *answer : {"help", "help-all", "version"})
            if (parser.isSet(QLatin1String(answer)))
                parser.process(core);
    }
    if (!display) {
        std::fprintf(stderr, "corvane: there is no display to show the window on (neither DISPLAY nor "
                             "WAYLAND_DISPLAY is set). Start it from a desktop session, or see "
                             "corvane --help.\n");
        return 1;
    }
    return std::nullopt;
}

} // namespace corvane::app
