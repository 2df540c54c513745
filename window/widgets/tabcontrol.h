// A tab strip over a page area: the window adds one page per tab and shows the chosen one.
// Selecting a tab from code raises nothing; OnChange runs on the user's choice, by mouse or by
// Ctrl+Tab / Ctrl+PgDn (next) and Ctrl+Shift+Tab / Ctrl+PgUp (previous). The strip's captions
// are never shrunk or cut: the control is at least as wide as the whole strip.
#pragma once

#include "window/widgets/controls.h"

#include <QPushButton>
#include <QWidget>

class QStackedLayout;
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
    // The page of the next tab, in the strip's order; none: an empty stand-in until setPage.
    void addPage(QWidget *page = nullptr);
    // Puts the made page of tab `index` in place of its stand-in, shown if its tab is.
    void setPage(int index, QWidget *page);
    // Shows the page of tab `index`; the others are hidden.
    void showPage(int index);
    Handler OnChange;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitStrip();
    QTabBar *bar_;
    QStackedLayout *pages_;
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
