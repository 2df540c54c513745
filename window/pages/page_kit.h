// What the pages share when they build their controls: names after the fields, captions,
// and the designed text colours the window keeps readable on a dark desktop.
#pragma once

#include <QColor>
#include <algorithm>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <initializer_list>

#include "core/common/readout.h"
#include "window/widgets/controls.h"

namespace corvane::ui::page_kit {

// Names a control after its field, so tests and accessibility tools find it.
template <typename W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A stepper's readout text: its position by the readout rule.
inline QString readout(int position, int divisor, int width, int decimals)
{
    return QString::fromStdString(corvane::updownClick(position, divisor, width, decimals));
}

// A caption beside a control; it keeps to its text's width, so a larger font widens it.
inline QLabel *caption(const QString &text, QWidget *parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(align);
    return l;
}

// Paints a control's text in `color`; a disabled control keeps the desktop's greyed text, as
// it does without a colour of its own.
inline void paintText(QWidget *w, const QColor &color)
{
    QPalette pal = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, color);
        pal.setColor(group, QPalette::ButtonText, color);
    }
    w->setPalette(pal);
}

// A control's own text colour. The window turns it lighter where a dark desktop palette
// would not let it read (the "designedTextColor" property is what it looks for).
inline void setTextColor(QWidget *w, const QColor &color)
{
    w->setProperty("designedTextColor", color);
    paintText(w, color);
}

// Controls a master box switches on and off together.
inline void enable(std::initializer_list<QWidget *> controls, bool enabled)
{
    for (QWidget *c : controls)
        c->setEnabled(enabled);
}

// A stepper's readout is white while its stepper is on, silver while it is off.
inline void colour(std::initializer_list<TReadout *> readouts, bool active)
{
    static const QColor ActiveReadout(0xFF, 0xFF, 0xFF);
    static const QColor GreyedReadout(0xC0, 0xC0, 0xC0);
    for (TReadout *r : readouts)
        r->setColor(active ? ActiveReadout : GreyedReadout);
}

// Keeps a control at least at its size of design, and never smaller than its text needs:
// a minimum set plainly would hold a larger font's text to the design size. A control in a
// row keeps its design's height instead, taller only as its font's lines need: the style's
// own height for a check box or a readout would leave the page no room.
class AtLeast : public QObject
{
public:
    enum class Height { AtLeast, Row };

    AtLeast(QWidget *w, QSize design, Height height = Height::AtLeast)
        : QObject(w), widget_(w), design_(design), height_(height)
    {
        w->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != widget_ || (event->type() != QEvent::FontChange && event->type() != QEvent::StyleChange))
            return false;
        // The control takes the change first (a label forgets the size of its old text), then
        // its minimum follows.
        watched->event(event);
        apply();
        return true;
    }

private:
    void apply()
    {
        if (height_ == Height::Row) {
            widget_->setMinimumWidth(0);
            widget_->setMinimumWidth(std::max(design_.width(), widget_->minimumSizeHint().width()));
            widget_->setFixedHeight(std::max(design_.height(), widget_->fontMetrics().height() + 2));
            return;
        }
        widget_->setMinimumSize(QSize(0, 0));
        widget_->setMinimumSize(design_.expandedTo(widget_->minimumSizeHint()));
    }
    QWidget *widget_;
    QSize design_;
    Height height_;
};

inline void atLeast(QWidget *w, int width, int height)
{
    new AtLeast(w, QSize(width, height));
}

inline void row(QWidget *w, int width, int height)
{
    new AtLeast(w, QSize(width, height), AtLeast::Height::Row);
}

} // namespace corvane::ui::page_kit
