// The game's command line: a plain snapshot of the controls it depends on, and the one function
// that turns it into the program, its argument list and the text shown to the user.
#pragma once

#include "core/engines/engine.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The Command Line menu's stand-ins for the game's own demos in the demo lists' index; they
// name no row of the list.
constexpr int StandardDemo1 = -2; // demo1.dm2
constexpr int StandardDemo2 = -3; // demo2.dm2

// One list's choice: its selected index (-1 for none) and the selected file's name without
// its folder (empty when no file is selected).
struct ListChoice
{
    int index = -1;
    std::string name;
};

struct LaunchSnapshot
{
    Engine engine = Engine::Original; // spells the switches and the demo recording
    std::string start_dir;            // a relative `path` is taken against it
    std::string path;                 // the text of `path` as typed
    bool sound_on = true;
    bool joystick = false;
    bool mouse_on = true;
    bool map = false;
    bool set_game = false;
    bool demo_rec = false;
    bool command_line = false;
    int map_row = -1; // map_ListBox
    ListChoice map_file, map2_file, demo_file, demo2_file;
    std::string game_name = "baseq2";
    // The game's data folder when it is not the engine's own (found where a store keeps it);
    // empty: the engine's own.
    std::string data_root;
    std::string demo_rec_name;
    std::string command;
    // A server to join ("host:port"): the game connects instead of loading a map or demo, with
    // the password, when there is one, in the variable the engines send to the server.
    std::string connect;
    std::string password;
};

struct LaunchCommand
{
    std::string program;                // absolute path, never looked up on PATH
    std::vector<std::string> arguments; // each word its own argument; nothing is quoted
    std::string display;                // the same command as one text, pieces joined by blanks
    // Why the game cannot be started as asked: a name no form of this engine's command line
    // carries whole. Empty when it can.
    std::string refusal;
};

LaunchCommand build_launch_command(const LaunchSnapshot &snapshot);

// Whether the game can be given this server password whole: the original engine and Yamagi
// Quake II read a "+set" as console text, where a double quote or a control character would
// end the value and start a command of its own.
bool password_fits(std::string_view password);

// Why this engine would not take `name` whole as its game folder; empty when it would.
std::string game_folder_refusal(Engine engine, std::string_view name);

// The same for the game folder a server names: only a plain folder name is taken from a
// stranger, one that every engine reads as a folder of its own and nothing else.
std::string server_game_refusal(Engine engine, std::string_view name);

// The game's name for a row of the standard map list; empty outside rows 0 to 52.
std::string standard_map_name(int row);

// Splits the extra command text into the game's arguments: at white space (blanks, tabs, line
// ends) outside double quotes, keeping every other character as typed, quotes included. Single quotes and
// backslashes are ordinary characters; a double quote left open runs to the end of the text.
std::vector<std::string> split_command_words(std::string_view text);

} // namespace corvane
