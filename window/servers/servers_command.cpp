/*
 * Runs the server scan from the command line with no window. The arguments become a ScanRequest
 * and ReportOptions, and any bad one is refused with exit code 2. A ServerQuery then runs inside a
 * local event loop until it signals finished. With no address given, the masters and favourites
 * come from the settings file the window reads. On a terminal without --json, each answering
 * server is printed as it arrives and the silent ones follow; otherwise one formatted report is
 * written at the end. Failures go to standard error, and the exit code is 0 when any server
 * answered, else 1.
 */
#include "window/servers/servers_command.h"

#include "window/servers/server_query.h"
#include "window/settings_home.h"

#include "core/servers/lists.h"
#include "core/servers/report.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace corvane::ui {

namespace {

const char Usage[] =
    "usage: corvane --servers [--master ADDRESS]... [--players] [--json]\n"
    "                         [--sort ping|players|map|host|address]\n"
    "                         [--not-empty] [--not-full] [--no-password] [--mod NAME] [ADDRESS]...\n";

// A usage error: what was wrong, named, then the usage; the exit code is 2.
int refuse(const std::string &why)
{
    std::fprintf(stderr, "corvane: %s\n%s", why.c_str(), Usage);
    return 2;
}

bool isHttp(const std::string &address)
{
    return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

} // namespace

// The first pass only looks for "--servers". Without it nothing is parsed or refused, so the
// program's other arguments are left alone.
std::optional<int> run_servers_command(int argc, char **argv)
{
    bool wanted = false;
    for (int i = 1; i < argc && !wanted; ++i)
        wanted = std::strcmp(argv[i], "--servers") == 0;
    if (!wanted)
        return std::nullopt;

    ScanRequest request;
    servers::ReportOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // "--option=value" and "--option value" alike.
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" are split, at the first '='. For example,
        // "--sort=ping" becomes arg "--sort" with inlineValue "ping", while an address that
        // contains '=' stays whole.
        if (const std::size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            inlineValue = arg.substr(equals + 1);
            arg.resize(equals);
        }
        // Takes the inline value when there is one, else consumes the next argument, advancing i
        // so the loop skips it. It fails only when neither exists, as with a trailing "--master".
        const auto value = [&](std::string &out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        // Sets the option even for "--json=1", but then returns false so the caller refuses it.
        const auto flag = [&](bool &out) {
            out = true;
            return !inlineValue;
        };
        std::string word;
        if (arg == "--servers") {
            if (inlineValue)
                return refuse("--servers takes no value");
        } else if (arg == "--master") {
            if (!value(word))
                return refuse("--master needs an address");
            // HTTP addresses skip the check, since address_problem reads host[:port] text.
            if (!isHttp(word))
                if (const auto problem = servers::address_problem(word))
                    return refuse("--master " + *problem);
            request.masters << QString::fromLocal8Bit(word.c_str());
        } else if (arg == "--sort") {
            if (!value(word))
                return refuse("--sort needs one of ping, players, map, host, address");
            const auto key = servers::parse_sort_key(word);
            if (!key)
                return refuse("--sort \"" + word + "\": sort by ping, players, map, host or address");
            options.sort = *key;
        } else if (arg == "--mod") {
            if (!value(options.mod) || options.mod.empty())
                return refuse("--mod needs a game folder name");
        } else if (arg == "--players" || arg == "--json" || arg == "--not-empty" || arg == "--not-full" ||
                   arg == "--no-password") {
            // One branch serves all five switches by binding a reference to the matching option.
            bool &on = arg == "--players"     ? options.players
                       : arg == "--json"      ? options.json
                       : arg == "--not-empty" ? options.not_empty
                       : arg == "--not-full"  ? options.not_full
                                              : options.no_password;
            if (!flag(on))
                return refuse(arg + " takes no value");
        } else if (arg.rfind("-", 0) == 0) {
            return refuse("unknown option \"" + std::string(argv[i]) + "\" for --servers");
        } else {
            if (const auto problem = servers::address_problem(arg))
                return refuse(*problem);
            request.servers << QString::fromLocal8Bit(arg.c_str());
        }
    }
    // Created only after parsing, so a usage error returns before any Qt setup; the event loop
    // below needs it.
    QCoreApplication app(argc, argv);
    // The fallback applies only when neither masters nor servers were given; "--master" alone
    // scans no favourites.
    if (request.masters.isEmpty() && request.servers.isEmpty()) {
        // The lists of Corvane's own settings file, as the window has them: beside the program
        // when a portable copy keeps it there, else in the settings folder.
        const QString folder = settings_folder(home_inputs(), QCoreApplication::applicationDirPath());
        // When no settings folder is found, an empty path is passed.
        const servers::ServerLists lists = servers::read_server_lists(
            folder.isEmpty() ? std::string() : QDir(folder).filePath(QStringLiteral("crvx.ini")).toStdString());
        for (const std::string &m : lists.masters)
            request.masters << QString::fromStdString(m);
        for (const std::string &f : lists.favourites)
            request.servers << QString::fromStdString(f);
    }

    ServerQuery query;
    QEventLoop loop;
    QObject::connect(&query, &ServerQuery::finished, &loop, &QEventLoop::quit);
    // A player at a terminal sees each server as it answers; a script gets one table, sorted,
    // at the end.
    const bool streaming = ::isatty(STDOUT_FILENO) == 1 && !options.json;
    bool headed = false;
    const auto heading = [&headed] {
        if (!headed)
            std::fputs(servers::text_heading().c_str(), stdout);
        headed = true;
    };
    if (streaming)
        QObject::connect(&query, &ServerQuery::answered, &query, [&query, &options, &heading](int index) {
            const servers::ServerEntry &e = query.scan().servers()[static_cast<std::size_t>(index)];
            if (!servers::passes(e, options))
                return;
            heading();
            std::fputs(servers::text_server(e, options.players).c_str(), stdout);
            std::fflush(stdout);
        });
    query.start(request);
    // start() can stop at once and emit finished before the loop runs, which would leave exec()
    // waiting forever; hence the check.
    if (query.running())
        loop.exec();

    // What went wrong on the way goes to standard error, so that standard output is the list
    // alone (and, with --json, valid JSON).
    QStringList masterNames;
    for (const servers::MasterEntry &m : query.scan().masters()) {
        const QString name = QString::fromStdString(m.name);
        masterNames << name;
        // A name that failed its lookup is reported as not found before its state is read, since
        // that state is the failed one.
        const char *state = query.unresolved().contains(name)          ? "not found"
                            : m.state == servers::ReplyState::Answered ? "listed"
                            : m.state == servers::ReplyState::Garbage  ? "sent no server list"
                                                                       : "did not answer";
        std::fprintf(stderr, "master %s %s", m.name.c_str(), state);
        if (m.state == servers::ReplyState::Answered)
            std::fprintf(stderr, " %zu servers", m.servers);
        std::fputc('\n', stderr);
    }
    // Unresolved names that are not master names are the servers given; masters were reported just
    // above.
    for (const QString &name : query.unresolved())
        if (!masterNames.contains(name))
            std::fprintf(stderr, "server %s not found\n", name.toLocal8Bit().constData());

    const std::vector<servers::ServerEntry> &found = query.scan().servers();
    if (streaming) {
        // The answers are out already; the silent ones follow.
        heading();
        // Answered servers were already streamed, so only the others are printed here.
        for (const servers::ServerEntry *e : servers::select_servers(found, options))
            if (e->state != servers::ReplyState::Answered)
                std::fputs(servers::text_server(*e, options.players).c_str(), stdout);
    } else {
        const std::string report = servers::format_report(found, options);
        std::fwrite(report.data(), 1, report.size(), stdout);
    }
    std::fflush(stdout);
    // The exit code counts every server found, including those the filters hide.
    const bool anyAnswered = std::any_of(found.begin(), found.end(), [](const servers::ServerEntry &e) {
        return e.state == servers::ReplyState::Answered;
    });
    return anyAnswered ? 0 : 1;
}

} // namespace corvane::ui
