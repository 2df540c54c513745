/*
 * Saves and loads a window's settings through QSettings in INI format. The constructor pairs each
 * key of corvane::settings_keys with the control it lives in, found by object name, and builds its
 * "section/key" path; value reads a key's state out of its control by key name or control type,
 * and apply writes a stored value back. save writes every key and syncs to disk. load applies the
 * stored values and rebuilds the memo from its line keys, then list_game refills the folder lists
 * and selects their stored rows.
 */
#include "bench/plain_settings.h"

#include "core/settings/keys.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>
#include <stdexcept>

namespace bench {

namespace {

// Prefix of the keys that each hold one line of Memo1; the number after it is the line's index.
const QLatin1String MemoLine("line ");

// The control a key lives in: the one named after it, or after its stem ("gun_img.top" is the
// place of the picture "gun_img", "set_game_enabled" the state of "set_game").
QObject *control_of(QWidget &window, const QString &name)
{
    QString control = name;
    if (name.startsWith(MemoLine))
        control = QStringLiteral("Memo1");
    else if (name.startsWith(QLatin1String("gun_img.")))
        control = QStringLiteral("gun_img");
    else if (name == QLatin1String("set_game_enabled"))
        control = QStringLiteral("set_game");
    // findChild searches all descendants by object name, so a key without a control throws while
    // the object is built, not while it saves.
    if (QObject *found = window.findChild<QObject *>(control))
        return found;
    throw std::runtime_error("the plain window has no control " + control.toStdString());
}

} // namespace

PlainSettings::PlainSettings(QWidget &window) : window_(window)
{
    // Keys keep the order of settings_keys, which is the order of saving and of the memo's lines
    // on load.
    for (const corvane::SettingKey &k : corvane::settings_keys()) {
        Key key;
        key.name = QString::fromLatin1(k.key.data(), static_cast<qsizetype>(k.key.size()));
        // A section "S" and key "k" give the path "S/k", QSettings' form for a key inside an INI
        // section.
        key.path = QString::fromLatin1(k.section.data(), static_cast<qsizetype>(k.section.size())) +
                   QLatin1Char('/') + key.name;
        key.control = control_of(window, key.name);
        keys_.push_back(std::move(key));
    }
}

QVariant PlainSettings::value(const Key &key) const
{
    QObject *c = key.control;
    if (key.name.startsWith(MemoLine)) {
        const QStringList lines = static_cast<QPlainTextEdit *>(c)->toPlainText().split(QLatin1Char('\n'));
        const int line = key.name.mid(MemoLine.size()).toInt();
        return line < lines.size() ? lines[line] : QString();
    }
    if (key.name == QLatin1String("gun_img.top"))
        return static_cast<QWidget *>(c)->y();
    if (key.name == QLatin1String("gun_img.left"))
        return static_cast<QWidget *>(c)->x();
    if (key.name == QLatin1String("set_game_enabled"))
        return static_cast<QWidget *>(c)->isEnabled();
    // Game_Directory is tested before the type checks because its value is the dynamic property
    // "directory", not a list row.
    if (key.name == QLatin1String("Game_Directory"))
        return c->property("directory");
    // QActionGroup is tested before QAction; with nothing checked, indexOf(nullptr) gives -1.
    if (auto *g = qobject_cast<QActionGroup *>(c))
        return static_cast<int>(g->actions().indexOf(g->checkedAction()));
    if (auto *a = qobject_cast<QAction *>(c))
        return a->isChecked();
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        return b->isChecked();
    if (auto *d = qobject_cast<QDoubleSpinBox *>(c))
        return d->value();
    if (auto *s = qobject_cast<QSpinBox *>(c))
        return s->value();
    if (auto *s = qobject_cast<QAbstractSlider *>(c))
        return s->value();
    if (auto *b = qobject_cast<QComboBox *>(c))
        return b->currentIndex();
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->text();
    if (auto *l = qobject_cast<QListWidget *>(c))
        return l->currentRow();
    if (auto *t = qobject_cast<QTabWidget *>(c))
        return t->currentIndex();
    // A control of any other type has no value and throws, while apply leaves it untouched.
    throw std::runtime_error("no value for " + key.path.toStdString());
}

void PlainSettings::apply(const Key &key, const QVariant &value) const
{
    QObject *c = key.control;
    if (key.name == QLatin1String("gun_img.top")) {
        auto *w = static_cast<QWidget *>(c);
        w->move(w->x(), value.toInt());
    } else if (key.name == QLatin1String("gun_img.left")) {
        auto *w = static_cast<QWidget *>(c);
        w->move(value.toInt(), w->y());
    } else if (key.name == QLatin1String("set_game_enabled")) {
        static_cast<QWidget *>(c)->setEnabled(value.toBool());
    } else if (key.name == QLatin1String("Game_Directory")) {
        c->setProperty("directory", value.toString());
    } else if (auto *g = qobject_cast<QActionGroup *>(c)) {
        // value() gives a null pointer for an index out of range, so such a stored index checks
        // nothing.
        if (QAction *a = g->actions().value(value.toInt()))
            a->setChecked(true);
    } else if (auto *a = qobject_cast<QAction *>(c)) {
        a->setChecked(value.toBool());
    } else if (auto *b = qobject_cast<QAbstractButton *>(c)) {
        b->setChecked(value.toBool());
    } else if (auto *d = qobject_cast<QDoubleSpinBox *>(c)) {
        d->setValue(value.toDouble());
    } else if (auto *s = qobject_cast<QSpinBox *>(c)) {
        s->setValue(value.toInt());
    } else if (auto *s = qobject_cast<QAbstractSlider *>(c)) {
        s->setValue(value.toInt());
    } else if (auto *b = qobject_cast<QComboBox *>(c)) {
        b->setCurrentIndex(value.toInt());
    } else if (auto *e = qobject_cast<QLineEdit *>(c)) {
        e->setText(value.toString());
    } else if (auto *l = qobject_cast<QListWidget *>(c)) {
        // The row goes into the property "storedRow" instead of the list, because list_game clears
        // and refills the list and only then selects that row.
        l->setProperty("storedRow", value.toInt());
    } else if (auto *t = qobject_cast<QTabWidget *>(c)) {
        t->setCurrentIndex(value.toInt());
    }
}

void PlainSettings::save(const QString &file) const
{
    QSettings settings(file, QSettings::IniFormat);
    for (const Key &key : keys_)
        settings.setValue(key.path, value(key));
    // sync performs the write and sets status, so the status is checked only after it.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error("QSettings cannot write " + file.toStdString());
}

void PlainSettings::load(const QString &file) const
{
    {
        // The inner scope destroys the QSettings object before list_game runs.
        QSettings settings(file, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            throw std::runtime_error("QSettings cannot read " + file.toStdString());
        QStringList notes;
        for (const Key &key : keys_) {
            const QVariant stored = settings.value(key.path);
            // A line key missing from the file becomes an empty line, so Memo1 gets one line per
            // line key.
            if (key.name.startsWith(MemoLine))
                notes << stored.toString();
            else if (stored.isValid())
                apply(key, stored);
        }
        window_.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))
            ->setPlainText(notes.join(QLatin1Char('\n')));
    }
    list_game();
}

// The folder lists as a load shows them: the game folder's sub-folders, its maps and demos,
// each sorted without regard to case, with the stored row selected.
void PlainSettings::list_game() const
{
    // The folder holding the path in the "path" line edit: "/g/quake2" gives "/g".
    const QString root =
        QFileInfo(window_.findChild<QLineEdit *>(QStringLiteral("path"))->text()).absolutePath();
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    auto fill = [&](const char *name, const QStringList &entries) {
        auto *list = window_.findChild<QListWidget *>(QLatin1String(name));
        list->clear();
        list->addItems(entries);
        // A list whose storedRow was never set reads it as 0 and selects its first entry.
        list->setCurrentRow(list->property("storedRow").toInt());
    };
    // Sub-folders of the root, without "." and "..".
    fill("Game_Directory", QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, order));
    fill(
        "map_FileListBox",
        QDir(root + QStringLiteral("/baseq2/maps")).entryList({QStringLiteral("*.bsp")}, QDir::Files, order));
    fill("demo_FileListBox", QDir(root + QStringLiteral("/baseq2/demos"))
                                 .entryList({QStringLiteral("*.dm2")}, QDir::Files, order));
}

} // namespace bench
