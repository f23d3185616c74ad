/*
 * Tests for GroupCommit<int>, driven through a scripted Writer that records every group it is
 * handed, can stall until Open(), marks chosen items as failed and throws for a group holding a
 * chosen item. Outcomes records what each Submit call did for its item. SubmitBehindAHeldWrite
 * stalls the first write and uses Pending() to queue the other items one at a time, so the group
 * boundaries are fixed before the write resumes. The last test lets eight threads race without any
 * stall and checks that each item lands in exactly one group of bounded size.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "WaitFor.h"
#include "server/GroupCommit.h"

namespace torvik::server {
namespace {

using Groups = GroupCommit<int>;

// A writer that records its groups, can be held at its first group until
// Open(), fails the items in failItems and throws for a group holding
// throwFor.
class Writer {
public:
    explicit Writer(bool holdFirst = false) : open_(!holdFirst) {}

    // The items are copied and the group recorded before the wait, so GroupsSoFar() shows a
    // stalled group at once. Items enter written_ only after the wait, which lets Outcomes tell a
    // caller that returned too early.
    void operator()(Groups::Members group) {
        std::vector<int> items;
        for (const Groups::Member* member : group) {
            items.push_back(member->item);
        }
        std::unique_lock lock(mutex_);
        groups_.push_back(items);
        // The wait releases mutex_ while blocked, so Open(), GroupsSoFar() and Written() from
        // other threads still run; open_ is never cleared, so once Open() is called no later group
        // waits.
        changed_.wait(lock, [&] { return open_; });
        for (Groups::Member* member : group) {
            // A failed member gets its own exception and stays out of written_, so only its caller
            // should see "item N refused".
            if (failItems.contains(member->item)) {
                member->failure = std::make_exception_ptr(
                    std::runtime_error("item " + std::to_string(member->item) + " refused"));
            } else {
                written_.insert(member->item);
            }
        }
        // The throw comes after every member was handled. For example, with throwFor 3 in group
        // {1, 2, 3}, items 1 and 3 are already in written_ when the exception leaves.
        for (const int item : items) {
            if (item == throwFor) {
                throw std::runtime_error("group refused");
            }
        }
    }

    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    std::vector<std::vector<int>> GroupsSoFar() {
        const std::lock_guard lock(mutex_);
        return groups_;
    }
    bool Written(int item) {
        const std::lock_guard lock(mutex_);
        return written_.contains(item);
    }

    std::set<int> failItems;
    // Items in these tests start at 0, so -1 matches no item and the writer never throws by
    // default.
    int throwFor = -1;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_;
    std::vector<std::vector<int>> groups_;
    std::multiset<int> written_;
};

// What Submit did for each item: "written", "early" (returned before its
// group was written) or the message of what it threw.
class Outcomes {
public:
    // Written() is checked right after Submit returns, so "written" shows the write happened
    // before the return. An exception's message becomes the outcome, and a later outcome for the
    // same item replaces the earlier one.
    void Submit(Groups& groups, Writer& writer, int item) {
        std::string outcome;
        try {
            groups.Submit(item);
            outcome = writer.Written(item) ? "written" : "early";
        } catch (const std::exception& e) {
            outcome = e.what();
        }
        const std::lock_guard lock(mutex_);
        outcomes_[item] = outcome;
    }
    std::map<int, std::string> All() {
        const std::lock_guard lock(mutex_);
        return outcomes_;
    }
    // Counts the callers that have returned; SubmitBehindAHeldWrite expects 0 while the first
    // write is stalled.
    size_t Count() {
        const std::lock_guard lock(mutex_);
        return outcomes_.size();
    }

private:
    std::mutex mutex_;
    std::map<int, std::string> outcomes_;
};

// Item 0 is submitted first and its write held; items 1 to count - 1 queue
// behind it, one after another in that order; then the write goes on.
std::map<int, std::string> SubmitBehindAHeldWrite(Writer& writer, size_t maxGroup, int count) {
    // The lambda captures writer by reference, so the caller's Writer settings (hold, failItems,
    // throwFor) apply to every group.
    Groups groups(maxGroup, [&](Groups::Members group) { writer(group); });
    Outcomes outcomes;
    std::vector<std::jthread> callers;
    callers.emplace_back([&] { outcomes.Submit(groups, writer, 0); });
    // Waiting until group {0} is recorded means the writer is inside its stall, so no later item
    // can join the first group.
    EXPECT_TRUE(WaitFor([&] { return writer.GroupsSoFar().size() == 1; }));
    for (int item = 1; item < count; ++item) {
        callers.emplace_back([&, item] { outcomes.Submit(groups, writer, item); });
        // Pending counts item 0 plus the queued items; with count 4 the waits are for 2, 3 and 4,
        // so item k is queued only after item k - 1.
        EXPECT_TRUE(WaitFor([&] { return groups.Pending() == static_cast<size_t>(item) + 1; }));
    }
    EXPECT_EQ(outcomes.Count(), 0u) << "a caller returned while the first write was held";
    writer.Open();
    // Destroying the jthreads joins them, so every outcome is recorded before All() copies the
    // map.
    callers.clear();
    return outcomes.All();
}

TEST(GroupCommit, CallersQueuedBehindAWriteShareTheNextGroupAndReturnOnceWritten) {
    Writer writer(true);
    const auto outcomes = SubmitBehindAHeldWrite(writer, 16, 4);
    EXPECT_EQ(writer.GroupsSoFar(), (std::vector<std::vector<int>>{{0}, {1, 2, 3}}));
    EXPECT_EQ(outcomes, (std::map<int, std::string>{
                            {0, "written"}, {1, "written"}, {2, "written"}, {3, "written"}}));
}

TEST(GroupCommit, AGroupHoldsAtMostMaxGroupItemsInTheOrderTheyCame) {
    Writer writer(true);
    const auto outcomes = SubmitBehindAHeldWrite(writer, 2, 6);
    // With maxGroup 2, items 1 to 5 queue behind {0} and split into {1, 2}, {3, 4} and {5}.
    EXPECT_EQ(writer.GroupsSoFar(), (std::vector<std::vector<int>>{{0}, {1, 2}, {3, 4}, {5}}));
    EXPECT_EQ(outcomes.size(), 6u);
    for (const auto& [item, outcome] : outcomes) {
        EXPECT_EQ(outcome, "written") << item;
    }
}

TEST(GroupCommit, AFailureReachesOnlyTheCallersItConcerns) {
    struct Case {
        const char* what;
        std::set<int> failItems;
        int throwFor;
        std::map<int, std::string> expected;
    };
    // throwFor 0 makes only the stalled first group throw; the queued items form the next group,
    // which is written.
    const Case cases[] = {
        {"one item fails",
         {2},
         -1,
         {{0, "written"}, {1, "written"}, {2, "item 2 refused"}, {3, "written"}}},
        {"the writer throws for the group",
         {},
         3,
         {{0, "written"}, {1, "group refused"}, {2, "group refused"}, {3, "group refused"}}},
        {"an item fails, then the writer throws",
         {2},
         3,
         {{0, "written"}, {1, "group refused"}, {2, "item 2 refused"}, {3, "group refused"}}},
        {"the first group fails, the next is written",
         {},
         0,
         {{0, "group refused"}, {1, "written"}, {2, "written"}, {3, "written"}}},
    };
    for (const Case& c : cases) {
        Writer writer(true);
        writer.failItems = c.failItems;
        writer.throwFor = c.throwFor;
        // Item 1 and 3 were written when the writer threw after them; the
        // callers must learn of the failure all the same.
        EXPECT_EQ(SubmitBehindAHeldWrite(writer, 16, 4), c.expected) << c.what;
    }
}

TEST(GroupCommit, EveryItemOfManyThreadsIsWrittenOnceBeforeItsCallerReturns) {
    constexpr int kThreads = 8;
    constexpr int kItemsEach = 100;
    constexpr size_t kMaxGroup = 4;
    Writer writer;
    // Writer() starts open, so groups run as soon as they form and the threads really race.
    Groups groups(kMaxGroup, [&](Groups::Members group) { writer(group); });
    Outcomes outcomes;
    {
        std::vector<std::jthread> callers;
        for (int t = 0; t < kThreads; ++t) {
            callers.emplace_back([&, t] {
                for (int i = 0; i < kItemsEach; ++i) {
                    outcomes.Submit(groups, writer, t * kItemsEach + i);
                }
            });
        }
    }
    std::multiset<int> seen;
    for (const auto& group : writer.GroupsSoFar()) {
        EXPECT_LE(group.size(), kMaxGroup);
        seen.insert(group.begin(), group.end());
    }
    // The multiset sizes must match exactly, so an item written twice or dropped fails here or in
    // the per-item count below.
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kItemsEach));
    for (int item = 0; item < kThreads * kItemsEach; ++item) {
        EXPECT_EQ(seen.count(item), 1u) << item;
    }
    const auto all = outcomes.All();
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kItemsEach));
    for (const auto& [item, outcome] : all) {
        EXPECT_EQ(outcome, "written") << item;
    }
    // After every caller has returned, no item may remain queued.
    EXPECT_EQ(groups.Pending(), 0u);
}

} // namespace
} // namespace torvik::server
