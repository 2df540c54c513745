// The program's command-line options, read before any window system is touched so that --help
// and --version answer without a display. A feature with options of its own adds an entry to
// `option_sets()` (command_line.cpp) from a file of its own.
#pragma once

#include <QCommandLineOption>
#include <QList>
#include <functional>
#include <optional>

class QCommandLineParser;
class TForm_Zov;

namespace corvane::app {

struct OptionSet
{
    QList<QCommandLineOption> options;
    // Runs once the window is built and shown, with the arguments read; may do nothing.
    std::function<void(const QCommandLineParser &, TForm_Zov &)> atStart;
};

// Every feature's options.
const QList<OptionSet> &option_sets();

// Adds every option, with --help and --version, to `parser`.
void add_options(QCommandLineParser &parser);

// What is wrong with the arguments `parser` was given (`parsed`: what its parse returned): an
// unknown option, a missing value, a stray word, --master without --servers. Nothing when
// they are right.
std::optional<QString> usage_error(const QCommandLineParser &parser, bool parsed);

// Answers --help and --version (text on standard output, exit code 0) and refuses a window
// where there is no display (a message, exit code 1); wrong arguments are named first (exit
// code 2). Nothing when the window is to start.
std::optional<int> answer_without_window(int argc, char *argv[]);

} // namespace corvane::app
