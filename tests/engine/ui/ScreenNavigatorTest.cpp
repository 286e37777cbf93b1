#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClock.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/input/KeyboardEvent.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScreenNavigator.h"

using namespace engine;

namespace {
struct Counters {
    int initialized = 0;
    int drawn = 0;
};

class TestScreen : public Screen {
public:
    TestScreen(Counters& c, std::vector<std::string>& log, std::string tag)
        : _c(c), _log(log), _tag(std::move(tag)) {}
    ~TestScreen() override { _log.push_back("~" + _tag); }
    void raise(const std::string& type) { dispatchEventWith(type, true); }

protected:
    void initialize() override {
        ++_c.initialized;
        addChild(std::make_shared<Quad>(10, 10));
    }
    void draw() override { ++_c.drawn; }

private:
    Counters& _c;
    std::vector<std::string>& _log;
    std::string _tag;
};

struct Fixture {
    Counters counters;  // declared first: screens write to them until the stage goes
    std::vector<std::string> log;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(100, 100);
    std::shared_ptr<ScreenNavigator> nav = std::make_shared<ScreenNavigator>();
    Fixture() { stage->addChild(nav); }
    std::function<std::shared_ptr<DisplayObject>()> factory(const std::string& tag) {
        return [this, tag] { return std::make_shared<TestScreen>(counters, log, tag); };
    }
    TestScreen* active() { return static_cast<TestScreen*>(nav->activeScreen()); }
    /// One frame of logic: its safe point applies the switches asked for.
    void frame() { stage->advanceTime(1.0 / 60); }
};
}  // namespace

TEST(ScreenNavigator, ShowsReplacesAndClearsScreensBuiltFreshEachTime) {
    Fixture f;
    f.nav->addScreen("title", {.factory = f.factory("title")});
    f.nav->addScreen("map", {.factory = f.factory("map")});
    int changes = 0;
    f.nav->addEventListener(
        Event::CHANGE, [&](Event&) { ++changes; }, f.nav->lifetime());
    EXPECT_EQ(f.nav->activeScreenID(), "");
    f.nav->showScreen("title");
    EXPECT_EQ(f.nav->activeScreenID(), "");  // asked for, shown at the safe point
    EXPECT_TRUE(f.nav->switchPending());
    f.frame();
    EXPECT_FALSE(f.nav->switchPending());
    EXPECT_EQ(f.nav->activeScreenID(), "title");
    EXPECT_EQ(f.active()->screenID(), "title");
    EXPECT_EQ(f.counters.initialized, 1);
    EXPECT_EQ(f.counters.drawn, 1);
    f.nav->showScreen("map");
    f.frame();
    EXPECT_EQ(f.log, (std::vector<std::string>{"~title"}));  // disposed and released
    f.nav->showScreen("title");
    f.frame();
    EXPECT_EQ(f.counters.initialized, 3);  // rebuilt
    EXPECT_EQ(changes, 3);
    f.stage->setStageSize(200, 100);
    EXPECT_EQ(f.counters.drawn, 4);  // layout on resize
    f.nav->clearScreen();
    f.frame();
    EXPECT_EQ(f.nav->activeScreen(), nullptr);
    EXPECT_EQ(f.nav->activeScreenID(), "");
    EXPECT_THROW(f.nav->showScreen("nowhere"), std::invalid_argument);
}

TEST(ScreenNavigator, EventMapHandlersRunAtOnceAndTheirSwitchesWaitForTheSafePoint) {
    Fixture f;
    std::string seenInHandler;
    f.nav->addScreen("title", {.factory = f.factory("title"), .events = {{"play", std::string("map")}}});
    f.nav->addScreen("map", {.factory = f.factory("map"),
                             .events = {{"back", [&](Event& e) {
                                             f.nav->showScreen("title");
                                             // The old screen is still the active one while its handler runs.
                                             seenInHandler =
                                                 f.nav->activeScreenID() + ":" +
                                                 static_cast<TestScreen*>(e.currentTarget())->screenID();
                                         }}}});
    f.nav->showScreen("title");
    f.frame();
    f.active()->raise("play");
    EXPECT_EQ(f.nav->activeScreenID(), "title");
    f.frame();
    EXPECT_EQ(f.nav->activeScreenID(), "map");
    // Raised from deep inside the screen: bubbles up to the screen's handler.
    auto* deep = f.active()->getChildAt(0);
    deep->dispatchEventWith("back", true);
    EXPECT_EQ(seenInHandler, "map:map");
    f.frame();
    EXPECT_EQ(f.nav->activeScreenID(), "title");
    EXPECT_EQ(f.log, (std::vector<std::string>{"~title", "~map"}));
}

TEST(ScreenNavigator, BackKeyGoesToTheActiveScreensHandler) {
    Fixture f;
    f.nav->addScreen("a", {.factory = f.factory("a")});
    f.nav->addScreen("b", {.factory = f.factory("b")});
    f.nav->showScreen("a");
    f.frame();
    f.active()->backButtonHandler = [&] { f.nav->showScreen("b"); };
    // Other keys are no way back (a desktop keyboard sends them all).
    for (int other : {32, 97, 13}) {
        KeyboardEvent key(KeyboardEvent::KEY_DOWN, other);
        f.stage->dispatchEvent(key);
        EXPECT_FALSE(key.isDefaultPrevented()) << other;
        f.frame();
        EXPECT_EQ(f.nav->activeScreenID(), "a") << other;
    }
    KeyboardEvent back(KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_BACK);
    f.stage->dispatchEvent(back);
    EXPECT_TRUE(back.isDefaultPrevented());
    f.frame();
    EXPECT_EQ(f.nav->activeScreenID(), "b");
    KeyboardEvent again(KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_BACK);
    f.stage->dispatchEvent(again);  // b has no handler: the key is left alone
    EXPECT_FALSE(again.isDefaultPrevented());
    f.nav->removeFromParent(true);
    KeyboardEvent late(KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_BACK);
    f.stage->dispatchEvent(late);
    EXPECT_FALSE(late.isDefaultPrevented());
}

TEST(ScreenNavigator, OfSeveralRequestsBeforeTheSafePointTheLastWins) {
    Fixture f;
    for (const char* id : {"a", "b", "c"}) f.nav->addScreen(id, {.factory = f.factory(id)});
    int changes = 0, clears = 0;
    f.nav->addEventListener(
        Event::CHANGE, [&](Event&) { ++changes; }, f.nav->lifetime());
    f.nav->addEventListener(
        Event::CLEAR, [&](Event&) { ++clears; }, f.nav->lifetime());
    f.nav->showScreen("a");
    f.frame();
    f.nav->showScreen("b");
    f.nav->showScreen("c");
    f.frame();
    EXPECT_EQ(f.nav->activeScreenID(), "c");
    EXPECT_EQ(f.counters.initialized, 2);  // b was never built
    EXPECT_EQ(changes, 2);
    f.nav->clearScreen();
    f.nav->showScreen("a");
    f.frame();
    EXPECT_EQ(f.nav->activeScreenID(), "a");
    EXPECT_EQ(clears, 0);
    f.nav->showScreen("b");
    f.nav->clearScreen();
    f.frame();
    EXPECT_EQ(f.nav->activeScreen(), nullptr);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(f.counters.initialized, 3);
}

TEST(ScreenNavigator, ANavigatorOffTheStageWaitsForOneAndADisposedOneForgetsItsRequest) {
    Fixture f;
    f.nav->addScreen("a", {.factory = f.factory("a")});
    f.nav->removeFromParent();
    f.nav->showScreen("a");
    f.frame();
    EXPECT_EQ(f.nav->activeScreenID(), "");
    auto other = std::make_shared<Stage>(50, 50);
    other->addChild(f.nav);
    f.frame();  // not the navigator's stage any more
    EXPECT_EQ(f.nav->activeScreenID(), "");
    other->advanceTime(0);
    EXPECT_EQ(f.nav->activeScreenID(), "a");

    auto doomed = std::make_shared<ScreenNavigator>();
    doomed->addScreen("a", {.factory = f.factory("doomed")});
    f.stage->addChild(doomed);
    doomed->showScreen("a");
    doomed->removeFromParent(true);
    f.frame();
    EXPECT_EQ(f.counters.initialized, 1);  // only the first navigator's screen was built
    EXPECT_EQ(f.stage->deferredCount(), 0);
}

namespace {
// Screens on a real frame loop: each can ask for the next screen from a tween, a listener or a
// button, and touches what it owns right after asking, as such code does.
class Asking : public Screen {
public:
    enum class From { Tween, EnterFrame, Button };
    Asking(From from, std::string next, std::vector<std::string>& log)
        : _from(from), _next(std::move(next)), _log(log) {}
    ~Asking() override { _log.push_back("~" + _next); }

protected:
    void initialize() override {
        auto mark = std::make_shared<Quad>(10, 10);
        mark->setName("mark");
        addChild(mark);
        Quad* raw = mark.get();
        switch (_from) {
            case From::Tween:
                stage()->clock().tween(*mark, 0.05, {.x = 5, .onComplete = [this, raw] { ask(raw); }});
                break;
            case From::EnterFrame:
                stage()->addEventListener(
                    Event::ENTER_FRAME, [this, raw](Event&) { ask(raw); }, lifetime());
                break;
            case From::Button: {
                auto button = std::make_shared<Button>(Texture::fromColor(40, 40, 0x00ff00));
                button->setName("go");
                Button* b = button.get();
                button->addEventListener(
                    Event::TRIGGERED, [this, b](Event&) { ask(b); }, lifetime());
                addChild(button);
                break;
            }
        }
    }

private:
    void ask(DisplayObject* mine) {
        owner()->showScreen(_next);
        // Still ours until the safe point: with a switch at once this would touch freed memory.
        mine->setAlpha(0.5f);
        _log.push_back("asked " + _next);
    }
    From _from;
    std::string _next;
    std::vector<std::string>& _log;
};
}  // namespace

TEST(ScreenNavigator, SwitchesAskedFromATweenAListenerOrATouchApplyAtTheNextSafePoint) {
    std::vector<std::string> log;
    Host host(HostOptions{.screenWidth = 200, .screenHeight = 200, .headless = true});
    ASSERT_TRUE(host.ok()) << host.error();
    auto nav = std::make_shared<ScreenNavigator>();
    using From = Asking::From;
    nav->addScreen("tween", {.factory = [&] { return std::make_shared<Asking>(From::Tween, "frame", log); }});
    nav->addScreen("frame",
                   {.factory = [&] { return std::make_shared<Asking>(From::EnterFrame, "touch", log); }});
    nav->addScreen("touch", {.factory = [&] { return std::make_shared<Asking>(From::Button, "end", log); }});
    nav->addScreen("end", {.factory = [] { return std::make_shared<Screen>(); }});
    host.setRoot(nav);
    nav->showScreen("tween");
    host.advanceFrame();
    ASSERT_EQ(host.activeScreenID(), "tween");

    // The tween completes in a frame's clock; the switch comes at the next frame's safe point.
    for (int i = 0; i < 10 && log.empty(); ++i) host.advanceFrame();
    ASSERT_EQ(log, (std::vector<std::string>{"asked frame"}));
    EXPECT_EQ(host.activeScreenID(), "tween");
    // The ENTER_FRAME listener asks in its screen's first frame, after that frame's safe point...
    host.advanceFrame();
    EXPECT_EQ(host.activeScreenID(), "frame");
    EXPECT_EQ(log, (std::vector<std::string>{"asked frame", "~frame", "asked touch"}));
    // ...so the switch comes at the next one, and the gone screen's listener never runs again.
    host.advanceFrame();
    EXPECT_EQ(host.activeScreenID(), "touch");
    EXPECT_EQ(std::count(log.begin(), log.end(), "asked touch"), 1);

    // A tap: the touch ends in a frame's input, before that frame's safe point.
    ASSERT_TRUE(host.tapObject("go"));
    EXPECT_EQ(host.activeScreenID(), "end");
    EXPECT_EQ(log.back(), "~end");
}
