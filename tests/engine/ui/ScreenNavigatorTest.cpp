#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "engine/input/KeyboardEvent.h"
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
    EXPECT_EQ(f.nav->activeScreenID(), "title");
    EXPECT_EQ(f.active()->screenID(), "title");
    EXPECT_EQ(f.counters.initialized, 1);
    EXPECT_EQ(f.counters.drawn, 1);
    f.nav->showScreen("map");
    EXPECT_EQ(f.log, (std::vector<std::string>{"~title"}));  // disposed and released
    f.nav->showScreen("title");
    EXPECT_EQ(f.counters.initialized, 3);  // rebuilt
    EXPECT_EQ(changes, 3);
    f.stage->setStageSize(200, 100);
    EXPECT_EQ(f.counters.drawn, 4);  // layout on resize
    f.nav->clearScreen();
    EXPECT_EQ(f.nav->activeScreen(), nullptr);
    EXPECT_EQ(f.nav->activeScreenID(), "");
    EXPECT_THROW(f.nav->showScreen("nowhere"), std::invalid_argument);
}

TEST(ScreenNavigator, EventMapHandlersAndSwitchesDeferredUntilTheHandlerReturns) {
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
    f.active()->raise("play");
    EXPECT_EQ(f.nav->activeScreenID(), "map");
    // Raised from deep inside the screen: bubbles up to the screen's handler.
    auto* deep = f.active()->getChildAt(0);
    deep->dispatchEventWith("back", true);
    EXPECT_EQ(seenInHandler, "map:map");
    EXPECT_EQ(f.nav->activeScreenID(), "title");
    EXPECT_EQ(f.log, (std::vector<std::string>{"~title", "~map"}));
}

TEST(ScreenNavigator, BackKeyGoesToTheActiveScreensHandler) {
    Fixture f;
    f.nav->addScreen("a", {.factory = f.factory("a")});
    f.nav->addScreen("b", {.factory = f.factory("b")});
    f.nav->showScreen("a");
    f.active()->backButtonHandler = [&] { f.nav->showScreen("b"); };
    KeyboardEvent back(KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_BACK);
    f.stage->dispatchEvent(back);
    EXPECT_TRUE(back.isDefaultPrevented());
    EXPECT_EQ(f.nav->activeScreenID(), "b");
    KeyboardEvent again(KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_BACK);
    f.stage->dispatchEvent(again);  // b has no handler: the key is left alone
    EXPECT_FALSE(again.isDefaultPrevented());
    f.nav->removeFromParent(true);
    KeyboardEvent late(KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_BACK);
    f.stage->dispatchEvent(late);
    EXPECT_FALSE(late.isDefaultPrevented());
}
