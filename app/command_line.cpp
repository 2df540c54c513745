// The program's command-line options and the answers given without a window.
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <iterator>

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

// Qt's own options, which QGuiApplication and QApplication take out of the arguments when the
// window starts: those followed by a value, then those standing alone.
const char *const QtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                      "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                      "display", "geometry", "title", "icon", "name", "style",
                                      "stylesheet", "qmljsdebugger", "visual", "fn", "font", "bg",
                                      "background", "fg", "foreground", "btn", "button", "im",
                                      "inputstyle", "cmap", "ncols"};
const char *const QtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// The arguments without Qt's own options, so that the parser judges only the program's.
QStringList without_qt_options(const QStringList &arguments)
{
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (i == 0 || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("--")) {
            out << arg;
            continue;
        }
        QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        const bool valueAttached = equals >= 0;
        name.truncate(valueAttached ? equals : name.size());
        const auto is = [&name](const char *option) { return name == QLatin1String(option); };
        if (std::any_of(std::begin(QtValueOptions), std::end(QtValueOptions), is)) {
            if (!valueAttached)
                ++i;
            continue;
        }
        if (!valueAttached && std::any_of(std::begin(QtFlagOptions), std::end(QtFlagOptions), is))
            continue;
        out << arg;
    }
    return out;
}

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

std::optional<QString> usage_error(const QCommandLineParser &parser, bool parsed)
{
    if (!parsed)
        return parser.errorText();
    if (const QStringList words = parser.positionalArguments(); !words.isEmpty())
        return QStringLiteral("unexpected argument%1: %2")
            .arg(words.size() > 1 ? QStringLiteral("s") : QString(), words.join(QLatin1Char(' ')));
    if (parser.isSet(QStringLiteral("master")) && !parser.isSet(QStringLiteral("servers")))
        return QStringLiteral("--master is used only with --servers");
    return std::nullopt;
}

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
        const bool parsed = parser.parse(without_qt_options(QCoreApplication::arguments()));
        // Qt's own answer: the text on standard output, and the process ends with 0.
        for (const char *answer : {"help", "help-all", "version"})
            if (parsed && parser.isSet(QLatin1String(answer)))
                parser.process(core);
        // A mistyped option is named before anything else is said of the start.
        if (const std::optional<QString> error = usage_error(parser, parsed)) {
            std::fprintf(stderr, "corvane: %s\nSee corvane --help.\n", qPrintable(*error));
            return 2;
        }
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
