// The game's own values on the window: taking a modern engine's settings into the controls,
// and before each launch what the player changed in any engine's game since the last,
// keeping the settings the controls cannot show out of q2config.cfg, and the screen sizes the
// engine in use takes.
#include "window/TForm_Zov.h"
#include "window/named_widgets.h"
#include "window/pages/info_page.h"
#include "window/pages/opengl_page.h"
#include "window/local_text.h"

#include "core/config/q2config.h"
#include "core/config/screen_size.h"
#include "core/engine_values/engine_script.h"
#include "core/engine_values/listen.h"
#include "core/engine_values/start_up.h"
#include "core/engine_values/take_settings.h"
#include "core/launch/command_line.h"
#include "core/settings/file_replace.h"
#include "core/listings/listing.h"
#include "core/location/locate.h"
#include "window/seams.h"
#include "window/settings_home.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QLineEdit>

using corvane::ui::fromLocal;
using corvane::ui::local;

namespace {

// The number of the original engine's modes, counted once when the program starts;
// resolutionEditingFinished accepts a listed entry for the original engine only when its index is
// below this count.
const int OriginalModeCount = static_cast<int>(corvane::original_modes().size());

} // namespace

std::vector<std::string> TForm_Zov::engine_script_folders() const
{
    // Where the engine looks for its scripts: the game's folder, then the base game's, in each
    // folder it reads first, then its data.
    std::vector<std::string> folders;
    // Folders from the config roots come first and the data root comes last. With no config roots,
    // only the data root's folders are returned. For example, roots A and D with the game "mymod"
    // give A/mymod, A/baseq2, D/mymod, D/baseq2.
    std::vector<std::string> roots = engine_config_roots();
    roots.push_back(game_install().data_root);
    for (const std::string &root : roots) {
        folders.push_back(corvane::join_path(root, local(GameName)));
        // When the game is the base game itself, each root gives a single folder, so no folder is
        // listed twice.
        if (GameName != QLatin1String("baseq2"))
            folders.push_back(corvane::join_path(root, "baseq2"));
    }
    return folders;
}

QStringList TForm_Zov::take_game_settings()
{
    // A refused game path or the original engine returns an empty list before anything is read, so
    // the controls and LeftToEngine stay as they were.
    if (!corvane::accepts_game_path(local(StartDir), local(path->text())))
        return {};
    const corvane::Engine engine = engine_in_use();
    if (engine == corvane::Engine::Original)
        return {};
    corvane::FoundStartUp start = corvane::find_start_up(engine, engine_script_folders());
    // The found scripts' command line is replaced by the arguments this window's own launch would
    // pass, so the values are read as that launch would start the engine.
    start.scripts.command_line = corvane::build_launch_command(launch_snapshot()).arguments;
    QStringList read;
    // Only the player's files go into the list that is returned. An empty list with a modern
    // engine means no player file was found, and Menu_Config_TakeClick reports that as the
    // engine's defaults.
    for (const std::string &script : start.player_files)
        read << fromLocal(script);
    const corvane::TakenSettings taken =
        corvane::take_engine_settings(engine, corvane::start_up_values(engine, start.scripts), config_snapshot());
    apply_settings_values(taken.stored);
    // The set is replaced as a whole, not merged. listen_to_game, by contrast, only removes and
    // adds single variables.
    LeftToEngine = taken.left_to_engine;
    // Refreshes the tooltips and marks, so the new LeftToEngine shows on the controls.
    update_engine_display();
    return read;
}

namespace {

// Where the last launch of one engine folder is kept: a file of Corvane's state per engine
// and folder. Empty without a home.
QString memory_path(corvane::Engine engine, const std::string &folder)
{
    // With no state folder or no folder name, the result is empty, and launch_place's callers take
    // an empty memory as a reason to stop.
    const std::string state = corvane::ui::state_folder(corvane::ui::home_inputs());
    if (state.empty() || folder.empty())
        return {};
    const std::string_view engine_name = corvane::engine_name(engine);
    // The NUL byte between engine name and folder keeps pairs apart that would otherwise join to
    // the same bytes, such as "ab"+"c" and "a"+"bc". The first 16 hex characters of the SHA-1
    // become the file's name under engines/.
    const QByteArray key = QByteArray(engine_name.data(), static_cast<qsizetype>(engine_name.size())) + '\0' +
                           QByteArray::fromStdString(folder);
    return fromLocal(state) + QStringLiteral("/engines/") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16)) +
           QStringLiteral(".txt");
}

// The engine's script folders and the file of their last launch: none before the game is
// located.
struct LaunchPlace
{
    std::vector<std::string> folders;
    QString memory;
};

LaunchPlace launch_place(const TForm_Zov &form, corvane::Engine engine)
{
    LaunchPlace place;
    // An empty GameRoot or a refused path leaves both the folders and the memory empty.
    if (form.GameRoot.isEmpty() || !corvane::accepts_game_path(local(form.StartDir), local(form.path->text())))
        return place;
    place.folders = form.engine_script_folders();
    // The memory is keyed by the first folder, which is the game folder of the first config root,
    // or of the data root when there are no config roots.
    if (!place.folders.empty())
        place.memory = memory_path(engine, place.folders.front());
    return place;
}

// A note for the player in the first free line of the notes, else after the last.
void add_note(QPlainTextEdit *memo, const QString &note)
{
    // Split keeps empty lines, so an empty memo gives one empty entry that the note replaces. A
    // trailing newline also leaves a free last line, and lines of only spaces count as free.
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().isEmpty()) {
            lines[i] = note;
            memo->setPlainText(lines.join(QLatin1Char('\n')));
            return;
        }
    memo->appendPlainText(note);
}

QString names(const std::vector<std::string> &list)
{
    QStringList out;
    for (const std::string &n : list)
        out << QString::fromStdString(n);
    // The names are joined with commas and passed through shownText as one text.
    return corvane::ui::shownText(out.join(QStringLiteral(", ")));
}

} // namespace

void TForm_Zov::listen_to_game()
{
    const corvane::Engine engine = engine_in_use();
    const auto [folders, memory] = launch_place(*this, engine);
    if (memory.isEmpty())
        return;
    // Reads what remember_launch stored for this engine and folder. A missing or unparsable file
    // changes nothing.
    const std::optional<std::string> text = corvane::read_script(local(memory));
    const std::optional<corvane::LaunchMemory> last = text ? corvane::parse_memory(*text) : std::nullopt;
    if (!last)
        return;
    // The start-up values are found without the window's command line, the same way
    // remember_launch records them.
    const corvane::FoundStartUp start = corvane::find_start_up(engine, folders);
    const corvane::Heard heard = corvane::listen_to_game(
        engine, *last, corvane::start_up_values(engine, start.scripts), start.player_names, config_snapshot());
    // When nothing was taken and nothing was kept, the controls, LeftToEngine and the notes are
    // all left alone.
    if (heard.taken_names.empty() && heard.kept_names.empty())
        return;
    apply_settings_values(heard.stored);
    // Variables the game changed and that were taken back leave the set first. Inserting
    // heard.left afterwards means a variable named in both lists ends up left to the engine.
    for (const std::string &v : heard.taken)
        LeftToEngine.erase(v);
    LeftToEngine.insert(heard.left.begin(), heard.left.end());
    update_engine_display();
    const QString name = QString::fromUtf8(corvane::engine_name(engine));
    // Each kind of change adds its own line to the info page's notes, naming the engine and the
    // settings.
    if (!heard.taken_names.empty())
        add_note(infoPage->Memo1, QStringLiteral("Taken from %1, changed in the game: %2.").arg(name, names(heard.taken_names)));
    if (!heard.kept_names.empty())
        add_note(infoPage->Memo1, QStringLiteral("Changed in %1 and here too, kept as set here: %2.")
                            .arg(name, names(heard.kept_names)));
}

void TForm_Zov::remember_launch()
{
    const corvane::Engine engine = engine_in_use();
    const auto [folders, memory] = launch_place(*this, engine);
    if (memory.isEmpty())
        return;
    corvane::LaunchMemory m;
    // Records the scripts' start-up values without the launch's command line, unlike
    // take_game_settings, together with the values q2config.cfg gets from the current controls.
    m.engine = corvane::start_up_values(engine, corvane::find_start_up(engine, folders).scripts);
    m.written = corvane::written_values(config_snapshot(), engine);
    // Kept quietly: without it the next launch only listens less.
    if (QDir().mkpath(QFileInfo(memory).absolutePath()))
        corvane::replace_file(local(memory), corvane::memory_text(m));
}

void TForm_Zov::mark_left_settings(corvane::Engine engine)
{
    // A property that marks the widgets styled here, so that only those are cleared again and a
    // style set elsewhere is not wiped.
    static const char *const Marked = "corvaneLeftToEngine";
    corvane::EngineValues values;
    // The engine's values are read only when something is left and the path is accepted. Otherwise
    // values stays empty, and a left control says "<engine>'s own".
    if (!LeftToEngine.empty() && corvane::accepts_game_path(local(StartDir), local(path->text()))) {
        corvane::StartUp start = corvane::find_start_up(engine, engine_script_folders()).scripts;
        start.command_line = corvane::build_launch_command(launch_snapshot()).arguments;
        values = corvane::start_up_values(engine, start);
    }
    const QString name = QString::fromUtf8(corvane::engine_name(engine));
    const corvane::ui::NamedWidgets named(*this);
    for (const corvane::SettingReading &r : corvane::setting_readings(engine)) {
        // A control is treated as left only when the engine reads its variable and that variable
        // is in LeftToEngine.
        const bool left = r.read && LeftToEngine.contains(r.variable);
        QString value;
        if (left) {
            QStringList parts;
            // Each of the setting's names that has a value gives one "name value" part, and the
            // parts are joined with commas.
            for (const std::string_view n : r.names)
                if (const auto it = values.find(n); it != values.end())
                    parts << QString::fromUtf8(n.data(), static_cast<int>(n.size())) + QLatin1Char(' ') +
                                 corvane::ui::shownText(fromLocal(it->second));
            value = parts.isEmpty() ? QStringLiteral("%1's own").arg(name) : parts.join(QStringLiteral(", "));
        }
        for (const QString &control : QString::fromUtf8(r.controls).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QWidget *w = named.find(control);
            if (!w)
                continue;
            if (left) {
                // Not the window's value: the control stands apart, and says what the game uses.
                const QString text = QStringLiteral("The game uses %1 (left to %2).").arg(value, name);
                // The text is appended to the tooltip rather than replacing it.
                // update_engine_display resets each tooltip just before it calls this, so the line
                // does not build up across its refreshes.
                w->setToolTip(w->toolTip().isEmpty() ? text : w->toolTip() + QLatin1Char('\n') + text);
                w->setAccessibleDescription(text);
                // The selector names the control itself, so the dashed border does not spread to
                // its child widgets. It replaces any style sheet the widget had.
                w->setStyleSheet(QStringLiteral("#%1 { border: 1px dashed palette(highlight); }").arg(control));
                w->setProperty(Marked, true);
            } else if (w->property(Marked).toBool()) {
                w->setAccessibleDescription(QString());
                w->setStyleSheet(QString());
                w->setProperty(Marked, false);
            }
        }
    }
}

void TForm_Zov::Menu_Config_TakeClick()
{
    const QString engine = QString::fromUtf8(corvane::engine_name(engine_in_use()));
    // The game path is checked before the engine, so a missing game is reported even with the
    // original engine chosen.
    if (!corvane::accepts_game_path(local(StartDir), local(path->text()))) {
        corvane::seams::information(QStringLiteral("Quake2 not found!"));
        return;
    }
    if (engine_in_use() == corvane::Engine::Original) {
        corvane::seams::information(
            QStringLiteral("%1 keeps no settings of its own apart from these; nothing was changed.").arg(engine));
        return;
    }
    const QStringList read = take_game_settings();
    QStringList left;
    for (const std::string &v : LeftToEngine)
        left << QString::fromStdString(v);
    // An empty read means take_game_settings found no player file. Several files are joined with
    // "and".
    QString text = read.isEmpty() ? QStringLiteral("The settings are %1's defaults.").arg(engine)
                                  : QStringLiteral("The settings are taken from %1.")
                                        .arg(corvane::ui::shownText(read.join(QStringLiteral(" and "))));
    // Lists every variable still left to the engine after the take, by its variable name.
    if (!left.isEmpty())
        text += QStringLiteral("\nLeft as %1 has them until you change them: %2.").arg(engine, left.join(QStringLiteral(", ")));
    corvane::seams::information(text);
}

void TForm_Zov::watch_left_settings(QWidget &root)
{
    const corvane::ui::NamedWidgets named(root);
    // The original engine's readings supply the controls to watch, for every setting.
    for (const corvane::SettingReading &r : corvane::setting_readings(corvane::Engine::Original)) {
        // The variable is copied into a string the lambda owns, so the connection keeps its own
        // copy after the loop ends.
        const std::string variable(r.variable);
        auto give_back = [this, variable] {
            // The display is refreshed only when the variable was actually left to the engine.
            if (LeftToEngine.erase(variable) != 0)
                update_engine_display();
        };
        for (const QString &name : QString::fromUtf8(r.controls).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QWidget *w = named.find(name);
            // clicked, actionTriggered, activated and textEdited come from the player's own
            // actions rather than from values set in code.
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                connect(button, &QAbstractButton::clicked, this, give_back);
            else if (auto *stepper = qobject_cast<TUpDown *>(w))
                connect(stepper, &TUpDown::pressed, this, give_back);
            else if (auto *slider = qobject_cast<QAbstractSlider *>(w))
                connect(slider, &QAbstractSlider::actionTriggered, this, give_back);
            else if (auto *spin = qobject_cast<QSpinBox *>(w))
                connect(spin, &QSpinBox::valueChanged, this, give_back);
            else if (auto *combo = qobject_cast<QComboBox *>(w)) {
                connect(combo, &QComboBox::activated, this, give_back);
                connect(combo->lineEdit(), &QLineEdit::textEdited, this, give_back);
            }
        }
    }
}

void TForm_Zov::resolutionEditingFinished()
{
    corvane::ui::OpenGLPage &page = *openglPage;
    const QString typed = page.resolution->currentText();
    const bool original = engine_in_use() == corvane::Engine::Original;
    const int index = page.resolution->itemIndex();
    // The typed text still equals the selected entry. That entry is kept when a modern engine is
    // in use, or for the original engine when its index lies among the original modes.
    if (index >= 0 && page.resolution->itemText(index) == typed && (!original || index < OriginalModeCount)) {
        page.keep_resolution();
        return;
    }
    const std::optional<corvane::ScreenSize> size = corvane::parse_screen_size(local(typed));
    // A parsed size is taken by any modern engine, but by the original engine only when it matches
    // one of its modes. The list then holds no selected index, shown as -1, with the size in
    // size_text's form, such as "1366 X 768".
    if (size && (!original || corvane::original_mode_of(*size))) {
        page.set_resolution(-1, corvane::size_text(*size));
        return;
    }
    // Refused: the list goes back to the choice it had.
    page.restore_resolution();
    QString why;
    switch (corvane::screen_size_problem(local(typed))) {
    // None means the text is a valid size that only the original engine refused.
    case corvane::ScreenSizeProblem::None:
        why = QStringLiteral("Quake II takes only its ten modes, up to 1600 X 1200. Choose one of them, or "
                             "another engine in the Command Line menu.");
        break;
    case corvane::ScreenSizeProblem::TooSmall:
        why = QStringLiteral("\"%1\" is too small: a screen size is at least 320 X 200.");
        break;
    case corvane::ScreenSizeProblem::TooLarge:
        why = QStringLiteral("\"%1\" is too large: a screen size is at most 16384 X 16384.");
        break;
    case corvane::ScreenSizeProblem::NotASize:
        why =
            QStringLiteral("\"%1\" is not a screen size. Type it as width X height, for example 1366 X 768.");
        break;
    }
    // Only the messages that quote the input get the typed text filled in.
    corvane::seams::information(why.contains(QLatin1String("%1")) ? why.arg(corvane::ui::shownText(typed))
                                                                  : why);
}
