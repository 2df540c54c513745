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
                                            "the masters list, one line each, then exit; no window. Exit code 0 when "
                                            "a server answered, 1 when none did, 2 for a wrong option.")),
          QCommandLineOption(QStringLiteral("master"),
                             QStringLiteral("With --servers: ask this master list (host[:port], port 27900)."),
                             QStringLiteral("ADDRESS")),
          QCommandLineOption(QStringLiteral("players"), QStringLiteral("With --servers: each server's players (name, frags, ping).")),
          QCommandLineOption(QStringLiteral("json"),
                             QStringLiteral("With --servers: one JSON array, an object per server with every info pair.")),
          QCommandLineOption(QStringLiteral("sort"),
                             QStringLiteral("With --servers: sort by ping (the default), players, map, host or address."),
                             QStringLiteral("KEY")),
          QCommandLineOption(QStringLiteral("not-empty"), QStringLiteral("With --servers: only servers with players.")),
          QCommandLineOption(QStringLiteral("not-full"), QStringLiteral("With --servers: only servers with a free place.")),
          QCommandLineOption(QStringLiteral("no-password"),
                             QStringLiteral("With --servers: only servers that need no password.")),
          QCommandLineOption(QStringLiteral("mod"), QStringLiteral("With --servers: only servers running this game folder."),
                             QStringLiteral("NAME"))},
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
