// The refresh of the four file lists: their folders read on a thread of its own, so that a
// folder of many thousand files or an archive read anew never holds up the window; each list
// shows its new rows when they arrive, all four together.
#pragma once

#include "core/listings/list_read.h"

#include <QObject>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace corvane::ui {

class TFileListBox;

class ListRefresh : public QObject
{
public:
    // The lists in the order of corvane::FileList: base maps, base demos, mod maps, mod demos.
    ListRefresh(const std::array<TFileListBox *, 4> &lists, QObject *parent);
    ~ListRefresh() override;

    // Reads every list anew from its folder below `root` and `game` (list_read.h), as each
    // list's request() asks. Throws std::runtime_error before any list changes when `root`
    // is set but cannot be entered; reads nothing while `root` is empty. Otherwise every list
    // loses its selected row at once and shows its new rows when read; a later start
    // supersedes this one, whose rows are never shown.
    void start(const std::string &root, const std::string &game);
    // A read started and not shown yet.
    bool busy() const { return busy_; }
    // How many reads were started, and how many of them were shown.
    int started() const { return started_; }

private:
    void show(int generation, const corvane::ListReads &reads);

    std::array<TFileListBox *, 4> lists_;
    // The newest read asked for: an older one still reading stops at its next list.
    std::shared_ptr<std::atomic<int>> newest_ = std::make_shared<std::atomic<int>>(0);
    int started_ = 0;
    bool busy_ = false;
    QThreadPool reader_;
};

} // namespace corvane::ui
