/*
 * Implements a clamped integer stepper built from two auto-repeating arrow buttons in a vertical
 * layout. Arrow clicks, the arrow keys and the mouse wheel all go through press(), which moves the
 * position one step, emits pressed() and then runs OnClick. setPosition clamps silently and raises
 * nothing.
 */
#include "window/widgets/updown.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace corvane::ui {

// min_ is clamped to the 16-bit range and max_ to at least min_: min 5 with max 2 gives the range
// 5..5, so a requested position of 9 becomes 5.
TUpDown::TUpDown(int min, int max, int position, QWidget *parent)
    : QWidget(parent), min_(qBound(-32768, min, 32767)), max_(qBound(min_, max, 32767)), position_(min_)
{
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setIconSize(QSize(7, 7));
        layout->addWidget(b);
    }
    // This runs after both buttons exist, because setPosition calls updateArrows, which enables
    // them.
    setPosition(position);
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    connect(up_, &QToolButton::clicked, this, [this] { run_guarded([this] { press(+1); }); });
    connect(down_, &QToolButton::clicked, this, [this] { run_guarded([this] { press(-1); }); });
}

void TUpDown::setPosition(int position)
{
    position_ = qBound(min_, qBound(-32768, position, 32767), max_);
    updateArrows();
}

void TUpDown::setName(const QString &name)
{
    setAccessibleName(name);
    up_->setAccessibleName(name + QStringLiteral(", up"));
    down_->setAccessibleName(name + QStringLiteral(", down"));
}

void TUpDown::press(int direction)
{
    // At a bound the clamp keeps the position unchanged, but pressed() and OnClick still run.
    setPosition(position_ + (direction > 0 ? 1 : -1));
    emit pressed();
    if (OnClick)
        OnClick();
}

void TUpDown::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Right)
        run_guarded([this] { press(+1); });
    else if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Left)
        run_guarded([this] { press(-1); });
    else
        QWidget::keyPressEvent(event);
}

void TUpDown::wheelEvent(QWheelEvent *event)
{
    // Only the sign of the delta counts: each wheel event moves one step, however large the turn.
    const int dy = event->angleDelta().y();
    if (dy != 0)
        run_guarded([this, dy] { press(dy > 0 ? +1 : -1); });
    // The event is accepted even when dy is zero, so it does not pass on to the parent.
    event->accept();
}

void TUpDown::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateArrows();
}

void TUpDown::updateArrows()
{
    // Arrows stay pressable at the bounds, as the stepper's own click still fires there;
    // they only look inactive when the whole stepper is disabled.
    up_->setEnabled(isEnabled());
    down_->setEnabled(isEnabled());
}

} // namespace corvane::ui
