// A tab's page, made the first time anything reaches for it: showing its tab, the window's idle
// time after its first paint, or code that needs one of its controls. Until then the page costs
// nothing, and the window keeps what it would have loaded into it.
#pragma once

#include <functional>
#include <utility>

class QWidget;

namespace corvane::ui {

// What the window needs of any slot, whatever its page's class.
class AnyPageSlot
{
public:
    void make() const { make_(); }
    // The page when it is made, else null.
    QWidget *made() const { return made_; }

protected:
    std::function<void()> make_;
    mutable QWidget *made_ = nullptr;
};

template <class Page> class PageSlot : public AnyPageSlot
{
public:
    PageSlot() = default;
    PageSlot(const PageSlot &) = delete;
    PageSlot &operator=(const PageSlot &) = delete;

    // `make` builds the bare page; `ready` then binds and loads it, with the page already in
    // the slot, so that whatever it reaches finds the page made.
    void setup(std::function<Page *()> make, std::function<void(Page *)> ready)
    {
        create_ = std::move(make);
        ready_ = std::move(ready);
        make_ = [this] { get(); };
    }

    // Making the page is no change of the window's state, so a const window may do it.
    Page *get() const
    {
        if (!page_) {
            page_ = create_();
            made_ = page_;
            if (ready_)
                ready_(page_);
        }
        return page_;
    }
    Page *operator->() const { return get(); }
    operator Page *() const { return get(); }

    // The page when it is made, else null: for code that must not make it.
    Page *built() const { return page_; }

private:
    mutable Page *page_ = nullptr;
    std::function<Page *()> create_;
    std::function<void(Page *)> ready_;
};

} // namespace corvane::ui
