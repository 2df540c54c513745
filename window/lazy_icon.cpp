#include "window/lazy_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <memory>
#include <optional>

namespace corvane::ui {

namespace {

// Copies of the icon share one made icon.
struct Pending
{
    std::function<QIcon()> make;
    std::optional<QIcon> made;

    const QIcon &icon()
    {
        if (!made) {
            made = make();
            make = nullptr;
        }
        return *made;
    }
};

class LazyIconEngine : public QIconEngine
{
public:
    explicit LazyIconEngine(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        pending_->icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // Views measure their rows long before they draw them; until the icon is made it claims
    // the size asked for, which the program only asks in sizes its icons have.
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (!pending_->made)
            return size;
        return pending_->made->actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return pending_->icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return pending_->icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return pending_->icon().availableSizes(mode, state);
    }
    // Asked often (QIcon::isNull) and answered without making the icon: a lazy icon always
    // stands for one.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("corvane-lazy"); }
    QIconEngine *clone() const override { return new LazyIconEngine(pending_); }

private:
    std::shared_ptr<Pending> pending_;
};

} // namespace

QIcon lazyIcon(std::function<QIcon()> make)
{
    auto pending = std::make_shared<Pending>();
    pending->make = std::move(make);
    return QIcon(new LazyIconEngine(std::move(pending)));
}

} // namespace corvane::ui
