#include "window/widgets/tabcontrol.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>

namespace corvane::ui {

namespace {

// Tabs a little narrower than the desktop draws them, so that all six captions fit the
// window's width side by side.
class CompactTabs : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        const int value = QProxyStyle::pixelMetric(metric, option, widget);
        return metric == PM_TabBarTabHSpace ? std::max(8, value - 6) : value;
    }
};

} // namespace

TTabControl::TTabControl(const QStringList &tabs, QWidget *parent)
    : QWidget(parent), bar_(new QTabBar(this))
{
    auto *style = new CompactTabs;
    style->setParent(bar_);
    bar_->setStyle(style);
    bar_->setObjectName(QStringLiteral("TabControl_bar"));
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(false);
    for (const QString &t : tabs)
        bar_->addTab(t);
    bar_->move(2, 0);
    bar_->setFont(font());
    bar_->adjustSize();
    connect(bar_, &QTabBar::currentChanged, this, [this] { run_guarded(OnChange); });
}

int TTabControl::tabIndex() const
{
    return bar_->currentIndex();
}

void TTabControl::setTabIndex(int index)
{
    const QSignalBlocker block(bar_);
    bar_->setCurrentIndex(index);
}

void TTabControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The strip takes the window's font, whatever font the desktop gives tab bars.
    if (event->type() == QEvent::FontChange) {
        bar_->setFont(font());
        bar_->adjustSize();
    }
}

void TTabControl::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionTabWidgetFrame opt;
    opt.initFrom(this);
    opt.rect = rect().adjusted(0, bar_->height() - 1, 0, 0);
    opt.shape = QTabBar::RoundedNorth;
    opt.tabBarSize = bar_->size();
    opt.tabBarRect = bar_->geometry();
    opt.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    p.drawPrimitive(QStyle::PE_FrameTabWidget, opt);
}

TMouseDownButton::TMouseDownButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
}

void TMouseDownButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    run_guarded(OnMouseDown);
}

void TMouseDownButton::keyPressEvent(QKeyEvent *event)
{
    // The button answers the mouse only; Space and Enter do nothing.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->accept();
    else
        QPushButton::keyPressEvent(event);
}

} // namespace corvane::ui
