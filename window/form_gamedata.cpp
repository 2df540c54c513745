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

using corvane::ui::fromLocal;
using corvane::ui::local;
using corvane::ui::shownText;

std::string TForm_Zov::chosen_data_root(const corvane::GameInstall &install) const
{
    if (DataRoot.isEmpty() || corvane::choose_engine(install, engine_choice()) == corvane::Engine::Original)
        return {};
    return local(DataRoot);
}

bool TForm_Zov::offer_game_data(bool always)
{
    const corvane::Engine engine = engine_in_use();
    const QString name = QString::fromUtf8(corvane::engine_name(engine));
    const std::string current = game_install().data_root;
    auto holds_data = [](const std::string &root) {
        return corvane::inspect_game_data(root, corvane::GameDataStore::Steam).original;
    };
    // On the first run only a game without data of its own is offered any.
    if (!always && (engine == corvane::Engine::Original || holds_data(current)))
        return false;
    QStringList newer;
    bool usable = false;
    for (const corvane::GameDataFolder &found : corvane::find_game_data(corvane::process_environment())) {
        const QString root = QDir::toNativeSeparators(fromLocal(found.root));
        if (!found.original) {
            newer << root;
            continue;
        }
        usable = true;
        if (corvane::same_directory(found.root, current))
            continue;
        if (engine == corvane::Engine::Original) {
            corvane::seams::information(
                QStringLiteral("The game's data is in \"%1\". %2 reads only the folder it is started in: choose "
                               "Yamagi Quake II or Q2PRO in the Engine menu to read it from there.")
                    .arg(shownText(root), name));
            return false;
        }
        const corvane::seams::Answer answer = corvane::seams::confirm(
            QStringLiteral("Use the game data in \"%1\" for %2?").arg(shownText(root), name));
        if (answer == corvane::seams::Answer::Cancel)
            return false;
        if (answer != corvane::seams::Answer::Yes)
            continue;
        DataRoot = fromLocal(found.root);
        // The game's folders, the lists and the config folders follow the data root.
        if (corvane::accepts_game_path(local(StartDir), local(path->text())))
            Set_Quake2_Path();
        return true;
    }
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
        DataRoot.clear();
        if (corvane::accepts_game_path(local(StartDir), local(path->text())))
            Set_Quake2_Path();
        return false;
    }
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

void TForm_Zov::Menu_FindGameDataClick()
{
    offer_game_data(true);
}

void TForm_Zov::Menu_FilePlacesClick()
{
    const corvane::GameInstall install = game_install();
    const corvane::Engine engine = engine_in_use();
    const std::string game = local(GameName);
    const std::vector<std::string> roots = engine_config_roots();
    // Where the engine writes: its per-user folder, or its data folder when it has none.
    const std::string writes = corvane::join_path(roots.empty() ? install.data_root : roots.front(), game);
    const char *screenshots = engine == corvane::Engine::Q2pro ? "screenshots" : "scrnshot";
    std::vector<FilePlacesDialog::Place> places = {
        {QStringLiteral("Game data"), fromLocal(install.data_root)},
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
    if (!game_log.isEmpty())
        places.push_back({QStringLiteral("The game's log (game.log)"), QFileInfo(game_log).path()});
    for (auto &place : places)
        place.folder = QDir::cleanPath(place.folder);
    FilePlacesDialog dialog(
        QStringLiteral("Where files go: %1").arg(QString::fromUtf8(corvane::engine_name(engine))), places, this);
    corvane::seams::showDialog(dialog);
}
