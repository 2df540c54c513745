#include "window/widgets/tabcontrol.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>

namespace corvane::ui {

TTabControl::TTabControl(const QStringList &tabs, QWidget *parent)
    : QWidget(parent), bar_(new QTabBar(this))
{
    bar_->setObjectName(QStringLiteral("TabControl_bar"));
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(false);
    bar_->setElideMode(Qt::ElideNone);
    for (const QString &t : tabs)
        bar_->addTab(t);
    bar_->move(2, 0);
    fitStrip();
    connect(bar_, &QTabBar::currentChanged, this, [this] { run_guarded(OnChange); });
    // The usual keys for the next and the previous page, as the user's choice of a tab.
    auto step = [this](int by) {
        if (const int n = bar_->count())
            bar_->setCurrentIndex((bar_->currentIndex() + by + n) % n);
    };
    const QList<QKeySequence> next = QKeySequence::keyBindings(QKeySequence::NextChild)
                                     << QKeySequence(Qt::CTRL | Qt::Key_PageDown);
    const QList<QKeySequence> previous = QKeySequence::keyBindings(QKeySequence::PreviousChild)
                                         << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)
                                         << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)
                                         << QKeySequence(Qt::CTRL | Qt::Key_PageUp);
    // Two shortcuts on one key would block each other: each key once.
    QList<QKeySequence> taken;
    for (const auto &[keys, by] : {std::pair{next, +1}, std::pair{previous, -1}})
        for (const QKeySequence &key : keys)
            if (!key.isEmpty() && !taken.contains(key)) {
                taken << key;
                connect(new QShortcut(key, this), &QShortcut::activated, this, [step, by] { step(by); });
            }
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
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitStrip();
}

void TTabControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitStrip();
}

void TTabControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitStrip();
}

void TTabControl::fitStrip()
{
    // The strip takes the window's font, whatever font the desktop gives tab bars. Each style
    // pads its tabs as it likes, and a larger font or a roomier style would clip the captions:
    // then the font steps down until the six whole captions fit the control's width and clear
    // the top of the pages.
    QFont face = font();
    int top = QWIDGETSIZE_MAX;
    for (QObject *child : children())
        if (auto *page = qobject_cast<QWidget *>(child); page && page != bar_)
            top = std::min(top, page->y());
    const int room = width() - 2 * bar_->x();
    auto fits = [&] {
        const QSize size = bar_->sizeHint();
        const int textBottom = (size.height() + bar_->fontMetrics().height() + 1) / 2;
        return size.width() <= room && textBottom <= top;
    };
    bar_->setFont(face);
    while (!fits() && face.pointSizeF() > 5) {
        face.setPointSizeF(face.pointSizeF() - 0.5);
        bar_->setFont(face);
    }
    bar_->adjustSize();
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
