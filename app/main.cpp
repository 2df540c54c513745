// Corvane: settings and launcher for Quake II. Reads its options (app/command_line.h) and
// answers those that need no window here, with Qt Core and Network alone; the window lives in a
// module (app/window_main.cpp) loaded only when it is to show, so that a command does not wait
// for the libraries of the window system.
#include "app/command_line.h"
#include "window/servers/servers_command.h"

#include <QCoreApplication>
#include <QLibrary>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

using WindowMain = int (*)(int, char **);

// The program's own folder, as the kernel has it; the folder of argv[0] where there is no /proc.
std::filesystem::path program_folder(const char *argv0)
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        self = std::filesystem::absolute(argv0 ? argv0 : "", error);
    return self.parent_path();
}

// The window's module: beside the program in the build, in <libdir>/corvane once installed.
// Nothing, after a message on standard error, when neither place has one that loads.
WindowMain load_window(const char *argv0)
{
    const std::filesystem::path folder = program_folder(argv0);
    const std::filesystem::path places[] = {folder / "corvane_window.so",
                                            (folder / CORVANE_MODULE_DIR / "corvane_window.so").lexically_normal()};
    for (const std::filesystem::path &place : places) {
        std::error_code error;
        if (!std::filesystem::exists(place, error))
            continue;
        QLibrary module(QString::fromStdString(place.string()));
        if (const auto entry = reinterpret_cast<WindowMain>(module.resolve("corvane_window_main")))
            return entry;
        std::fprintf(stderr, "corvane: the window's module does not load: %s\n",
                     qPrintable(module.errorString()));
        return nullptr;
    }
    std::fprintf(stderr, "corvane: the window's module corvane_window.so is missing: it is neither in %s nor in %s. "
                         "Install Corvane again.\n",
                 places[0].parent_path().c_str(), places[1].parent_path().c_str());
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const auto code = corvane::ui::run_servers_command(argc, argv))
        return *code;
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVANE_VERSION));
    if (const auto code = corvane::app::answer_without_window(argc, argv))
        return *code;
    const WindowMain window_main = load_window(argc > 0 ? argv[0] : nullptr);
    return window_main ? window_main(argc, argv) : 1;
}
