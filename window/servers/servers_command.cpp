#include "window/servers/servers_command.h"

#include "window/servers/server_query.h"
#include "window/settings_home.h"

#include "core/servers/lists.h"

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

const char Usage[] = "usage: corvane --servers [--master ADDRESS]... [ADDRESS]...\n";

void print_line(const servers::ServerEntry &e)
{
    const std::string address = servers::endpoint_text(e.endpoint);
    if (e.state != servers::ReplyState::Answered) {
        std::printf("%-21s no reply\n", address.c_str());
        return;
    }
    const servers::ServerSummary &s = e.summary;
    const std::string players = std::to_string(s.players) + '/' + std::to_string(s.max_players);
    std::printf("%-21s %4d ms %-7s %-12s %s\n", address.c_str(), e.ping_ms, players.c_str(), s.map.c_str(),
                s.host.c_str());
}

} // namespace

std::optional<int> run_servers_command(int argc, char **argv)
{
    bool wanted = false;
    for (int i = 1; i < argc && !wanted; ++i)
        wanted = std::strcmp(argv[i], "--servers") == 0;
    if (!wanted)
        return std::nullopt;

    ScanRequest request;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--servers")
            continue;
        if (arg == "--master") {
            if (i + 1 >= argc) {
                std::fputs(Usage, stderr);
                return 2;
            }
            request.masters << QString::fromLocal8Bit(argv[++i]);
        } else if (arg.rfind("--master=", 0) == 0) {
            request.masters << QString::fromLocal8Bit(arg.substr(9).c_str());
        } else if (arg.rfind("-", 0) == 0) {
            std::fputs(Usage, stderr);
            return 2;
        } else {
            request.servers << QString::fromLocal8Bit(arg.c_str());
        }
    }
    QCoreApplication app(argc, argv);
    if (request.masters.isEmpty() && request.servers.isEmpty()) {
        // The lists of Corvane's own settings file, as the window has them: beside the program
        // when a portable copy keeps it there, else in the settings folder.
        const QString folder = settings_folder(home_inputs(), QCoreApplication::applicationDirPath());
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
    const bool streaming = ::isatty(STDOUT_FILENO) == 1;
    if (streaming)
        QObject::connect(&query, &ServerQuery::answered, &query, [&query](int index) {
            print_line(query.scan().servers()[static_cast<std::size_t>(index)]);
            std::fflush(stdout);
        });
    query.start(request);
    if (query.running())
        loop.exec();

    for (const QString &name : query.unresolved())
        std::printf("%-21s not found\n", name.toLocal8Bit().constData());
    for (const servers::MasterEntry &m : query.scan().masters()) {
        const char *state = m.state == servers::ReplyState::Answered ? "listed"
                            : m.state == servers::ReplyState::Garbage ? "sent no server list"
                                                                       : "did not answer";
        std::fprintf(stderr, "master %s %s", m.name.c_str(), state);
        if (m.state == servers::ReplyState::Answered)
            std::fprintf(stderr, " %zu servers", m.servers);
        std::fputc('\n', stderr);
    }
    std::vector<const servers::ServerEntry *> rows;
    for (const servers::ServerEntry &e : query.scan().servers())
        if (!streaming || e.state != servers::ReplyState::Answered)
            rows.push_back(&e);
    // Answers first, nearest first; the silent ones after, in the order they were listed.
    std::stable_sort(rows.begin(), rows.end(), [](const servers::ServerEntry *a, const servers::ServerEntry *b) {
        const bool aa = a->state == servers::ReplyState::Answered, ba = b->state == servers::ReplyState::Answered;
        return aa != ba ? aa : aa && a->ping_ms < b->ping_ms;
    });
    for (const servers::ServerEntry *e : rows)
        print_line(*e);
    std::fflush(stdout);
    return 0;
}

} // namespace corvane::ui
