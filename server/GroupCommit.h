#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace torvik::server {

// Lets concurrent callers share one write, so that what a write costs once
// (a transaction's commit and its sync to disk) is paid once for many: a
// caller queues its item and waits; one waiting caller at a time, the
// leader, takes what is queued (at most maxGroup items, oldest first) and
// writes it as a group on its own thread, while later callers queue for the
// next group. Every caller returns once the group holding its item is
// written, or throws its own item's failure.
template <typename Item> class GroupCommit {
public:
    // One queued item; the writer sets failure for an item that failed.
    struct Member {
        const Item& item;
        std::exception_ptr failure{};
        bool done = false;
    };
    using Members = std::span<Member* const>;
    // Writes a group: sets the failure of each member it could not write.
    // When it throws instead, every member without a failure of its own
    // fails with that, so it may throw only when it wrote none of them.
    using Writer = std::function<void(Members)>;

    GroupCommit(size_t maxGroup, Writer write)
        : maxGroup_(std::max<size_t>(maxGroup, 1)), write_(std::move(write)) {
        group_.reserve(maxGroup_);
    }
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Returns when item is written (by this thread or another caller's);
    // rethrows its failure.
    void Submit(const Item& item) {
        Member mine{item};
        std::unique_lock lock(mutex_);
        queue_.push_back(&mine);
        for (;;) {
            changed_.wait(lock, [&] { return mine.done || writing_ == 0; });
            if (mine.done) {
                break;
            }
            Lead(lock);
        }
        lock.unlock();
        if (mine.failure) {
            std::rethrow_exception(mine.failure);
        }
    }

    // Items being written or waiting to be.
    size_t Pending() const {
        const std::lock_guard lock(mutex_);
        return queue_.size() + writing_;
    }

private:
    // Writes the oldest queued items; the caller holds lock, and holds it
    // again on return.
    void Lead(std::unique_lock<std::mutex>& lock) {
        const auto end =
            queue_.begin() + static_cast<std::ptrdiff_t>(std::min(queue_.size(), maxGroup_));
        group_.assign(queue_.begin(), end); // within its capacity: cannot throw
        queue_.erase(queue_.begin(), end);
        writing_ = group_.size();
        lock.unlock();
        try {
            write_(group_);
        } catch (...) {
            for (Member* member : group_) {
                if (!member->failure) {
                    member->failure = std::current_exception();
                }
            }
        }
        lock.lock();
        for (Member* member : group_) {
            member->done = true;
        }
        writing_ = 0;
        changed_.notify_all();
    }

    const size_t maxGroup_;
    const Writer write_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Member*> queue_;
    size_t writing_ = 0; // the items of the group being written; 0 while none is
    // The group being written, used by its leader alone.
    std::vector<Member*> group_;
};

} // namespace torvik::server
