// The server list on the window: the menu item that opens it and Join, which launches the game
// as run_q does, connected to the chosen server.
#include "window/TForm_Zov.h"
#include "window/local_text.h"

#include "window/seams.h"
#include "window/servers/server_list_window.h"
#include "window/widgets/controls.h"

#include "core/launch/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

using corvane::ui::local;

void TForm_Zov::Menu_ComLn_ServersClick()
{
    if (!server_list_)
        server_list_ = new corvane::ui::ServerListWindow(
            SettingsPath,
            [this](const corvane::ui::JoinRequest &r) { corvane::ui::run_guarded([this, r] { join_server(r); }); },
            this);
    server_list_->show();
    server_list_->raise();
    server_list_->activateWindow();
}

void TForm_Zov::join_server(const corvane::ui::JoinRequest &request)
{
    Joining join{local(request.address), {}, {}};
    if (!request.mod.isEmpty()) {
        // Only a plain folder name goes to the game, and the check below then looks inside the
        // game folders, never beside or above them.
        if (const std::string why = corvane::server_game_refusal(engine_in_use(), local(request.mod));
            !why.empty()) {
            corvane::seams::warning(
                QStringLiteral("The server %1 names its game folder \"%2\", which cannot be "
                               "given to the game: %3. Nothing was started.")
                    .arg(corvane::ui::shownText(request.host), corvane::ui::shownText(request.mod),
                         QString::fromStdString(why)));
            return;
        }
        // The mod counts as there when its folder is in the data root or in a folder of the
        // player's that the engine reads.
        bool found = !GameRoot.isEmpty() && QFileInfo(QDir(GameRoot).filePath(request.mod)).isDir();
        for (const std::string &root : player_roots())
            found = found || QFileInfo(QDir(corvane::ui::fromLocal(root)).filePath(request.mod)).isDir();
        if (found) {
            join.mod = local(request.mod);
        } else if (corvane::seams::confirm(QStringLiteral("The server %1 runs the mod \"%2\", which is not in your "
                                                          "game folders. Join it without the mod?")
                                               .arg(corvane::ui::shownText(request.host), corvane::ui::shownText(request.mod))) !=
                   corvane::seams::Answer::Yes) {
            return;
        }
    }
    if (request.needsPassword) {
        const auto password = corvane::seams::askText(
            {corvane::seams::TextKind::Secret, QStringLiteral("Password"),
             QStringLiteral("The server %1 needs a password:").arg(corvane::ui::shownText(request.host)), {}});
        if (!password)
            return;
        join.password = local(*password);
        if (!corvane::password_fits(join.password)) {
            corvane::seams::warning(QStringLiteral("The game cannot be given a password with a double quote or a "
                                                   "control character."));
            return;
        }
    }
    joining_ = join;
    const auto done = qScopeGuard([this] { joining_.reset(); });
    run_q();
}
