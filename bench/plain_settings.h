// The settings baseline: the same keys saved from and loaded into the plain window with
// QSettings in INI format, and the lists of the game's folders read anew after a load.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

class QObject;
class QWidget;

namespace bench {

class PlainSettings
{
public:
    // Finds the control of every key once, as the members of a hand-written window would be.
    explicit PlainSettings(QWidget &window);

    // Throws std::runtime_error when QSettings reports an error.
    void save(const QString &file) const;
    void load(const QString &file) const;

private:
    struct Key
    {
        QString path; // "Section/key"
        QString name; // the key alone
        QObject *control = nullptr;
    };
    QVariant value(const Key &key) const;
    void apply(const Key &key, const QVariant &value) const;
    void list_game() const;

    QWidget &window_;
    std::vector<Key> keys_;
};

} // namespace bench
