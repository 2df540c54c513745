#include "window/browser/list_refresh.h"

#include "window/widgets/filelists.h"

#include <exception>
#include <utility>

namespace corvane::ui {

ListRefresh::ListRefresh(const std::array<TFileListBox *, 4> &lists, QObject *parent)
    : QObject(parent), lists_(lists)
{
    reader_.setMaxThreadCount(1);
    // The thread stays for the next refresh, as long as the user takes to click again.
    reader_.setExpiryTimeout(-1);
}

ListRefresh::~ListRefresh()
{
    // A read under way stops at its next list; its rows are dropped with the window.
    ++*newest_;
    reader_.clear();
    reader_.waitForDone();
}

void ListRefresh::start(const std::string &root, const std::string &game)
{
    corvane::check_refresh_root(root);
    if (root.empty())
        return;
    std::array<corvane::ListRequest, 4> requests;
    for (std::size_t i = 0; i < lists_.size(); ++i) {
        requests[i] = lists_[i]->request();
        lists_[i]->beginRead();
    }
    const int generation = ++*newest_;
    ++started_;
    // Reads still waiting for the thread are superseded before they begin.
    reader_.clear();
    // Small folders and known archives take less than waiting for a thread would.
    if (corvane::lists_read_quickly(root, game, requests)) {
        show(generation, corvane::read_lists(root, game, requests));
        return;
    }
    busy_ = true;
    reader_.start([this, newest = newest_, generation, root, game, requests] {
        const auto stale = [&] { return newest->load() != generation; };
        corvane::ListReads reads;
        try {
            reads = corvane::read_lists(root, game, requests, stale);
        } catch (const std::exception &) {
            // Out of memory, say: the lists show nothing rather than end the program.
            reads = {};
        }
        if (stale())
            return;
        QMetaObject::invokeMethod(
            this, [this, generation, reads] { show(generation, reads); }, Qt::QueuedConnection);
    });
}

void ListRefresh::show(int generation, const corvane::ListReads &reads)
{
    if (generation != newest_->load())
        return;
    busy_ = false;
    for (std::size_t i = 0; i < lists_.size(); ++i)
        lists_[i]->showRead(reads[i]);
}

} // namespace corvane::ui
