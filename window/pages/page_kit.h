// What the pages share when they build their controls: names after the fields, captions,
// and the designed text colours the window keeps readable on a dark desktop.
#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace corvane::ui::page_kit {

// Names a control after its field, so tests and accessibility tools find it.
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A caption beside a control; it keeps to its text's width, so a larger font widens it.
inline QLabel *caption(const QString &text, QWidget *parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(align);
    return l;
}

// A control's own text colour. The window turns it lighter where a dark desktop palette
// would not let it read (the "designedTextColor" property is what it looks for).
inline void setTextColor(QWidget *w, const QColor &color)
{
    w->setProperty("designedTextColor", color);
    QPalette pal = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, color);
        pal.setColor(group, QPalette::ButtonText, color);
    }
    w->setPalette(pal);
}

} // namespace corvane::ui::page_kit
