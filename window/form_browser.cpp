// The "Game, map, demo" tab on the window: the file and directory lists, mod switching,
// recording and deleting.
#include "window/TForm_Zov.h"
#include "window/pages/game_page.h"
#include "window/local_text.h"

#include "core/common/text.h"
#include "core/engines/engine.h"
#include "core/listings/content.h"
#include "core/listings/listing.h"
#include "window/browser/list_refresh.h"
#include "window/seams.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>

using corvane::ui::fromLocal;
using corvane::ui::local;

// Lists the player's own config folders for the installed game and the engine in use, leaving out
// any that is the same directory as the data root, so callers never meet the data root twice. Each
// call asks game_install and engine_in_use afresh, so the result follows a change of engine.
std::vector<std::string> TForm_Zov::player_roots() const
{
    const corvane::GameInstall install = game_install();
    const corvane::Engine engine = engine_in_use();
    std::vector<std::string> roots;
    // The loop variable is a non-const reference into the temporary vector, so std::move hands
    // each kept string over without a copy; the temporary lives until the loop ends.
    for (std::string &root : corvane::config_roots(install, engine, corvane::process_environment()))
        if (!corvane::same_directory(root, install.data_root))
            roots.push_back(std::move(root));
    return roots;
}

// Gives the directory list extra game folders from the player's roots, but only while the folder
// shown is the data root itself; anywhere else the result is empty. Each folder name is offered
// once: names already under the data root, and names met in an earlier player root, are skipped.
// For example, with the data root holding baseq2 and ctf and a player root holding baseq2 and
// mymod, only the full path of mymod under the player root is returned.
QStringList TForm_Zov::player_game_folders(const QString &shown) const
{
    // Asked while the game is being located too, before GameRoot is set: the data root that
    // GameRoot is about to become decides.
    const std::string data = game_install().data_root;
    if (!corvane::same_directory(local(shown), data))
        return {};
    const std::vector<std::string> players = player_roots();
    std::vector<std::string> known;
    // A data root that cannot be listed leaves known empty, so every player folder is offered
    // rather than the whole call failing.
    try {
        known = corvane::list_subdirectories(data);
    } catch (const std::runtime_error &) {
    }
    QStringList more;
    for (const std::string &player : players) {
        std::vector<std::string> games;
        try {
            games = corvane::list_subdirectories(player);
        } catch (const std::runtime_error &) {
            continue; // the player has not played this engine yet
        }
        for (const std::string &game : games) {
            if (std::find(known.begin(), known.end(), game) != known.end())
                continue;
            // Recording the name here keeps a later player root from offering a folder of the same
            // name again.
            known.push_back(game);
            more << fromLocal(corvane::join_path(player, game));
        }
    }
    return more;
}

// Re-reads the four file lists. The special demo value is dropped first, then each list gets its
// player folders ahead of the game's own, the map lists get the engine whose archives they show,
// and the refresh is started with the current root and game name. The ListRefresh object is made
// on the first call only and restarted on every later one.
void TForm_Zov::refresh_listClick()
{
    // The order is map, demo, map2, demo2: it matches the index of ahead below and the order
    // handed to ListRefresh.
    TFileListBox *const lists[] = {gamePage->map_FileListBox, gamePage->demo_FileListBox, gamePage->map2_FileListBox, gamePage->demo2_FileListBox};
    // The game's own demo chosen by the Command Line menu is no file of the lists: a re-read
    // drops it, so no later launch plays it unseen. Only the re-read that the menu's own move
    // of the directory list causes keeps it.
    if (!keep_standard_demo_)
        for (TFileListBox *list : lists)
            if (list->itemIndex() < -1)
                list->setItemIndex(-1);
    const std::string root = local(GameRoot);
    // The engine reads the player's own folders first: their maps and demos are listed too.
    std::array<QStringList, 4> ahead;
    // With GameRoot empty no player roots are asked, so no list gets folders ahead. dirs[i] goes
    // to ahead[i], so each player root adds to each list in the order above, and earlier roots
    // come first.
    for (const std::string &player : GameRoot.isEmpty() ? std::vector<std::string>() : player_roots()) {
        const auto dirs = corvane::list_directories(player, local(GameName));
        for (size_t i = 0; i < dirs.size(); ++i)
            ahead[i] << fromLocal(dirs[i]);
    }
    for (size_t i = 0; i < ahead.size(); ++i)
        lists[i]->setFoldersAhead(ahead[i]);
    // The map lists show the maps of the archives the engine in use loads.
    for (TFileListBox *list : {gamePage->map_FileListBox, gamePage->map2_FileListBox})
        list->setArchiveEngine(engine_in_use());
    if (!list_refresh_)
        list_refresh_ = new corvane::ui::ListRefresh({lists[0], lists[1], lists[2], lists[3]}, this);
    list_refresh_->start(root, local(GameName));
}

// Handles a change of the chosen directory. If it lies inside a game under the data root or under
// one of the player's roots, GameName becomes that game's name and the mod controls are shown,
// unless the name is baseq2. Otherwise the controls are hidden, GameName falls back to baseq2 and
// the directory list goes back to GameRoot. The lists are re-read in both cases.
void TForm_Zov::Game_DirectoryChange()
{
    const QString dir = gamePage->Game_Directory->directory();
    // A game folder of the player's own lies outside the data root but belongs to the game.
    std::string root = local(GameRoot);
    // root is switched to the player root that holds the directory, so the test below and
    // game_name measure from there.
    if (!GameRoot.isEmpty() && !corvane::inside_game(local(dir), root))
        for (const std::string &player : player_roots())
            if (corvane::inside_game(local(dir), player))
                root = player;
    if (corvane::inside_game(local(dir), root)) {
        GameName = fromLocal(corvane::game_name(local(dir), root));
        // The comparison ignores case: choosing the base game folder leaves the mod controls as
        // they were.
        if (GameName.compare(QLatin1String("baseq2"), Qt::CaseInsensitive) != 0) {
            gamePage->set_game->setState(true);
            gamePage->set_game->setEnabled(true);
            gamePage->show_mod_lists(true);
        }
    } else {
        gamePage->set_game->setState(false);
        gamePage->set_game->setEnabled(false);
        gamePage->show_mod_lists(false);
        // A selected row in a mod list is about to be hidden, so the selection moves to the first
        // entry of map_ListBox.
        if (gamePage->map2_FileListBox->selectedRow() >= 0 || gamePage->demo2_FileListBox->selectedRow() >= 0)
            gamePage->map_ListBox->setItemIndex(0);
        GameName = QStringLiteral("baseq2");
        gamePage->Game_Directory->setDirectory(GameRoot);
    }
    refresh_listClick();
}

// Acts only when set_game has just been unticked: it greys itself out and returns the directory
// list to GameRoot with baseq2 as the game. Ticking it does nothing here.
void TForm_Zov::set_gameClick()
{
    if (gamePage->set_game->isChecked())
        return;
    gamePage->set_game->setEnabled(false);
    GameName = QStringLiteral("baseq2");
    gamePage->Game_Directory->setDirectory(GameRoot);
}

QString TForm_Zov::game_name(const QString &dir) const
{
    return fromLocal(corvane::game_name(local(dir), local(GameRoot)));
}

// Ticks map and clears the other four lists, so only one pick is left to start; the four handlers
// below follow the same pattern for their own list.
void TForm_Zov::map_ListBoxClick()
{
    gamePage->map->setState(true);
    gamePage->map_FileListBox->setItemIndex(-1);
    gamePage->demo_FileListBox->setItemIndex(-1);
    gamePage->map2_FileListBox->setItemIndex(-1);
    gamePage->demo2_FileListBox->setItemIndex(-1);
}

void TForm_Zov::map_FileListBoxClick()
{
    gamePage->map->setState(true);
    gamePage->map_ListBox->setItemIndex(-1);
    gamePage->demo_FileListBox->setItemIndex(-1);
    gamePage->map2_FileListBox->setItemIndex(-1);
    gamePage->demo2_FileListBox->setItemIndex(-1);
}

void TForm_Zov::map2_FileListBoxClick()
{
    gamePage->map->setState(true);
    gamePage->map_ListBox->setItemIndex(-1);
    gamePage->demo_FileListBox->setItemIndex(-1);
    gamePage->map_FileListBox->setItemIndex(-1);
    gamePage->demo2_FileListBox->setItemIndex(-1);
}

void TForm_Zov::demo_FileListBoxClick()
{
    // A demo picked to play and demo recording are not both left on: picking one unticks
    // recording.
    gamePage->map->setState(true);
    gamePage->demo_rec->setState(false);
    gamePage->map_ListBox->setItemIndex(-1);
    gamePage->map_FileListBox->setItemIndex(-1);
    gamePage->map2_FileListBox->setItemIndex(-1);
    gamePage->demo2_FileListBox->setItemIndex(-1);
}

void TForm_Zov::demo2_FileListBoxClick()
{
    gamePage->map->setState(true);
    gamePage->demo_rec->setState(false);
    gamePage->map_ListBox->setItemIndex(-1);
    gamePage->map_FileListBox->setItemIndex(-1);
    gamePage->map2_FileListBox->setItemIndex(-1);
    gamePage->demo_FileListBox->setItemIndex(-1);
}

// Selects as a single click would, then run_q starts with that choice; the four handlers below do
// the same for their lists.
void TForm_Zov::map_ListBoxDblClick()
{
    map_ListBoxClick();
    run_q();
}

void TForm_Zov::map_FileListBoxDblClick()
{
    map_FileListBoxClick();
    run_q();
}

void TForm_Zov::map2_FileListBoxDblClick()
{
    map2_FileListBoxClick();
    run_q();
}

void TForm_Zov::demo_FileListBoxDblClick()
{
    demo_FileListBoxClick();
    run_q();
}

void TForm_Zov::demo2_FileListBoxDblClick()
{
    demo2_FileListBoxClick();
    run_q();
}

// With map ticked and nothing picked, the first entry of map_ListBox is chosen so there is
// something to start; unticking map clears all five lists.
void TForm_Zov::mapClick()
{
    if (gamePage->map->isChecked()) {
        // A special demo value of the Command Line menu is no file the user picked.
        if (gamePage->map_ListBox->itemIndex() < 0 && gamePage->map_FileListBox->selectedRow() < 0 &&
            gamePage->demo_FileListBox->selectedRow() < 0 && gamePage->map2_FileListBox->selectedRow() < 0 &&
            gamePage->demo2_FileListBox->selectedRow() < 0)
            gamePage->map_ListBox->setItemIndex(0);
    } else {
        gamePage->map_ListBox->setItemIndex(-1);
        gamePage->map_FileListBox->setItemIndex(-1);
        gamePage->demo_FileListBox->setItemIndex(-1);
        gamePage->map2_FileListBox->setItemIndex(-1);
        gamePage->demo2_FileListBox->setItemIndex(-1);
    }
}

// Unticking recording enables Timedemo again. Ticking it cleans the name, refuses an empty one,
// clears both demo lists, picks the first map if no map is picked, and unticks and disables
// Timedemo.
void TForm_Zov::demo_recClick()
{
    if (!gamePage->demo_rec->isChecked()) {
        gamePage->Timedemo->setEnabled(true);
        return;
    }
    // The empty test runs on the name after Space_Replace, and the cleaned text is written back to
    // the field.
    gamePage->demo_rec_name->setTextFromCode(Space_Replace(gamePage->demo_rec_name->text()));
    if (gamePage->demo_rec_name->text().isEmpty()) {
        corvane::seams::information(QStringLiteral("Enter demo name"));
        return;
    }
    gamePage->demo_FileListBox->setItemIndex(-1);
    gamePage->demo2_FileListBox->setItemIndex(-1);
    if (gamePage->map_ListBox->itemIndex() < 0 && gamePage->map_FileListBox->selectedRow() < 0 &&
        gamePage->map2_FileListBox->selectedRow() < 0) {
        gamePage->map_ListBox->setItemIndex(0);
        gamePage->map->setState(true);
    }
    gamePage->Timedemo->setEnabled(false);
    gamePage->Timedemo->setState(false);
}

// Keeps demo_rec usable only while the name is non-empty; emptying the name also unticks it.
void TForm_Zov::demo_rec_nameChange()
{
    gamePage->demo_rec_name->setTextFromCode(Space_Replace(gamePage->demo_rec_name->text()));
    if (!gamePage->demo_rec_name->text().isEmpty()) {
        gamePage->demo_rec->setEnabled(true);
    } else {
        gamePage->demo_rec->setEnabled(false);
        gamePage->demo_rec->setState(false);
    }
}

// Deletes the selected file of each file list in turn, one question per file; a file inside an
// archive is refused with a message. After any deletion map_ListBox goes back to its first entry.
// The lists are re-read once at the end, then map is unticked if nothing is left selected.
void TForm_Zov::Delete_fileClick()
{
    for (TFileListBox *list : {gamePage->demo_FileListBox, gamePage->map_FileListBox, gamePage->demo2_FileListBox, gamePage->map2_FileListBox}) {
        if (list->selectedRow() < 0)
            continue;
        const QString file = list->fileName();
        // A non-empty archive path marks a row that comes from an archive rather than a loose
        // file.
        if (const QString archive = list->archiveOf(list->selectedRow()); !archive.isEmpty()) {
            corvane::seams::information(
                QStringLiteral("\"%1\" lies inside \"%2\" with the other files of that archive, so it "
                               "cannot be deleted on its own.")
                    .arg(corvane::ui::shownText(list->items().at(list->selectedRow())),
                         corvane::ui::shownText(QDir::toNativeSeparators(archive))));
            continue;
        }
        const QString question =
            QStringLiteral("Delete \"%1\"?").arg(corvane::ui::shownText(QDir::toNativeSeparators(file)));
        if (corvane::seams::confirm(question) != corvane::seams::Answer::Yes)
            continue;
        // file was read before the question, so the path deleted is the one named in it.
        corvane::delete_file(local(file));
        gamePage->map_ListBox->setItemIndex(0);
    }
    refresh_listClick();
    untick_map_without_selection();
}

void TForm_Zov::reread_game_folders()
{
    // A mod folder made since the list was built shows now.
    gamePage->Game_Directory->reread();
    refresh_listClick();
    untick_map_without_selection();
}

// Unticks map when it is ticked but nothing would start: map_ListBox has no entry chosen and every
// file list is at exactly -1.
void TForm_Zov::untick_map_without_selection()
{
    if (!gamePage->map->isChecked() || gamePage->map_ListBox->itemIndex() >= 0)
        return;
    // A row, or the Command Line menu's special demo value, is still something to start.
    for (const TFileListBox *list : {gamePage->map_FileListBox, gamePage->demo_FileListBox, gamePage->map2_FileListBox, gamePage->demo2_FileListBox})
        if (list->itemIndex() != -1)
            return;
    gamePage->map->setState(false);
}

// Converts to the local encoding, applies space_replace and converts back.
QString TForm_Zov::Space_Replace(const QString &text) const
{
    return fromLocal(corvane::space_replace(local(text)));
}
