/*
 * Tests event dispatch: bubbling through display parents, stopping it, removing listeners, and
 * payloads. Each listener is registered with the token of a Lifetime, either the dispatcher's own
 * or another owner's, and stops being called when that life ends. Many cases change the listeners,
 * or destroy the dispatcher itself, from inside a running dispatch, where the set of listeners to
 * call and the parent chain must stay well defined.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EventDispatcher.h"
#include "engine/display/Sprite.h"

using namespace engine;

TEST(EventDispatcher, BubblesAlongDisplayParentsWithTargetAndCurrentTarget) {
    auto root = std::make_shared<Sprite>();
    auto mid = std::make_shared<Sprite>();
    auto leaf = std::make_shared<Sprite>();
    root->addChild(mid);
    mid->addChild(leaf);
    std::vector<std::string> seen;
    // Listeners are added from the root down, so the leaf-first order expected below comes from
    // bubbling and not from registration.
    for (auto* d : {root.get(), mid.get(), leaf.get()}) {
        d->setName(d == root.get() ? "root" : d == mid.get() ? "mid" : "leaf");
        d->addEventListener(
            "ping",
            [&seen, d](Event& e) {
                // Each entry reads listener:target:current target. The target stays the leaf all
                // the way up, while the current target follows the object being served.
                seen.push_back(d->name() + ":" + static_cast<DisplayObject*>(e.target())->name() + ":" +
                               static_cast<DisplayObject*>(e.currentTarget())->name());
            },
            d->lifetime());
    }
    // The second argument turns bubbling on; with false, further down, only the leaf is called.
    leaf->dispatchEventWith("ping", true);
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf:leaf:leaf", "mid:leaf:mid", "root:leaf:root"}));

    seen.clear();
    leaf->dispatchEventWith("ping", false);
    EXPECT_EQ(seen, (std::vector<std::string>{"leaf:leaf:leaf"}));
}

TEST(EventDispatcher, StopPropagationFinishesTheCurrentObjectButStopsBubbling) {
    auto parent = std::make_shared<Sprite>();
    auto child = std::make_shared<Sprite>();
    parent->addChild(child);
    int calls = 0, parentCalls = 0;
    child->addEventListener(
        "e",
        [&](Event& e) {
            ++calls;
            e.stopPropagation();
        },
        child->lifetime());
    child->addEventListener(
        "e", [&](Event&) { ++calls; }, child->lifetime());
    parent->addEventListener(
        "e", [&](Event&) { ++parentCalls; }, parent->lifetime());
    child->dispatchEventWith("e", true);
    // Both listeners of the child run, since stopPropagation only keeps the event from reaching
    // the parent.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(parentCalls, 0);

    calls = 0;
    // Clears the child's two listeners so that the next count starts afresh; the parent's is
    // untouched.
    child->removeEventListeners("e");
    child->addEventListener(
        "e",
        [&](Event& e) {
            ++calls;
            e.stopImmediatePropagation();
        },
        child->lifetime());
    child->addEventListener(
        "e", [&](Event&) { ++calls; }, child->lifetime());
    child->dispatchEventWith("e", true);
    // The immediate form also skips the remaining listeners of the same object.
    EXPECT_EQ(calls, 1);
}

TEST(EventDispatcher, RemovalByEndingAScopeOfOneTypeAndOfAll) {
    EventDispatcher d;
    int a = 0, b = 0, c = 0;
    Lifetime scope;  // a life of its own stops one listener sooner than its dispatcher
    d.addEventListener(
        "x", [&](Event&) { ++a; }, scope.token());
    d.addEventListener(
        "x", [&](Event&) { ++b; }, d.lifetime());
    d.addEventListener(
        "y", [&](Event&) { ++c; }, d.lifetime());
    // Ends the first listener's life alone; the others hang on the dispatcher's own lifetime and
    // go on.
    scope.end();
    d.dispatchEventWith("x");
    d.dispatchEventWith("y");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    d.addEventListener(
        "x", [&](Event&) { ++a; }, scope.token());  // a new life after end()
    d.dispatchEventWith("x");
    EXPECT_EQ(a, 1);
    // With a type, only that type's listeners go; without one, as below, all of them do.
    d.removeEventListeners("x");
    EXPECT_FALSE(d.hasEventListener("x"));
    EXPECT_TRUE(d.hasEventListener("y"));
    d.removeEventListeners();
    EXPECT_FALSE(d.hasEventListener("y"));
}

TEST(EventDispatcher, ListenersEndingTheirOwnOrOthersScopeDuringDispatch) {
    EventDispatcher d;
    std::vector<int> order;
    Lifetime first, second;
    d.addEventListener(
        "x",
        [&](Event&) {
            order.push_back(1);
            // The listener ends its own life while its closure is still running, and goes on to
            // use what it captured.
            first.end();
            second.end();  // not yet called: must not run
        },
        first.token());
    d.addEventListener(
        "x", [&](Event&) { order.push_back(2); }, second.token());
    d.addEventListener(
        "x",
        [&](Event&) {
            order.push_back(3);
            d.addEventListener(
                "x", [&](Event&) { order.push_back(4); }, d.lifetime());  // from the next dispatch
        },
        d.lifetime());
    d.dispatchEventWith("x");
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    order.clear();
    d.dispatchEventWith("x");
    // The first two are gone for good. The third adds yet another listener during this dispatch,
    // which again has to wait, so 4 appears once and not twice.
    EXPECT_EQ(order, (std::vector<int>{3, 4}));
}

TEST(EventDispatcher, OnceRunsASingleTimeEvenWhenDispatchedAgainFromInside) {
    EventDispatcher d;
    int calls = 0, inner = 0;
    d.once(
        "x",
        [&](Event&) {
            ++calls;
            d.dispatchEventWith("x");  // re-entrant: the once listener is already gone
        },
        d.lifetime());
    d.addEventListener(
        "x", [&](Event&) { ++inner; }, d.lifetime());
    d.dispatchEventWith("x");
    d.dispatchEventWith("x");
    EXPECT_EQ(calls, 1);
    // Traced: the once listener dispatches again, which makes inner 1; the outer dispatch goes on
    // to 2, and the second outer one makes 3.
    EXPECT_EQ(inner, 3);  // the nested dispatch, then the two outer ones
    EXPECT_EQ(d.listenerCount("x"), 1);
    // A once listener whose owner goes first never runs.
    {
        Lifetime owner;
        d.once(
            "y", [&](Event&) { ++calls; }, owner.token());
    }
    d.dispatchEventWith("y");
    EXPECT_EQ(calls, 1);
    // Neither does one tied to an owner that was already gone.
    auto disposed = std::make_shared<Sprite>();
    disposed->dispose();
    d.addEventListener(
        "y", [&](Event&) { ++calls; }, disposed->lifetime());
    EXPECT_FALSE(d.hasEventListener("y"));
}

TEST(EventDispatcher, ListenerThatDisposesAndReleasesItsDispatcher) {
    auto parent = std::make_shared<Sprite>();
    auto child = std::make_shared<Sprite>();
    parent->addChild(child);
    std::weak_ptr<Sprite> weak = child;
    int later = 0, bubbled = 0;
    child->addEventListener(
        "x", [&](Event&) { parent->removeChild(weak.lock().get(), true); }, child->lifetime());
    child->addEventListener(
        "x", [&](Event&) { ++later; }, child->lifetime());  // removed by dispose: must not run
    parent->addEventListener(
        "x", [&](Event&) { ++bubbled; }, parent->lifetime());
    child.reset();  // the parent holds the last reference
    // The temporary from lock() holds the child until this statement ends, so it outlives the
    // dispatch although its parent has let go of it; only then does weak expire.
    weak.lock()->dispatchEventWith("x", true);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(later, 0);
    EXPECT_EQ(bubbled, 1);  // the chain was fixed when dispatch began
}

TEST(EventDispatcher, StackOwnedDispatcherDestroyedByItsListener) {
    // Allocated with new so that the listener can delete it; the test does not delete it again.
    auto* d = new EventDispatcher();
    int after = 0;
    d->addEventListener(
        "x", [&](Event&) { delete d; }, d->lifetime());
    d->addEventListener(
        "x", [&](Event&) { ++after; }, d->lifetime());
    d->dispatchEventWith("x");  // must not touch the freed dispatcher (ASan checks)
    EXPECT_EQ(after, 0);
}

TEST(EventDispatcher, ListenerTiedToAnOwnerIsDroppedWithIt) {
    EventDispatcher source;
    int calls = 0;
    {
        Lifetime owner;
        source.addEventListener(
            "x", [&](Event&) { ++calls; }, owner.token());
        source.dispatchEventWith("x");
        EXPECT_EQ(calls, 1);
    }
    // The listener's owner ended with the block above, so this dispatch must not reach it, and the
    // source must report that it has no listener left.
    source.dispatchEventWith("x");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(source.hasEventListener("x"));

    auto obj = std::make_shared<Sprite>();
    // listenTo ties the listener to the life of obj instead of taking a token, so disposing obj is
    // enough to end it.
    obj->listenTo(source, "x", [&](Event&) { ++calls; });
    source.dispatchEventWith("x");
    EXPECT_EQ(calls, 2);
    obj->dispose();
    source.dispatchEventWith("x");
    EXPECT_EQ(calls, 2);
}

TEST(EventDispatcher, ClosuresOfDeadOwnersAreReleasedWithoutADispatch) {
    EventDispatcher stage;  // long-lived, rarely dispatching
    auto payload = std::make_shared<int>(1);
    std::weak_ptr<int> weak = payload;
    {
        Lifetime owner;
        stage.addEventListener(
            "resize", [payload](Event&) {}, owner.token());
    }
    // Drops the test's own reference, leaving the closure's copy as the only one; weak then shows
    // when the closure is destroyed.
    payload.reset();
    EXPECT_FALSE(weak.expired());  // still held by the dead listener's closure
    // Adding a listener clears out the dead ones of that type, so closures do not pile up on a
    // dispatcher that seldom dispatches.
    stage.addEventListener(
        "resize", [](Event&) {}, stage.lifetime());
    EXPECT_TRUE(weak.expired());
}

TEST(EventDispatcher, PayloadTypes) {
    struct Result {
        int score;
        bool win;
    };
    EventDispatcher d;
    int got = -1;
    std::string s;
    Result r{};
    d.addEventListener(
        "int", [&](Event& e) { got = *e.dataAs<int>(); }, d.lifetime());
    d.addEventListener(
        "str", [&](Event& e) { s = *e.dataAs<std::string>(); }, d.lifetime());
    d.addEventListener(
        "res",
        [&](Event& e) {
            r = *e.dataAs<Result>();
            // Asking for a type other than the one sent gives null, not a converted value, so a
            // listener unsure of the type has to test the pointer before using it.
            EXPECT_EQ(e.dataAs<int>(), nullptr);
        },
        d.lifetime());
    // Each payload has exactly the type its listener asks for, which is why the string is built as
    // a std::string.
    d.dispatchEventWith("int", false, 3);
    d.dispatchEventWith("str", false, std::string("fr"));
    d.dispatchEventWith("res", false, Result{2, true});
    EXPECT_EQ(got, 3);
    EXPECT_EQ(s, "fr");
    EXPECT_EQ(r.score, 2);
    EXPECT_TRUE(r.win);
}
