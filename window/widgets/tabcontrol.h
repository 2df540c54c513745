// A tab strip with no pages of its own: the window shows one group box per tab itself.
// Selecting a tab from code raises nothing; OnChange runs on the user's choice, by mouse or by
// Ctrl+Tab / Ctrl+PgDn (next) and Ctrl+Shift+Tab / Ctrl+PgUp (previous).
#pragma once

#include "window/widgets/controls.h"

#include <QPushButton>
#include <QWidget>

class QTabBar;

namespace corvane::ui {

class TTabControl : public QWidget
{
    Q_OBJECT
public:
    TTabControl(const QStringList &tabs, QWidget *parent);
    int tabIndex() const;
    void setTabIndex(int index);
    QTabBar *tabBar() const { return bar_; }
    Handler OnChange;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitStrip();
    QTabBar *bar_;
};

// A button that acts when a mouse button (any of them) goes down on it, not on a click.
class TMouseDownButton : public QPushButton
{
    Q_OBJECT
public:
    TMouseDownButton(const QString &caption, QWidget *parent);
    Handler OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace corvane::ui
