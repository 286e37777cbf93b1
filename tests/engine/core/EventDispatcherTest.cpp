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
    for (auto* d : {root.get(), mid.get(), leaf.get()}) {
        d->setName(d == root.get() ? "root" : d == mid.get() ? "mid" : "leaf");
        d->addEventListener("ping", [&seen, d](Event& e) {
            seen.push_back(d->name() + ":" + static_cast<DisplayObject*>(e.target())->name() + ":" +
                           static_cast<DisplayObject*>(e.currentTarget())->name());
        });
    }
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
    child->addEventListener("e", [&](Event& e) {
        ++calls;
        e.stopPropagation();
    });
    child->addEventListener("e", [&](Event&) { ++calls; });
    parent->addEventListener("e", [&](Event&) { ++parentCalls; });
    child->dispatchEventWith("e", true);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(parentCalls, 0);

    calls = 0;
    child->removeEventListeners("e");
    child->addEventListener("e", [&](Event& e) {
        ++calls;
        e.stopImmediatePropagation();
    });
    child->addEventListener("e", [&](Event&) { ++calls; });
    child->dispatchEventWith("e", true);
    EXPECT_EQ(calls, 1);
}

TEST(EventDispatcher, RemovalOfOneOfATypeAndAll) {
    EventDispatcher d;
    int a = 0, b = 0, c = 0;
    ListenerId ia = d.addEventListener("x", [&](Event&) { ++a; });
    d.addEventListener("x", [&](Event&) { ++b; });
    d.addEventListener("y", [&](Event&) { ++c; });
    EXPECT_NE(ia, 0u);
    d.removeEventListener(ia);
    d.dispatchEventWith("x");
    d.dispatchEventWith("y");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
    d.removeEventListeners("x");
    EXPECT_FALSE(d.hasEventListener("x"));
    EXPECT_TRUE(d.hasEventListener("y"));
    d.removeEventListeners();
    EXPECT_FALSE(d.hasEventListener("y"));
}

TEST(EventDispatcher, ListenersRemovingThemselvesOrOthersDuringDispatch) {
    EventDispatcher d;
    std::vector<int> order;
    ListenerId second = 0, self = 0;
    self = d.addEventListener("x", [&](Event&) {
        order.push_back(1);
        d.removeEventListener(self);
        d.removeEventListener(second);  // not yet called: must not run
    });
    second = d.addEventListener("x", [&](Event&) { order.push_back(2); });
    d.addEventListener("x", [&](Event&) {
        order.push_back(3);
        d.addEventListener("x", [&](Event&) { order.push_back(4); });  // runs from the next dispatch
    });
    d.dispatchEventWith("x");
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    order.clear();
    d.dispatchEventWith("x");
    EXPECT_EQ(order, (std::vector<int>{3, 4}));
}

TEST(EventDispatcher, ListenerThatDisposesAndReleasesItsDispatcher) {
    auto parent = std::make_shared<Sprite>();
    auto child = std::make_shared<Sprite>();
    parent->addChild(child);
    std::weak_ptr<Sprite> weak = child;
    int later = 0, bubbled = 0;
    child->addEventListener("x", [&](Event&) { parent->removeChild(weak.lock().get(), true); });
    child->addEventListener("x", [&](Event&) { ++later; });  // removed by dispose: must not run
    parent->addEventListener("x", [&](Event&) { ++bubbled; });
    child.reset();  // the parent holds the last reference
    weak.lock()->dispatchEventWith("x", true);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(later, 0);
    EXPECT_EQ(bubbled, 1);  // the chain was fixed when dispatch began
}

TEST(EventDispatcher, StackOwnedDispatcherDestroyedByItsListener) {
    auto* d = new EventDispatcher();
    int after = 0;
    d->addEventListener("x", [&](Event&) { delete d; });
    d->addEventListener("x", [&](Event&) { ++after; });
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
    source.dispatchEventWith("x");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(source.hasEventListener("x"));

    auto obj = std::make_shared<Sprite>();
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
    payload.reset();
    EXPECT_FALSE(weak.expired());  // still held by the dead listener's closure
    stage.addEventListener("resize", [](Event&) {});
    EXPECT_TRUE(weak.expired());
}

TEST(EventDispatcher, ConnectionDisconnectsOnDestructionAndSurvivesItsDispatcher) {
    auto d = std::make_shared<EventDispatcher>();
    int calls = 0;
    {
        Connection c = d->connect("x", [&](Event&) { ++calls; });
        d->dispatchEventWith("x");
        Connection moved = std::move(c);
        EXPECT_FALSE(c.connected());
        EXPECT_TRUE(moved.connected());
    }
    d->dispatchEventWith("x");
    EXPECT_EQ(calls, 1);
    Connection late = d->connect("x", [&](Event&) { ++calls; });
    d.reset();
    EXPECT_FALSE(late.connected());
    late.disconnect();  // the dispatcher is gone: nothing to do, nothing to crash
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
    d.addEventListener("int", [&](Event& e) { got = *e.dataAs<int>(); });
    d.addEventListener("str", [&](Event& e) { s = *e.dataAs<std::string>(); });
    d.addEventListener("res", [&](Event& e) {
        r = *e.dataAs<Result>();
        EXPECT_EQ(e.dataAs<int>(), nullptr);
    });
    d.dispatchEventWith("int", false, 3);
    d.dispatchEventWith("str", false, std::string("fr"));
    d.dispatchEventWith("res", false, Result{2, true});
    EXPECT_EQ(got, 3);
    EXPECT_EQ(s, "fr");
    EXPECT_EQ(r.score, 2);
    EXPECT_TRUE(r.win);
}
