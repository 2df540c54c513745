/*
 * Paints one frame of a multi-frame picture through a caller-supplied drawer and turns a left
 * click on it into OnClick. setDrawer and setFrame only store state and call update(), so drawing
 * happens later in paintEvent with the current frame.
 */
#include "window/widgets/picture.h"

#include <QMouseEvent>
#include <QPainter>

namespace corvane::ui {

TPicture::TPicture(int frameCount, QWidget *parent) : QWidget(parent), frameCount_(frameCount)
{
}

void TPicture::setDrawer(Drawer drawer)
{
    drawer_ = std::move(drawer);
    update();
}

void TPicture::setFrame(int frame)
{
    if (frame < 1 || frame > frameCount_ || frame == frame_)
        return;
    frame_ = frame;
    update();
}

void TPicture::paintEvent(QPaintEvent *)
{
    if (!drawer_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawer_(painter, QRectF(rect()), frame_);
}

void TPicture::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TPicture::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs the left press recorded by mousePressEvent and a left release still inside the
    // widget, so pressing, dragging out and releasing runs nothing.
    const bool click = pressed_ && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && isEnabled())
        run_guarded(OnClick);
}

} // namespace corvane::ui
