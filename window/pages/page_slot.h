// A tab's page, made the first time anything reaches for it: showing its tab, the window's idle
// time after its first paint, or code that needs one of its controls. Until then the page costs
// nothing, and the window keeps what it would have loaded into it.
#pragma once

#include <functional>
#include <utility>

namespace corvane::ui {

template <class Page> class PageSlot
{
public:
    PageSlot() = default;
    PageSlot(const PageSlot &) = delete;
    PageSlot &operator=(const PageSlot &) = delete;

    // `make` builds the bare page; `ready` then binds and loads it, with the page already in
    // the slot, so that whatever it reaches finds the page made.
    void setup(std::function<Page *()> make, std::function<void(Page *)> ready)
    {
        make_ = std::move(make);
        ready_ = std::move(ready);
    }

    // Making the page is no change of the window's state, so a const window may do it.
    Page *get() const
    {
        if (!page_) {
            page_ = make_();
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
    std::function<Page *()> make_;
    std::function<void(Page *)> ready_;
};

} // namespace corvane::ui
