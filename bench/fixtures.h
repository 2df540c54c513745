// What the benchmarks work on, made in temporary folders: game trees with folders of maps and
// demos, maps inside PAK archives, start folders with a settings file, autoexec.cfg scripts of a given size.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>

namespace bench {

// Makes `dir`, named <config>/corvane, the window's own folder for a scope: XDG_CONFIG_HOME
// points at its parent, and the current folder is `dir` itself.
class InFolder
{
public:
    explicit InFolder(const QString &dir)
        : previous_(QDir::currentPath()), config_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(QFileInfo(dir).path()));
        QDir::setCurrent(dir);
    }
    ~InFolder()
    {
        QDir::setCurrent(previous_);
        qputenv("XDG_CONFIG_HOME", config_);
    }

private:
    QString previous_;
    QByteArray config_;
};

// Every box a window opens is a fault here (a first-run dialog, a failed load): the seams
// record their texts instead of waiting for a click, and `take_boxes` hands them over.
void script_seams();
QStringList take_boxes();

// <root>/quake2 (an empty executable file) and <root>/baseq2/{maps,demos}. Returns the game's
// path.
QString make_game_tree(const QString &root);

// Brings `dir` to `count` files named "<random letters of both cases><ext>"; names are
// reproducible and come in no sorted order.
void fill_folder(const QString &dir, const QString &ext, int count);

// Writes `paks` archives <dir>/pak0.pak... holding `count` small maps in all, and returns the
// maps' names (no folder, no extension), reproducible and in no sorted order.
QStringList fill_paks(const QString &dir, int paks, int count);

// Writes the same maps as loose files <dir>/<name>.bsp.
void write_loose_maps(const QString &dir, const QStringList &names);

// Writes `start`/crvx.ini as the program itself saves it once it has located the game at
// `exe`, so that starting with `start` as its own folder asks nothing. `start` is named
// <config>/corvane.
void write_settings(const QString &start, const QString &exe);

// Appends `count` lines that are not the program's own: keys of another tool in a section of
// its own and foreign keys inside the program's sections.
void add_foreign_lines(const QString &settings, int count);

// autoexec.cfg texts of `bytes` bytes: ordinary console lines, or a single line of runs of
// blanks and "exec q2config.cfg".
std::string ordinary_script(std::size_t bytes);
std::string pathological_script(std::size_t bytes);

void write_bytes(const std::string &path, const std::string &bytes);
std::string read_bytes(const std::string &path);

} // namespace bench
