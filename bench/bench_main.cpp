// Runs every benchmark beside its baseline and prints one table: metric, ours, baseline,
// ratio, goal. Options: --display :N also measures start-up under that X server (Xvfb);
// --only startup|lists|autoexec|settings runs one group; --quick takes fewer rounds; --once takes
// each figure once (proves the whole table runs; its figures mean little);
// --start-folder DIR only makes the program's own folder under DIR as the start-up probe gets
// it and prints the XDG_CONFIG_HOME that starts the program with it (for profiling).
#include "bench/fixtures.h"
#include "bench/measure.h"
#include "bench/plain_settings.h"
#include "bench/plain_window.h"
#include "core/archives/archive.h"
#include "window/TForm_Zov.h"
#include "window/pages/dmflags_page.h"
#include "window/pages/game_page.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

using bench::Command;
using bench::Medians;
using bench::Side;

struct Row
{
    std::string metric, ours, base, ratio, goal;
    bool met = false;
};

struct Options
{
    QString display;
    QString only;
    QString start_folder;
    bool quick = false;
    bool once = false;
};

Options options;

int rounds(int full)
{
    if (options.once)
        return 1;
    return options.quick ? std::max(3, full / 3) : full;
}

std::string format(const char *pattern, double value)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

std::string duration(double seconds)
{
    if (seconds >= 1)
        return format("%.2f s", seconds);
    if (seconds >= 0.01)
        return format("%.1f ms", seconds * 1e3);
    return format("%.2f ms", seconds * 1e3);
}

std::string count(int n)
{
    const std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

Row ratio_row(std::string metric, std::string ours, std::string base, double ratio, double goal)
{
    return {std::move(metric),     std::move(ours),         std::move(base),
            format("%.2f", ratio), format("<= %.2f", goal), ratio <= goal};
}

Row time_row(std::string metric, const Medians &m, double goal)
{
    return ratio_row(std::move(metric), duration(m.ours), duration(m.base), m.ours / m.base, goal);
}

// Growth of ours and of the baseline between two sizes; the goal holds ours' growth.
Row growth_row(std::string metric, const Medians &small, const Medians &large, double goal)
{
    const double ours = large.ours / small.ours, base = large.base / small.base;
    return {std::move(metric),           format("%.1fx", ours),         format("%.1fx", base),
            format("%.2f", ours / base), format("ours <= %.1fx", goal), ours <= goal};
}

// Growth of ours and of the baseline between two sizes; the goal holds ours' growth against
// the baseline's.
Row relative_growth_row(std::string metric, const Medians &small, const Medians &large, double goal)
{
    const double ours = large.ours / small.ours, base = large.base / small.base;
    return {std::move(metric),           format("%.1fx", ours), format("%.1fx", base), format("%.2f", ours / base),
            format("<= %.2f", goal), ours / base <= goal};
}

std::string local(const QString &s)
{
    return QFile::encodeName(s).toStdString();
}

void check_no_boxes(const char *where)
{
    const QStringList seen = bench::take_boxes();
    if (!seen.isEmpty())
        throw std::runtime_error(std::string(where) + " opened boxes: " + local(seen.join(" | ")));
}

// The handler's work plus what it left for the event loop (layout, repaint): what the user
// waits for.
void settle()
{
    QCoreApplication::processEvents();
}

// A refresh reads the lists on a thread of its own: the user waits for the handler, that
// read, and the window showing its rows.
void settle_lists(TForm_Zov &form)
{
    settle();
    for (const TFileListBox *list :
         {form.gamePage->map_FileListBox, form.gamePage->demo_FileListBox, form.gamePage->map2_FileListBox, form.gamePage->demo2_FileListBox})
        while (list->reading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
}

// ---- Start-up and memory ---------------------------------------------------------------

// The program's own folder <work>/startup/corvane with a settings file of a located game, whose
// folders hold a few maps and demos.
QString make_start_folder(const QString &work)
{
    const QString start = work + QStringLiteral("/startup/corvane");
    QDir().mkpath(start);
    const QString exe = bench::make_game_tree(work + QStringLiteral("/startup-game"));
    bench::fill_folder(work + QStringLiteral("/startup-game/baseq2/maps"), QStringLiteral(".bsp"), 20);
    bench::fill_folder(work + QStringLiteral("/startup-game/baseq2/demos"), QStringLiteral(".dm2"), 20);
    bench::write_settings(start, exe);
    return start;
}

void startup(const QString &work, std::vector<Row> &rows)
{
    const QString start = make_start_folder(work);

    struct Platform
    {
        const char *name;
        std::vector<std::pair<std::string, std::string>> env;
    };
    const std::pair<std::string, std::string> config{"XDG_CONFIG_HOME", local(QFileInfo(start).path())};
    std::vector<Platform> platforms = {{"offscreen", {{"QT_QPA_PLATFORM", "offscreen"}, config}}};
    if (!options.display.isEmpty())
        platforms.push_back(
            {"Xvfb", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", local(options.display)}, config}});

    // Two baselines: a bare window of six empty pages, and the same window as ours built the
    // plainest Qt way.
    std::vector<Row> memory;
    for (const Platform &p : platforms) {
        const Command probe{{BENCH_STARTUP_PROBE}, local(start), p.env};
        const Command minimal{{BENCH_MINIMAL_WINDOW}, local(start), p.env};
        const Command same{{BENCH_SAME_WINDOW}, local(start), p.env};
        const std::vector<double> time =
            bench::take_turns(rounds(21), {{[&] { bench::run_process(probe); }},
                                           {[&] { bench::run_process(minimal); }},
                                           {[&] { bench::run_process(same); }}});
        rows.push_back(time_row(std::string("start-up to first paint, ") + p.name, {time[0], time[1]}, 1.30));
        rows.push_back(time_row(std::string("start-up to first paint, ") + p.name + ", same window",
                                {time[0], time[2]}, 1.10));

        std::vector<double> ours, base, plain;
        const Command *const order[] = {&probe, &minimal, &same};
        std::vector<double> *const into[] = {&ours, &base, &plain};
        for (int i = 0; i < rounds(9); ++i)
            for (int k = 0; k < 3; ++k) {
                const int side = (i + k) % 3;
                into[side]->push_back(static_cast<double>(bench::peak_memory_kb(*order[side])));
            }
        const double a = bench::median(ours) / 1024, b = bench::median(base) / 1024,
                     c = bench::median(plain) / 1024;
        memory.push_back(ratio_row(std::string("peak memory of that run, ") + p.name, format("%.1f MB", a),
                                   format("%.1f MB", b), a / b, 1.30));
        memory.push_back(ratio_row(std::string("peak memory of that run, ") + p.name + ", same window",
                                   format("%.1f MB", a), format("%.1f MB", c), a / c, 1.10));
    }
    rows.insert(rows.end(), memory.begin(), memory.end());
}

// ---- Re-reading the map and demo folders -------------------------------------------------

std::vector<std::string> list_and_sort(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Listing the maps of a pak read anew (its time changed) grows with its entries, not faster:
// ten times the entries take about ten times as long.
void archive_growth(const QString &work, std::vector<Row> &rows)
{
    constexpr int Small = 16000, Large = 160000;
    auto make = [&](int entries) {
        const std::string base = local(work + QStringLiteral("/growth-%1/baseq2").arg(entries));
        std::filesystem::create_directories(base + "/maps");
        std::string pak = "PACK" + std::string("\x0c\0\0\0", 4);
        const std::uint32_t length = static_cast<std::uint32_t>(entries) * 64;
        for (int i = 0; i < 4; ++i)
            pak += static_cast<char>((length >> (8 * i)) & 0xff);
        for (int i = 0; i < entries; ++i) {
            std::string name = "maps/m" + std::to_string(1000000 + i) + ".bsp";
            name.resize(64, '\0'); // offset and length 0
            pak += name;
        }
        bench::write_bytes(base + "/pak0.pak", pak);
        return base;
    };
    const std::string small = make(Small), large = make(Large);
    auto listing = [](const std::string &base, int entries) {
        return Side{[base, entries] {
            // A new time makes the directory be read again, as after the pak changed.
            std::filesystem::last_write_time(base + "/pak0.pak",
                                             std::filesystem::file_time_type::clock::now());
            // The listing a refresh makes (list_maps gives the same rows one struct each).
            if (corvane::list_map_rows(base + "/maps", {}, corvane::Engine::Yamagi).names.size() !=
                std::size_t(entries))
                throw std::runtime_error("the pak's maps are not all listed");
        }};
    };
    const Medians m = bench::alternate(rounds(11), listing(large, Large), listing(small, Small));
    rows.push_back(time_row("list the maps of a pak read anew, " + count(Large) + " against " + count(Small) +
                                " entries",
                            m, 15));
}

// A game whose 1,000 maps all sit in baseq2/pak0.pak...pak9.pak (the archives every engine
// loads) against a game holding the same maps loose: reading the archives' directories is the
// only work the archives add to a refresh.
void archive_lists(const QString &work, std::vector<Row> &rows)
{
    constexpr int Maps = 1000, Paks = 10;
    struct Game
    {
        QString root, start;
        std::unique_ptr<TForm_Zov> form;
    };
    Game packed{work + QStringLiteral("/paks-game"), work + QStringLiteral("/paks/corvane"), {}};
    Game loose{work + QStringLiteral("/loose-game"), work + QStringLiteral("/loose/corvane"), {}};
    QStringList names;
    for (Game *game : {&packed, &loose}) {
        QDir().mkpath(game->start);
        const QString exe = bench::make_game_tree(game->root);
        if (game == &packed)
            names = bench::fill_paks(game->root + QStringLiteral("/baseq2"), Paks, Maps);
        else
            bench::write_loose_maps(game->root + QStringLiteral("/baseq2/maps"), names);
        bench::write_settings(game->start, exe);
        const bench::InFolder in(game->start);
        game->form = std::make_unique<TForm_Zov>();
        game->form->TabControl->setTabIndex(3);
        game->form->TabControlChange();
        game->form->show();
        settle();
        check_no_boxes("starting the window");
    }
    // Ten refreshes at a time, as for the small folders above.
    constexpr int Batch = 10;
    auto refresh = [](TForm_Zov &form) {
        return Side{[&form] {
            for (int k = 0; k < Batch; ++k) {
                form.refresh_listClick();
                settle_lists(form);
            }
        }};
    };
    Medians m = bench::alternate(rounds(31), refresh(*packed.form), refresh(*loose.form));
    m.ours /= Batch;
    m.base /= Batch;
    for (const Game *game : {&packed, &loose})
        if (game->form->gamePage->map_FileListBox->count() != Maps)
            throw std::runtime_error("the map list does not show the " + count(Maps) + " maps of " +
                                     local(game->root));
    check_no_boxes("refreshing the lists");
    rows.push_back(time_row("refresh maps, " + count(Maps) + " in " + std::to_string(Paks) +
                                " paks, against the same loose",
                            m, 2));
    archive_growth(work, rows);
}

void lists(const QString &work, std::vector<Row> &rows)
{
    const QString root = work + QStringLiteral("/lists-game"), start = work + QStringLiteral("/lists/corvane");
    QDir().mkpath(start);
    const QString exe = bench::make_game_tree(root);
    const QString maps = root + QStringLiteral("/baseq2/maps"),
                  demos = root + QStringLiteral("/baseq2/demos");
    bench::write_settings(start, exe);

    const bench::InFolder in(start);
    TForm_Zov form;
    form.TabControl->setTabIndex(3);
    form.TabControlChange();
    form.show();
    settle();
    check_no_boxes("starting the window");

    std::vector<Medians> results;
    const int sizes[] = {1000, 20000, 100000};
    const int size_rounds[] = {31, 15, 7};
    // Refreshes of a small folder are timed ten at a time: a run of a few milliseconds is
    // either passed over by the scheduler or not, and its median would tell which.
    const int batch[] = {10, 1, 1};
    for (int i = 0; i < 3; ++i) {
        const int n = sizes[i];
        bench::fill_folder(maps, QStringLiteral(".bsp"), n);
        bench::fill_folder(demos, QStringLiteral(".dm2"), n);
        size_t listed = 0;
        const Side refresh{[&] {
            for (int k = 0; k < batch[i]; ++k) {
                form.refresh_listClick();
                settle_lists(form);
            }
        }};
        const Side baseline{[&] {
            for (int k = 0; k < batch[i]; ++k) {
                listed = list_and_sort(local(maps)).size();
                listed += list_and_sort(local(demos)).size();
            }
        }};
        Medians m = bench::alternate(rounds(size_rounds[i]), refresh, baseline);
        m.ours /= batch[i];
        m.base /= batch[i];
        if (form.gamePage->map_FileListBox->count() != n || form.gamePage->demo_FileListBox->count() != n ||
            listed != 2 * static_cast<size_t>(n))
            throw std::runtime_error("the lists do not show the " + std::to_string(n) + " files");
        check_no_boxes("refreshing the lists");
        rows.push_back(time_row("refresh maps + demos, " + count(n) + " files each", m, 2));
        results.push_back(m);
    }
    // Linear as the plain listing is: ours grows by at most a fifth more than it does.
    rows.push_back(relative_growth_row("refresh growth 20,000 -> 100,000 files", results[1], results[2], 1.2));
    archive_lists(work, rows);
}

// ---- Rewriting autoexec.cfg ----------------------------------------------------------------

void autoexec(const QString &work, std::vector<Row> &rows)
{
    const std::string root = local(work + QStringLiteral("/autoexec-game"));
    std::filesystem::create_directories(root + "/baseq2");
    const std::string master = root + "/master.cfg", target = root + "/baseq2/autoexec.cfg",
                      copy = root + "/copy.cfg";
    const Command rewrite{{BENCH_AUTOEXEC_REWRITE, root, "baseq2"}, {}, {}};
    const Command cp{{"cp", master, copy}, {}, {}};
    const Command durable{{BENCH_DURABLE_COPY, master, copy}, {}, {}};

    struct Kind
    {
        const char *name;
        std::string (*make)(size_t);
    };
    for (const Kind kind : {Kind{"ordinary lines", bench::ordinary_script},
                            Kind{"one line of blanks and exec", bench::pathological_script}}) {
        std::vector<Medians> by_cp, by_durable;
        const int sizes[] = {1, 10, 100};
        const int size_rounds[] = {21, 11, 7};
        std::vector<Row> durable_rows;
        for (int i = 0; i < 3; ++i) {
            const std::string script = kind.make(static_cast<size_t>(sizes[i]) << 20);
            bench::write_bytes(master, script);
            // Each run starts with the disk at rest, so one side's write-back never lands in
            // another's time.
            const std::vector<double> m = bench::take_turns(
                rounds(size_rounds[i]),
                {{[&] { bench::run_process(rewrite); },
                  [&] {
                      std::filesystem::copy_file(master, target,
                                                 std::filesystem::copy_options::overwrite_existing);
                      ::sync();
                  }},
                 {[&] { bench::run_process(cp); }, [] { ::sync(); }},
                 {[&] { bench::run_process(durable); }, [] { ::sync(); }}});
            const std::string written = bench::read_bytes(target);
            if (written.size() < 19 || written.compare(written.size() - 19, 19, "exec q2config.cfg\r\n") != 0)
                throw std::runtime_error("autoexec.cfg was not rewritten");
            if (bench::read_bytes(copy) != script)
                throw std::runtime_error("the durable copy differs from its original");
            const std::string name = "autoexec.cfg " + std::to_string(sizes[i]) + " MB, " + kind.name;
            by_cp.push_back({m[0], m[1]});
            by_durable.push_back({m[0], m[2]});
            rows.push_back(time_row(name, by_cp.back(), 3));
            durable_rows.push_back(time_row(name + ", durable copy", by_durable.back(), 1.5));
        }
        rows.push_back(growth_row(std::string("autoexec.cfg growth 10 -> 100 MB, ") + kind.name, by_cp[1],
                                  by_cp[2], 12));
        rows.insert(rows.end(), durable_rows.begin(), durable_rows.end());
        rows.push_back(
            growth_row(std::string("autoexec.cfg growth 10 -> 100 MB, ") + kind.name + ", durable copy",
                       by_durable[1], by_durable[2], 12));
    }
    std::filesystem::remove_all(root);
}

// ---- Settings cycle -----------------------------------------------------------------------

void settings(const QString &work, std::vector<Row> &rows)
{
    const QString root = work + QStringLiteral("/settings-game"), start = work + QStringLiteral("/settings/corvane");
    QDir().mkpath(start);
    const QString exe = bench::make_game_tree(root);
    bench::fill_folder(root + QStringLiteral("/baseq2/maps"), QStringLiteral(".bsp"), 20);
    bench::fill_folder(root + QStringLiteral("/baseq2/demos"), QStringLiteral(".dm2"), 20);
    bench::write_settings(start, exe);
    bench::add_foreign_lines(start + QStringLiteral("/crvx.ini"), 10000);

    const bench::InFolder in(start);
    TForm_Zov form;
    form.show();
    settle();
    check_no_boxes("starting the window");
    form.savesettings(form.SettingsPath);
    const std::string bytes = bench::read_bytes(local(form.SettingsPath));
    const std::string copy = local(start + QStringLiteral("/copy.ini"));
    // The cycle is the two handlers, after one setting changed so that every save really
    // writes a new file. The repaint they leave behind, the same whatever the file holds, is
    // done between the timed runs.
    int fraglimit = form.dmflagsPage->Fraglimit->Value();
    constexpr int Batch = 4; // cycles timed together, as for the small folders above
    const Side cycle{[&] {
                         for (int k = 0; k < Batch; ++k) {
                             fraglimit = fraglimit == 10 ? 20 : 10;
                             form.dmflagsPage->Fraglimit->setValueFromCode(fraglimit);
                             form.savesettings(form.SettingsPath);
                             form.loadsettings(form.SettingsPath);
                         }
                     },
                     settle};
    const Side once{[&] {
        for (int k = 0; k < Batch; ++k) {
            bench::write_bytes(copy, bytes);
            if (bench::read_bytes(copy).size() != bytes.size())
                throw std::runtime_error("short read");
        }
    }};
    // The same keys through QSettings, from and into the plain window, in a file that starts
    // as a copy of ours and so holds the same foreign lines.
    bench::PlainWindow plain_window;
    plain_window.show();
    const bench::PlainSettings plain(plain_window);
    const QString plain_path = start + QStringLiteral("/plain.ini");
    bench::write_bytes(local(plain_path), bytes);
    plain.load(plain_path);
    plain.save(plain_path);
    settle();
    auto *plain_frags = plain_window.findChild<QSpinBox *>(QStringLiteral("fraglimit"));
    int plain_fraglimit = plain_frags->value();
    const Side qsettings{[&] {
                             for (int k = 0; k < Batch; ++k) {
                                 plain_fraglimit = plain_fraglimit == 10 ? 20 : 10;
                                 plain_frags->setValue(plain_fraglimit);
                                 plain.save(plain_path);
                                 plain_frags->setValue(0);
                                 plain.load(plain_path);
                             }
                         },
                         settle};
    std::vector<double> m = bench::take_turns(rounds(21), {cycle, once, qsettings});
    for (double &t : m)
        t /= Batch;
    check_no_boxes("saving and loading");
    const std::string after = bench::read_bytes(local(form.SettingsPath));
    if (after.find("fraglimit=" + std::to_string(fraglimit) + "\r\n") == std::string::npos ||
        form.dmflagsPage->Fraglimit->Value() != fraglimit)
        throw std::runtime_error("the settings did not go through the file");
    if (plain_frags->value() != plain_fraglimit ||
        QSettings(plain_path, QSettings::IniFormat).value(QStringLiteral("Skill/fraglimit")).toInt() !=
            plain_fraglimit)
        throw std::runtime_error("the settings did not go through the QSettings file");
    const std::string name = "savesettings + loadsettings, 10,000 foreign lines (" +
                             format("%.0f", static_cast<double>(bytes.size()) / 1024) + " KB)";
    rows.push_back(time_row(name, {m[0], m[1]}, 3));
    rows.push_back(time_row(name + ", QSettings", {m[0], m[2]}, 1.0));
}

void print(const std::vector<Row> &rows)
{
    const std::vector<std::string> head = {"metric", "ours", "baseline", "ratio", "goal", "met"};
    std::vector<size_t> width(head.size());
    auto cells = [](const Row &r) {
        return std::vector<std::string>{r.metric, r.ours, r.base, r.ratio, r.goal, r.met ? "yes" : "NO"};
    };
    for (size_t i = 0; i < head.size(); ++i)
        width[i] = head[i].size();
    for (const Row &r : rows) {
        const auto c = cells(r);
        for (size_t i = 0; i < c.size(); ++i)
            width[i] = std::max(width[i], c[i].size());
    }
    auto line = [&](const std::vector<std::string> &c) {
        std::string out = "|";
        for (size_t i = 0; i < c.size(); ++i)
            out += ' ' + c[i] + std::string(width[i] - c[i].size(), ' ') + " |";
        std::cout << out << '\n';
    };
    line(head);
    std::vector<std::string> rule;
    for (size_t w : width)
        rule.push_back(std::string(w, '-'));
    line(rule);
    for (const Row &r : rows)
        line(cells(r));
    std::cout.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--display") && i + 1 < args.size())
            options.display = args[++i];
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            options.only = args[++i];
        else if (args[i] == QLatin1String("--quick"))
            options.quick = true;
        else if (args[i] == QLatin1String("--once"))
            options.once = true;
        else if (args[i] == QLatin1String("--start-folder") && i + 1 < args.size())
            options.start_folder = args[++i];
        else {
            std::cerr
                << "usage: corvane_bench [--display :N] [--only startup|lists|autoexec|settings] [--quick|--once]\n"
                   "       corvane_bench --start-folder DIR\n";
            return 2;
        }
    }
    bench::script_seams();
    if (!options.start_folder.isEmpty()) {
        QDir().mkpath(options.start_folder);
        const QString start = make_start_folder(QFileInfo(options.start_folder).absoluteFilePath());
        std::cout << "XDG_CONFIG_HOME=" << local(QFileInfo(start).path()) << '\n';
        return 0;
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/corvane-bench-XXXXXX"));
    if (!work.isValid()) {
        std::cerr << "cannot make a temporary folder\n";
        return 1;
    }
    const QString dir = QFileInfo(work.path()).canonicalFilePath();
    // No settings of the user's to take over: the old folders are looked for under here.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir + QStringLiteral("/data")));
    std::vector<Row> rows;
    const std::pair<const char *, void (*)(const QString &, std::vector<Row> &)> groups[] = {
        {"startup", startup}, {"lists", lists}, {"autoexec", autoexec}, {"settings", settings}};
    try {
        for (const auto &[name, run] : groups) {
            if (!options.only.isEmpty() && options.only != QLatin1String(name))
                continue;
            std::cerr << "measuring " << name << "...\n";
            run(dir, rows);
        }
    } catch (const std::exception &e) {
        print(rows);
        std::cerr << "benchmark failed: " << e.what() << '\n';
        return 1;
    }
    print(rows);
    return 0;
}
