// The game's data where a store keeps it (the "Find game data" command and the first run's
// offer), and the dialog that tells where every file goes.
#include "window/TForm_Zov.h"
#include "window/file_places_dialog.h"
#include "window/game_watch.h"
#include "window/local_text.h"

#include "core/gamedata/gamedata.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "window/seams.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

using corvane::ui::fromLocal;
using corvane::ui::local;
using corvane::ui::shownText;

// Gives the data folder the player took, in local encoding, or an empty string when none was taken
// or when the engine chosen for this install is the original one, which cannot read another
// folder. Callers use an empty result to mean that no other data root applies.
std::string TForm_Zov::chosen_data_root(const corvane::GameInstall &install) const
{
    if (DataRoot.isEmpty() || corvane::choose_engine(install, engine_choice()) == corvane::Engine::Original)
        return {};
    return local(DataRoot);
}

// Returns true only when the player accepted a found folder and DataRoot was set from it. With
// always false, as on the first run, the search ends without any message; with always true, every
// way through ends with a message or a question.
bool TForm_Zov::offer_game_data(bool always)
{
    const corvane::Engine engine = engine_in_use();
    const QString name = QString::fromUtf8(corvane::engine_name(engine));
    const std::string current = game_install().data_root;
    // A folder counts as holding data when inspecting it as a Steam store finds the original
    // game's files.
    auto holds_data = [](const std::string &root) {
        return corvane::inspect_game_data(root, corvane::GameDataStore::Steam).original;
    };
    // On the first run only a game without data of its own is offered any.
    if (!always && (engine == corvane::Engine::Original || holds_data(current)))
        return false;
    // newer keeps the folders whose data this engine cannot read, for the closing message. usable
    // records whether any found folder could be read, including the one already in use.
    QStringList newer;
    bool usable = false;
    for (const corvane::GameDataFolder &found : corvane::find_game_data(corvane::process_environment())) {
        // The original engine is told of any original data; the others read it where it is.
        const std::string readable = engine == corvane::Engine::Original
                                         ? (found.original ? found.root : std::string())
                                         : corvane::readable_data_root(found, engine);
        // The folder shown is the readable one when there is one, else the store's own root, so a
        // 2023-only folder can still be named.
        const QString root = QDir::toNativeSeparators(fromLocal(readable.empty() ? found.root : readable));
        if (readable.empty()) {
            newer << root;
            continue;
        }
        usable = true;
        // A folder the engine already reads is not offered again, but it still counts as usable,
        // so the closing message says where the data is read.
        if (corvane::same_directory(readable, current))
            continue;
        // For the original engine, the first readable folder it is not already reading ends the
        // search with advice, because DataRoot is never set for it.
        if (engine == corvane::Engine::Original) {
            corvane::seams::information(
                QStringLiteral("The game's data is in \"%1\". %2 reads only the folder it is started in: choose "
                               "Yamagi Quake II or Q2PRO in the Engine menu to read it from there.")
                    .arg(shownText(root), name));
            return false;
        }
        const QString what = found.original
                                 ? QStringLiteral("the game data")
                                 : QStringLiteral("the 2023 release's game data (with Q2Game.kpf)");
        const corvane::seams::Answer answer = corvane::seams::confirm(
            QStringLiteral("Use %1 in \"%2\" for %3?").arg(what, shownText(root), name));
        // Cancel ends the whole offer, while No moves on to the next found folder. For example,
        // with two folders, No to the first still asks about the second.
        if (answer == corvane::seams::Answer::Cancel)
            return false;
        if (answer != corvane::seams::Answer::Yes)
            continue;
        // DataRoot is set even when the path check below fails. The result is true either way,
        // because a folder was taken.
        DataRoot = fromLocal(readable);
        // The game's folders, the lists and the config folders follow the data root.
        if (corvane::accepts_game_path(local(StartDir), local(path->text())))
            Set_Quake2_Path();
        return true;
    }
    // On the first run, a search that took nothing ends here without a message.
    if (!always)
        return false;
    // A data root taken earlier can be given back: the engine then reads its own data folder
    // and is started without the option again.
    if (!chosen_data_root(path_install()).empty()) {
        const QString own = QDir::toNativeSeparators(fromLocal(path_install().data_root));
        const corvane::seams::Answer back = corvane::seams::confirm(
            QStringLiteral("%1 reads the game data in \"%2\". Read it from the engine's own data folder, "
                           "\"%3\", again?")
                .arg(name, shownText(QDir::toNativeSeparators(fromLocal(current))), shownText(own)));
        if (back != corvane::seams::Answer::Yes)
            return false;
        // Clearing DataRoot makes chosen_data_root empty again, so the next launch's data_root
        // comparison no longer names another folder.
        DataRoot.clear();
        if (corvane::accepts_game_path(local(StartDir), local(path->text())))
            Set_Quake2_Path();
        // Giving the root back still returns false: true means only that a found folder was taken.
        return false;
    }
    // For example, if two folders hold only the 2023 release and nothing readable was found, only
    // the first one is named. The last branch is reached when a usable folder was the one already
    // in use.
    if (!newer.isEmpty() && !usable)
        corvane::seams::information(
            QStringLiteral("\"%1\" holds only the 2023 release (its rerelease folder), which %2 cannot read. "
                           "The original game's data (baseq2/pak0.pak) is not there.")
                .arg(shownText(newer.first()), name));
    else if (!usable)
        corvane::seams::information(QStringLiteral("No game data was found in Steam's or GOG's folders."));
    else
        corvane::seams::information(
            QStringLiteral("%1 reads the game data in \"%2\".")
                .arg(name, shownText(QDir::toNativeSeparators(fromLocal(current)))));
    return false;
}

// This is the check that both the missing-data dialog and the file places dialog rely on: the
// current install and engine, searched with this process's environment.
corvane::GameDataCheck TForm_Zov::game_data_check() const
{
    return corvane::check_game_data(game_install(), engine_in_use(), corvane::process_environment());
}

namespace {

// Each searched folder goes on its own line, indented four spaces, in the order the check gives.
// The Debian paragraph is added only when debian is true.
QString missingDataText(const QString &engine, const corvane::GameDataCheck &check, bool debian)
{
    QStringList folders;
    for (const std::string &folder : check.searched)
        folders << QStringLiteral("    ") + QDir::toNativeSeparators(fromLocal(folder));
    QString text = QStringLiteral("%1 will not find the game's data: it looks for baseq2's pak0.pak (or its "
                                  "loose files, such as pics/colormap.pcx) in these folders, and none holds "
                                  "it:\n%2\n\n"
                                  "\"Find game data\" looks in Steam's and GOG's folders. \"Choose a "
                                  "folder...\" takes your copy's pak0.pak wherever it lies.")
                       .arg(engine, folders.join(QLatin1Char('\n')));
    if (debian)
        text +=
            QStringLiteral("\n\nOn Debian, game-data-packager makes a package of your copy: install it, run "
                           "\"game-data-packager quake2\" with your CD or your copy's folder, then "
                           "install the package it makes.");
    // The whole message is passed through shownText once, after the Debian part has been added.
    return shownText(text);
}

} // namespace

// The data's folder as the player names it: its pak0.pak, in baseq2 below the folder to read.
static void choose_game_data_folder(TForm_Zov &form)
{
    corvane::seams::FileDialogRequest request;
    request.title = QStringLiteral("Choose pak0.pak in your copy's baseq2 folder");
    request.directory = QDir::homePath();
    request.filters = {QStringLiteral("The game's data (pak0.pak)"), QStringLiteral("All files (*)")};
    const std::optional<QString> chosen = corvane::seams::chooseFile(request);
    if (!chosen)
        return;
    // The root is taken two levels above the chosen file. For example, /games/q2/baseq2/pak0.pak
    // gives /games/q2. The check below then looks in root/baseq2, whatever the name of the folder
    // the file was chosen in.
    const QString root = QFileInfo(QFileInfo(*chosen).absolutePath()).absolutePath();
    const QString name = QString::fromUtf8(corvane::engine_name(form.engine_in_use()));
    if (!corvane::holds_game_data(corvane::join_path(local(root), "baseq2"))) {
        corvane::seams::information(
            QStringLiteral("\"%1\" is not in a baseq2 folder that holds the game's data.")
                .arg(shownText(*chosen)));
        return;
    }
    // The original engine only gets advice. Neither DataRoot nor the path is changed.
    if (form.engine_in_use() == corvane::Engine::Original) {
        corvane::seams::information(
            QStringLiteral(
                "The game's data is in \"%1\". %2 reads only the folder it is started in: copy that "
                "baseq2 folder's files into \"%3\", or choose Yamagi Quake II or Q2PRO in the "
                "Engine menu to read them from there.")
                .arg(shownText(QDir::toNativeSeparators(root)), name,
                     shownText(QDir::toNativeSeparators(form.GameRoot + QStringLiteral("/baseq2")))));
        return;
    }
    // DataRoot is set before the path check, as in offer_game_data.
    form.DataRoot = root;
    if (corvane::accepts_game_path(local(form.StartDir), local(form.path->text())))
        form.Set_Quake2_Path();
}

// Returns true when the data is found or the player starts anyway. It returns false when the
// player cancels, when the program ended while the dialog was open, or when the rounds run out.
bool TForm_Zov::offer_missing_game_data(bool launching)
{
    const QString name = QString::fromUtf8(corvane::engine_name(engine_in_use()));
    // Each way taken is checked again; a player going round in circles is let go at last.
    for (int round = 0; round < 8 && !ended_; ++round) {
        const corvane::GameDataCheck check = game_data_check();
        if (check.found)
            return true;
        GameDataDialog box(missingDataText(name, check, corvane::debian_system()), launching, this);
        corvane::seams::showDialog(box);
        // The dialog can return after the program has ended; its result is then ignored.
        if (ended_)
            return false;
        switch (box.result()) {
        case GameDataDialog::StartAnyway:
            return true;
        case GameDataDialog::FindGameData:
            offer_game_data(true);
            break;
        case GameDataDialog::ChooseFolder:
            choose_game_data_folder(*this);
            break;
        // Any other result, such as closing the box, stops the launch.
        default:
            return false;
        }
    }
    // After eight rounds without data, the launch does not go on.
    return false;
}

// Returns true when the launch may go on. The checks run in order: unwritable config folders
// first, then missing data, then Q2PRO's menu.
bool TForm_Zov::prepare_launch()
{
    // A game never located, or whose folder has gone, has no folders to check: the launch
    // says so itself.
    if (GameRoot.isEmpty() || !corvane::can_enter_directory(local(GameRoot)))
        return true;
    const corvane::GameInstall install = game_install();
    const corvane::Engine engine = engine_in_use();
    const corvane::UserEnvironment env = corvane::process_environment();
    const QString name = QString::fromUtf8(corvane::engine_name(engine));
    // There is one question for each folder that cannot be written, and any answer but Yes stops
    // the launch at that folder.
    for (const corvane::UnwritableFolder &place :
         corvane::unwritable_config_folders(install, engine, env, local(GameName))) {
        const QString folder = shownText(QDir::toNativeSeparators(fromLocal(place.folder)));
        // A package folder is explained by its owner. Any other folder gets the reason the write
        // failed, in local encoding.
        const QString why =
            place.package
                ? QStringLiteral("%1 reads its scripts only from \"%2\", a folder of the system's packages, "
                                 "which Corvane does not write into.")
                      .arg(name, folder)
                : QStringLiteral("Corvane cannot write into \"%1\": %2.")
                      .arg(folder, shownText(QString::fromLocal8Bit(place.why)));
        const corvane::seams::Answer answer = corvane::seams::confirm(
            why +
            QStringLiteral("\n\nSo q2config.cfg and the autoexec.cfg line that runs it cannot be written "
                           "where the game reads them, and the game would start without the settings "
                           "shown here. Start it anyway?"));
        if (ended_ || answer != corvane::seams::Answer::Yes)
            return false;
    }
    if (!offer_missing_game_data(true))
        return false;
    // Q2PRO told to read another data folder loses its own, which holds its menu.
    if (engine == corvane::Engine::Q2pro && !chosen_data_root(path_install()).empty()) {
        // An empty string means the menu was linked. Any other value is the failure text shown
        // below.
        const std::string failure = corvane::keep_q2pro_menu(
            path_install().data_root, corvane::search_roots(game_install(), engine, env));
        if (!failure.empty())
            corvane::seams::warning(
                QStringLiteral("Q2PRO's menu (q2pro.menu) could not be linked where it reads "
                               "the game's data (%1): Escape may open no menu in the game.")
                    .arg(shownText(QString::fromLocal8Bit(failure))));
    }
    // The program may have ended while the warning was open, and then no launch follows.
    return !ended_;
}

void TForm_Zov::Menu_FindGameDataClick()
{
    // The result is ignored. Passing true makes every outcome end with a message.
    offer_game_data(true);
}

void TForm_Zov::Menu_FilePlacesClick()
{
    const corvane::GameInstall install = game_install();
    const corvane::Engine engine = engine_in_use();
    const std::string game = local(GameName);
    // The first config root is where the engine writes. Without one, the writes go into the data
    // root, under the game's folder.
    const std::vector<std::string> roots = engine_config_roots();
    // Where the engine writes: its per-user folder, or its data folder when it has none.
    const std::string writes = corvane::join_path(roots.empty() ? install.data_root : roots.front(), game);
    // The name of the screenshot folder depends on the engine: only Q2PRO uses screenshots.
    const char *screenshots = engine == corvane::Engine::Q2pro ? "screenshots" : "scrnshot";
    // Where the engine finds its data, or that it finds none.
    const corvane::GameDataCheck data = game_data_check();
    // The rows are shown in this order, with the data first. When data is found, its row is the
    // folder of the file that was found; when it is missing, the row is the install's data root.
    std::vector<FilePlacesDialog::Place> places = {
        data.found
            ? FilePlacesDialog::Place{QStringLiteral("Game data"), QFileInfo(fromLocal(data.found_in)).path()}
            : FilePlacesDialog::Place{QStringLiteral("Game data: MISSING, not in any folder the engine "
                                                     "searches (Command Line, Find game data)"),
                                      fromLocal(install.data_root)},
        {QStringLiteral("Scripts read first (autoexec.cfg, q2config.cfg)"), fromLocal(writes)},
        {QStringLiteral("config.cfg written by the game"), fromLocal(writes)},
        {QStringLiteral("Demos recorded"), fromLocal(corvane::join_path(writes, "demos"))},
        {QStringLiteral("Screenshots"), fromLocal(corvane::join_path(writes, screenshots))},
        {QStringLiteral("The engine's own console log (when logfile is set)"),
         fromLocal(engine == corvane::Engine::Q2pro ? corvane::join_path(writes, "logs") : writes)},
        {QStringLiteral("Corvane's settings (crvx.ini)"), StartDir},
    };
    // What the game printed in its last runs, kept by Corvane itself; none without a home.
    const QString game_log = corvane::ui::GameWatch::logPath();
    // There is no row for the game log when GameWatch gives no path.
    if (!game_log.isEmpty())
        places.push_back({QStringLiteral("The game's log (game.log)"), QFileInfo(game_log).path()});
    // Each folder is normalized for display. For example, a/./b/ becomes a/b.
    for (auto &place : places)
        place.folder = QDir::cleanPath(place.folder);
    FilePlacesDialog dialog(
        QStringLiteral("Where files go: %1").arg(QString::fromUtf8(corvane::engine_name(engine))), places, this);
    corvane::seams::showDialog(dialog);
}
