// Up-down stepper: a 16-bit position from Min to Max, step 1, no wrap, attached to nothing.
// Each press of an arrow runs OnClick (after the position moved, when it could); a position
// set from code raises nothing.
#pragma once

#include "window/widgets/controls.h"

#include <QWidget>

class QToolButton;

namespace corvane::ui {

class TUpDown : public QWidget
{
    Q_OBJECT
public:
    TUpDown(int min, int max, int position, QWidget *parent);
    int position() const { return position_; }
    void setPosition(int position);
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    // Presses an arrow as the user does: +1 for up, -1 for down.
    void press(int direction);
    // The name a screen reader says for the stepper, and for its arrows "<name>, up" and
    // "<name>, down".
    void setName(const QString &name);
    Handler OnClick;

signals:
    // Every press, before OnClick runs; never for a position set from code.
    void pressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateArrows();
    int min_, max_, position_;
    QToolButton *up_, *down_;
};

} // namespace corvane::ui
