/*
 * Binds stored settings keys to the window's controls. A key is mapped to a control's object name,
 * the control is found under a root object or in a ControlIndex, and its value is either read out
 * in stored text form or set from StoredSettings. Both directions dispatch on the control's
 * concrete type. A type neither direction handles throws std::logic_error.
 */
#include "window/settings_binding.h"

#include "window/local_text.h"
#include "window/widgets/controls.h"
#include "window/widgets/filelists.h"
#include "window/widgets/updown.h"

#include <QAction>
#include <algorithm>
#include <stdexcept>

namespace corvane::ui {

// A few keys are held by a control of another name; for example, "sound_8bit" is read from and
// written to "sound_16bit". Every other key is its own control's name.
std::string_view control_name(std::string_view key)
{
    if (key == "sound_8bit")
        return "sound_16bit";
    if (key == "sound_11kHz")
        return "sound_22kHz";
    if (key == "skill_normal")
        return "skill_hard";
    if (key == "fraglimit")
        return "Fraglimit";
    if (key == "timelimit")
        return "Timelimit";
    return key;
}

QObject *control_of(const QObject &root, std::string_view key)
{
    const std::string_view name = control_name(key);
    // The explicit length is needed because a string_view need not end in a null.
    return root.findChild<QObject *>(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
}

QObject *control_of(const ControlIndex &index, std::string_view key)
{
    const std::string_view name = control_name(key);
    return index.find(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
}

// Radio buttons are the only type this rejects; apply_to has no branch for them and would throw.
bool loads_plainly(const QObject &control)
{
    return !dynamic_cast<const TRadioButton *>(&control);
}

std::string stored_value(const QObject &c)
{
    if (auto *w = dynamic_cast<const TCheckBox *>(&c))
        return stored_boolean(w->isChecked());
    if (auto *w = dynamic_cast<const QAction *>(&c))
        return stored_boolean(w->isChecked());
    if (auto *w = dynamic_cast<const TRadioButton *>(&c))
        return stored_boolean(w->isChecked());
    if (auto *w = dynamic_cast<const TUpDown *>(&c))
        return stored_integer(w->position());
    if (auto *w = dynamic_cast<const TTrackBar *>(&c))
        return stored_integer(w->value());
    if (auto *w = dynamic_cast<const TComboBox *>(&c))
        return stored_integer(w->itemIndex());
    if (auto *w = dynamic_cast<const TSpinEdit *>(&c))
        return stored_integer(w->Value());
    if (auto *w = dynamic_cast<const TEdit *>(&c))
        return local(w->text());
    if (auto *w = dynamic_cast<const TListBox *>(&c))
        return stored_integer(w->itemIndex());
    // The Command Line menu's marks in a demo list are no file and no selection.
    if (auto *w = dynamic_cast<const TFileListBox *>(&c))
        return stored_integer(w->selectedRow());
    // Reaching here means a control of a type with no stored form, treated as a programming error.
    throw std::logic_error("no stored form for control " + c.objectName().toStdString());
}

namespace {

void apply_to(QObject *c, const StoredSettings &s, std::string_view key)
{
    // A key whose control is not found is skipped silently.
    if (!c)
        return;
    if (auto *w = dynamic_cast<TCheckBox *>(c)) {
        w->setState(s.boolean(key));
    } else if (auto *w = dynamic_cast<QAction *>(c)) {
        w->setChecked(s.boolean(key));
    } else if (auto *w = dynamic_cast<TUpDown *>(c)) {
        // The stepper's click handler writes its readout.
        w->setPosition(s.integer(key));
        // Running the click handler by hand keeps the readout in step with the loaded position; it
        // is skipped when no handler is set.
        if (w->OnClick)
            w->OnClick();
    } else if (auto *w = dynamic_cast<TTrackBar *>(c)) {
        w->setPositionFromCode(s.integer(key));
    } else if (auto *w = dynamic_cast<TComboBox *>(c)) {
        w->setItemIndex(s.integer(key));
    } else if (auto *w = dynamic_cast<TSpinEdit *>(c)) {
        w->setValueFromCode(s.integer(key));
    } else if (auto *w = dynamic_cast<TEdit *>(c)) {
        w->setTextFromCode(fromLocal(s.text(key)));
    } else if (auto *w = dynamic_cast<TListBox *>(c)) {
        w->setItemIndex(s.integer(key));
    } else if (auto *w = dynamic_cast<TFileListBox *>(c)) {
        // Stored values below -1 load as -1; for example, -5 becomes -1.
        w->setItemIndex(std::max(-1, s.integer(key)));
    } else {
        // Radio buttons land here, as does any other unhandled type.
        throw std::logic_error("settings key loaded by its own step: " + std::string(key));
    }
}

} // namespace

void apply_stored(const QObject &root, const StoredSettings &s, std::string_view key)
{
    apply_to(control_of(root, key), s, key);
}

void apply_stored(const QObject &root, const StoredSettings &s, std::initializer_list<std::string_view> keys)
{
    // Keys are applied in the given order; an unhandled type throws and leaves the later keys
    // unapplied.
    for (const std::string_view key : keys)
        apply_stored(root, s, key);
}

void apply_stored(const ControlIndex &index, const StoredSettings &s, std::string_view key)
{
    apply_to(control_of(index, key), s, key);
}

void apply_stored(const ControlIndex &index, const StoredSettings &s,
                  std::initializer_list<std::string_view> keys)
{
    // Same order and failure rule as the root-object overload.
    for (const std::string_view key : keys)
        apply_stored(index, s, key);
}

} // namespace corvane::ui
