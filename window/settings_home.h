// Corvane's own folder: where its settings file, named copies, sound samples and a q2config.cfg
// without a game live, whatever folder the program was started from.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace corvane::ui {

// What the folder is made from: the environment's values as they stand (empty when unset).
struct HomeInputs
{
    std::string config_home;  // XDG_CONFIG_HOME
    std::string data_home;    // XDG_DATA_HOME
    std::string state_home;   // XDG_STATE_HOME
    std::string home;         // HOME
    std::string account_home; // the account's home in the user database
};

// The environment's values now.
HomeInputs home_inputs();

// $XDG_CONFIG_HOME/corvane when that is absolute, else <home>/.config/corvane with HOME, or
// failing it the account's home; a home that is not absolute or is the root does not count.
// Empty when no home counts; `why` then says what was wrong.
std::string config_folder(const HomeInputs &in, std::string *why = nullptr);

// Corvane's folder of logs: $XDG_STATE_HOME/corvane when that is absolute, else
// <home>/.local/state/corvane. Empty without a home.
std::string state_folder(const HomeInputs &in);

// Where earlier versions kept the settings of the desktop menu's start: $XDG_DATA_HOME/corvane,
// else <home>/.local/share/corvane. Empty without a home.
std::string old_data_folder(const HomeInputs &in);

struct SettingsHome
{
    QString folder;   // absolute, native separators, never empty
    QString warning;  // for a box at start: no home, or the folder could not be made
    QStringList notes; // for the notes: what was taken over from where
};

// The folder open_settings_home() would use, as it stands now: nothing is made, moved or put
// back. Empty when there is no home.
QString settings_folder(const HomeInputs &in, const QString &programFolder);

// Finds the folder (the program's own folder when a crvx.ini stands there, else the config
// folder), makes it, takes over the settings of an earlier version's places when it has none,
// and puts back any built-in sample that is missing there.
SettingsHome open_settings_home(const HomeInputs &in, const QString &programFolder);

} // namespace corvane::ui
