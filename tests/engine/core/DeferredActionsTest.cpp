/*
 * Checks the queue of deferred actions: they run in the order they were deferred, and only if the
 * owner whose token they carry is still alive. An action deferred during a run waits for the next
 * one. An exception leaves run() at once but keeps the actions behind it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/DeferredActions.h"
#include "engine/core/Lifetime.h"

using namespace engine;

TEST(DeferredActions, RunInOrderOnlyWhileTheirOwnersLiveAndWhatTheyDeferWaits) {
    DeferredActions q;
    Lifetime owner;
    auto shortLived = std::make_unique<Lifetime>();
    std::vector<int> ran;
    q.defer([&] { ran.push_back(1); }, owner.token());
    q.defer([&] { ran.push_back(2); }, shortLived->token());
    q.defer(
        [&] {
            ran.push_back(3);
            q.defer([&] { ran.push_back(4); }, owner.token());  // the next run's
        },
        owner.token());
    shortLived.reset();
    // The action of the ended owner is no longer counted, even before a run.
    EXPECT_EQ(q.pending(), 2);
    q.run();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(q.pending(), 1);
    q.run();
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(q.pending(), 0);
}

TEST(DeferredActions, AnActionThatThrowsLeavesTheOthersForTheNextRun) {
    DeferredActions q;
    Lifetime owner;
    int later = 0;
    q.defer([] { throw std::runtime_error("broken"); }, owner.token());
    q.defer([&] { ++later; }, owner.token());
    EXPECT_THROW(q.run(), std::runtime_error);
    EXPECT_EQ(later, 0);
    // The throwing action is gone from the queue; had it stayed, this run would throw again and
    // never reach the second one.
    q.run();
    EXPECT_EQ(later, 1);
    q.defer(nullptr, owner.token());  // nothing to run: ignored
    EXPECT_EQ(q.pending(), 0);
}
