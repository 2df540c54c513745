// A picture of several frames that shows one chosen frame. Frames count from 1; a frame
// number outside 1..count is ignored. Drawn as vectors, so it is crisp at any scale. A
// disabled picture ignores clicks.
#pragma once

#include "window/widgets/controls.h"

#include <QWidget>

namespace corvane::ui {

class TPicture : public QWidget
{
    Q_OBJECT
public:
    using Drawer = std::function<void(QPainter &painter, const QRectF &area, int frame)>;

    TPicture(int frameCount, QWidget *parent);
    void setDrawer(Drawer drawer);
    int frameCount() const { return frameCount_; }
    int frame() const { return frame_; }
    void setFrame(int frame);
    Handler OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int frameCount_;
    int frame_ = 1;
    bool pressed_ = false;
    Drawer drawer_;
};

} // namespace corvane::ui
