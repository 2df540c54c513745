/*
 * Times comparisons and runs child processes for the benchmarks. take_turns runs each Side's
 * untimed prepare and then times its run with a steady clock, rotating which side starts each
 * round, and reduces each side's times to a median; alternate is the two-side case. run_process
 * spawns a command in a chosen folder with a chosen environment, bounds the wait through a pidfd
 * and poll, reaps the child and throws with its captured stderr when it fails. peak_memory_kb
 * reruns a command under /usr/bin/time -v and reads the peak resident size from the report.
 */
#include "bench/measure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, copied into each child's.
extern char **environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// steady_clock does not jump when the wall clock is set.
double seconds_of(const std::function<void()> &f)
{
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string log_path()
{
    // The pid in the name keeps the logs of parallel benchmark processes apart; successive runs
    // within one process truncate and reuse the same file.
    return "/tmp/corvane-bench-child-" + std::to_string(::getpid()) + ".log";
}

std::string read_text(const std::string &path)
{
    // A missing file gives an empty string.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>> &extra)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        // An inherited entry is dropped when it begins with a key of extra plus '=', so HOME
        // replaces HOME=... but not HOMEDIR=...; the new values go at the end.
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const auto &kv) {
            return entry.compare(0, kv.first.size() + 1, kv.first + "=") == 0;
        });
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto &[key, value] : extra)
        env.push_back(key + "=" + value);
    return env;
}

// The pointers point into the strings' buffers and are valid only while those strings live
// unchanged; the trailing null ends the list as exec requires.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (std::string &s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

// Takes a copy so sorting leaves the caller's vector alone; an empty vector gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An odd count takes the middle value; an even count averages the two middle ones: {1, 3, 5,
    // 7} gives (3 + 5) / 2 = 4.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Medians alternate(int rounds, const Side &ours, const Side &base)
{
    // Index 0 is ours and index 1 is base, in the order passed.
    const std::vector<double> m = take_turns(rounds, {ours, base});
    return {m[0], m[1]};
}

std::vector<double> take_turns(int rounds, const std::vector<Side> &sides)
{
    auto once = [](const Side &side) {
        if (side.prepare)
            side.prepare();
        return seconds_of(side.run);
    };
    const size_t n = sides.size();
    // The warm-up run's time is discarded.
    for (const Side &side : sides)
        once(side);
    std::vector<std::vector<double>> times(n);
    for (int i = 0; i < rounds; ++i)
        for (size_t k = 0; k < n; ++k) {
            // With three sides, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0,
            // 1; rounds 0 leaves every vector empty and every median 0.
            const size_t side = (static_cast<size_t>(i) + k) % n;
            times[side].push_back(once(sides[side]));
        }
    std::vector<double> medians;
    for (const std::vector<double> &t : times)
        medians.push_back(median(t));
    return medians;
}

double run_process(const Command &command, std::chrono::seconds timeout)
{
    // Copied because pointers needs mutable strings that live until the spawn.
    std::vector<std::string> args = command.argv;
    std::vector<std::string> env = environment_with(command.env);
    const std::vector<char *> argv = pointers(args), envp = pointers(env);
    const std::string log = log_path();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin reads from /dev/null, so a child that reads input sees end of file at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!command.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, command.directory.c_str());

    // The clock starts before the spawn, so the figure includes process creation.
    const auto start = Clock::now();
    pid_t pid;
    // posix_spawnp searches PATH for argv[0] and returns an error number instead of setting errno.
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(err));

    // A child stuck on a dialog must not hang the whole table: wait on its pidfd with a limit.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        int ready;
        do
            ready = ::poll(&p, 1, static_cast<int>(timeout.count() * 1000));
        while (ready < 0 && errno == EINTR);
        ::close(pidfd);
        // Zero ready descriptors means the time ran out; the killed child is reaped below and
        // reported as killed by a signal.
        if (ready == 0)
            ::kill(pid, SIGKILL);
    }
    int status = 0;
    // Reaps the child in every case, retrying when a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Any nonzero exit or signal throws with the log's text; the log then stays on disk, and it is
    // deleted only after success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string why = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                    : "exit code " + std::to_string(WEXITSTATUS(status));
        throw std::runtime_error(args[0] + " failed (" + why + "):\n" + read_text(log));
    }
    ::unlink(log.c_str());
    return elapsed;
}

long peak_memory_kb(const Command &command)
{
    const std::string report = "/tmp/corvane-bench-time-" + std::to_string(::getpid()) + ".txt";
    Command timed = command;
    // Puts time in front of the command, so the same directory and environment apply to the
    // measured run.
    timed.argv.insert(timed.argv.begin(), {"/usr/bin/time", "-v", "-o", report});
    run_process(timed);
    std::ifstream in(report);
    const std::string key = "Maximum resident set size (kbytes):";
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(key);
        if (at != std::string::npos) {
            ::unlink(report.c_str());
            // stol skips the blanks that follow the colon.
            return std::stol(line.substr(at + key.size()));
        }
    }
    throw std::runtime_error("/usr/bin/time -v gave no maximum resident set size");
}

} // namespace bench
