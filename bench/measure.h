// Timing side by side: a figure and its baseline run in turns and each is the median of its
// runs, so a busy machine slows both alike. Written by hand because the benchmark libraries
// time one thing after another, never two in turns.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

double median(std::vector<double> values);

// One side of a comparison: `prepare` runs untimed before every timed `run`.
struct Side
{
    std::function<void()> run;
    std::function<void()> prepare = {};
};

struct Medians
{
    double ours = 0;
    double base = 0;
};

// One untimed warm-up of each, then `rounds` rounds that alternate which side goes first.
// Seconds.
Medians alternate(int rounds, const Side &ours, const Side &base);

// The same for any number of sides: each round starts with the next side in turn, so every
// side goes first, last and between equally often. The median of each side, in their order.
std::vector<double> take_turns(int rounds, const std::vector<Side> &sides);

struct Command
{
    std::vector<std::string> argv;
    std::string directory;                                // working directory; empty: ours
    std::vector<std::pair<std::string, std::string>> env; // set on top of our environment
};

// Runs the command to its end with stdin, stdout and stderr on /dev/null (stderr kept in a log
// shown on failure); throws std::runtime_error when it fails, is killed or outlives `timeout`.
// Seconds from the start to the reaped end.
double run_process(const Command &command, std::chrono::seconds timeout = std::chrono::seconds(120));

// Peak resident memory of one run in kilobytes, as /usr/bin/time -v reports it.
long peak_memory_kb(const Command &command);

} // namespace bench
