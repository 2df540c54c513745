// The widgets under a window by object name, found in one walk of its tree: for a handler that
// looks up many controls at a time, where a findChild for each walks the whole tree each time.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QWidget>

namespace corvane::ui {

template <class T> class NamedChildren
{
public:
    explicit NamedChildren(const QObject &root) { add_children(root); }

    // The object that root.findChild<T *>(name) would find: of several of one name, a nearer
    // one before one further down, and an earlier child's before a later one's.
    T *find(const QString &name) const { return widgets_.value(name, nullptr); }

private:
    void add_children(const QObject &parent)
    {
        const QObjectList &children = parent.children();
        for (QObject *child : children)
            if (auto *w = qobject_cast<T *>(child)) {
                const QString name = w->objectName();
                if (!name.isEmpty() && !widgets_.contains(name))
                    widgets_.insert(name, w);
            }
        for (QObject *child : children)
            add_children(*child);
    }

    QHash<QString, T *> widgets_;
};

using NamedWidgets = NamedChildren<QWidget>;

} // namespace corvane::ui
