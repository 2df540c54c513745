// The keys of the settings file: one table that saving and loading both follow, and the
// values of a settings file read as loading wants them.
#pragma once

#include "core/settings/profile.h"

#include <span>
#include <string>
#include <string_view>

namespace corvane {

enum class ValueForm { Boolean, Integer, String };

// What an integer's control does with a value outside [min, max], as its setter does.
enum class ValueRange {
    Free,        // any value: booleans and texts
    Nearest,     // steppers, track bars, spin edits, picture places: the nearest end
    ItemOrNone,  // combo and list boxes: no selection (-1)
    ItemOrFirst, // the tab strip and the engine menu: the first item
};

struct SettingKey
{
    std::string_view section;
    std::string_view key;
    ValueForm form;
    // What loading passes for a missing key: 1 (true) for every boolean, 0 or -1 (no
    // selection) for integers. Strings default to empty, "Game_Directory" to the start folder,
    // which only the window knows.
    int fallback;
    // The value the window shows before any settings file is loaded (booleans 1 or 0).
    int initial = 0;
    std::string_view initial_text = {};
    ValueRange range = ValueRange::Free;
    int min = 0, max = 0;
    // Steppers: the readout beside them is position / divisor with this many decimals; a
    // divisor of 1 shows the plain position. 0 for every other key.
    int readout_divisor = 0, readout_decimals = 0;
    // Radio buttons stored as flags: the keys of one group share its name.
    std::string_view radio_group = {};
};

// All 150 keys, in the order a save writes them; key names are unique across sections. The
// engine key ("Main", "engine"), the data folder ("Main", "datadir") and the last two came later;
// files written before them read as automatic, the engine's own data folder, the listed size
// and nothing left to the engine.
std::span<const SettingKey> settings_keys();
// The key of that name; throws std::out_of_range for a name not in the table.
const SettingKey &settings_key(std::string_view key);
// Its place in settings_keys(); throws std::out_of_range for a name not in the table.
std::size_t settings_key_index(std::string_view key);
// A value as the key's control takes it (see ValueRange).
int in_range(const SettingKey &key, int value);

// The notes are stored as this many lines, "line 0" to "line 28".
constexpr int StoredMemoLines = 29;
std::string memo_line_key(int line);

std::string stored_boolean(bool value);
std::string stored_integer(int value);

// One settings file read as loading reads it: each key by its form, and the key's default
// for a missing or malformed value.
class StoredSettings
{
public:
    StoredSettings() = default;
    explicit StoredSettings(std::string_view text);

    bool boolean(std::string_view key) const;
    int integer(std::string_view key) const;
    std::string text(std::string_view key, const std::string &fallback = {}) const;

private:
    ProfileReader reader_;
};

} // namespace corvane
