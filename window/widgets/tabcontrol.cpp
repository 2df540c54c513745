#include "window/widgets/tabcontrol.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>

namespace corvane::ui {

namespace {

// The strip takes the window's font, whatever font the desktop gives tab bars. Each style pads
// its tabs as it likes, and a roomier style would clip the captions at the window's width:
// then the font steps down until the six whole captions fit.
class StripFitter : public QObject
{
public:
    StripFitter(QWidget *control, QTabBar *bar) : QObject(control), control_(control), bar_(bar)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto type = event->type();
        if (watched == control_
            && (type == QEvent::Resize || type == QEvent::Show || type == QEvent::FontChange
                || type == QEvent::StyleChange))
            fit();
        return false;
    }

private:
    void fit()
    {
        QFont face = control_->font();
        const int room = control_->width() - 4;
        bar_->setFont(face);
        while (bar_->sizeHint().width() > room && face.pointSizeF() > 5) {
            face.setPointSizeF(face.pointSizeF() - 0.5);
            bar_->setFont(face);
        }
    }
    QWidget *control_;
    QTabBar *bar_;
};

} // namespace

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
    // The pages sit inside the frame drawn below the strip.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(2, 0, 2, 0);
    strip->addWidget(bar_);
    column->addLayout(strip);
    pages_ = new QStackedLayout;
    auto *area = new QVBoxLayout;
    area->setContentsMargins(8, 1, 8, 8);
    area->addLayout(pages_);
    column->addLayout(area, 1);
    // The strip takes the control's width; its captions fit it (see StripFitter).
    bar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    new StripFitter(this, bar_);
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

void TTabControl::addPage(QWidget *page)
{
    pages_->addWidget(page ? page : new QWidget(this));
}

void TTabControl::setPage(int index, QWidget *page)
{
    QWidget *standIn = pages_->widget(index);
    const bool shown = pages_->currentIndex() == index;
    pages_->insertWidget(index, page);
    pages_->removeWidget(standIn);
    delete standIn;
    if (shown)
        pages_->setCurrentIndex(index);
}

void TTabControl::showPage(int index)
{
    pages_->setCurrentIndex(index);
}

void TTabControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitStrip();
}

void TTabControl::fitStrip()
{
    // The strip takes the window's font, whatever font the desktop gives tab bars; a larger
    // font or a roomier style makes the strip, and with it the window, wider.
    bar_->setFont(font());
    bar_->updateGeometry();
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
