// A settings key and the control that shows it, found by the control's object name wherever
// it lives in the window, so a page owns its controls and the settings file needs no list of
// where each one is.
#pragma once

#include "core/settings/keys.h"
#include "window/named_widgets.h"

#include <initializer_list>
#include <string>
#include <string_view>

class QObject;

namespace corvane::ui {

// The object name of the control holding `key`: the key itself except for a few keys kept
// from older files ("sound_8bit" holds the 16-bit button, "skill_normal" the Hard one).
std::string_view control_name(std::string_view key);

// The control holding `key` under `root`, or null when none does (a page not built).
QObject *control_of(const QObject &root, std::string_view key);
// The same from an index of the window's named objects, for many keys at a time.
using ControlIndex = NamedChildren<QObject>;
QObject *control_of(const ControlIndex &index, std::string_view key);

// Whether `key`'s control loads straight from its stored value; radio buttons are loaded by
// their group's own step.
bool loads_plainly(const QObject &control);

// The stored form of the control's value: its check, position, index, value or text.
std::string stored_value(const QObject &control);

// Puts a stored value into `key`'s control under `root` through the control's ordinary
// setter, so that the handlers a change raises run as they would for the user. Out-of-range
// values from a hand-edited file are pulled into range or leave no selection. A key without
// a control under `root` is passed over.
void apply_stored(const QObject &root, const StoredSettings &s, std::string_view key);
void apply_stored(const QObject &root, const StoredSettings &s, std::initializer_list<std::string_view> keys);
// The same from an index of the window's named objects: a load applies many keys, and a
// findChild for each would walk the whole window each time.
void apply_stored(const ControlIndex &index, const StoredSettings &s, std::string_view key);
void apply_stored(const ControlIndex &index, const StoredSettings &s,
                  std::initializer_list<std::string_view> keys);
} // namespace corvane::ui
