// Widgets disposed in the middle of their animations (fades on the game clock, the star meter's
// chained steps, a button that removes itself at the end of its fade) go at once and leave nothing
// scheduled behind.
#include "LifetimeFixture.h"

#include "app/display/ButtonNext.h"
#include "app/display/ButtonRoundBack.h"
#include "app/display/ButtonRoundPause.h"
#include "app/display/ButtonTitle.h"
#include "app/display/TutoIndication.h"
#include "app/display/WorldMapPopupStars.h"

#include "engine/display/DisplayObjectContainer.h"

#include <functional>
#include <vector>

using app::Game;

namespace {

// A table of cases starts one animation each on a widget placed on the game screen, and a single
// test runs them all. It lets three frames pass, removes and disposes the widget, and expects it
// to be destroyed on the spot. Three seconds later the census must match the one taken before the
// first case.
struct WidgetCase {
    std::string name;
    std::function<std::shared_ptr<engine::DisplayObject>(engine::DisplayObjectContainer&)> start;
};

// Returns the pointer as T rather than as a display object, so a case can call the widget's own
// fade methods after it joins the parent.
template <class T, class... Args>
std::shared_ptr<T> on(engine::DisplayObjectContainer& parent, Args&&... args) {
    auto w = std::make_shared<T>(std::forward<Args>(args)...);
    parent.addChild(w);
    return w;
}

// Built on the first call and kept. The lambdas hold no widget after they return; one that did
// would make the expiry check fail.
const std::vector<WidgetCase>& cases() {
    static const std::vector<WidgetCase> all = {
        {"titleButtonFadingIn",
         [](auto& p) {
             auto b = on<app::ButtonTitle>(p, "Play");
             b->fadeIn(1);
             return b;
         }},
        {"indicationFadingIn",
         [](auto& p) {
             auto t = on<app::TutoIndication>(p, "Tap the map");
             t->fadeIn();
             return t;
         }},
        {"indicationFadingOutToRemoval",
         [](auto& p) {
             auto t = on<app::TutoIndication>(p, "Tap the map");
             t->fadeOut(true);
             return t;
         }},
        {"starMeterStepping",
         [](auto& p) {
             auto s = on<app::WorldMapPopupStars>(p, 3);
             s->fadeIn();
             return s;
         }},
        {"nextButtonFadingOut",
         [](auto& p) {
             auto b = on<app::ButtonNext>(p);
             b->fadeOut();
             return b;
         }},
        {"backButtonFadingOut",
         [](auto& p) {
             auto b = on<app::ButtonRoundBack>(p);
             b->fadeOut();
             return b;
         }},
        {"pauseButtonFadingOut",
         [](auto& p) {
             auto b = on<app::ButtonRoundPause>(p);
             b->fadeOut();
             return b;
         }},
    };
    return all;
}

class WidgetLifetimeTest : public LifetimeFixture {};

TEST_F(WidgetLifetimeTest, WidgetsDisposedMidAnimationGoAndLeaveNothingScheduled) {
    boot();
    // The flow's own test: the game screen is an empty screen on its assets.
    useEmptyGameScreen();
    ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE));
    // On the game screen, whose assets the in-game widgets draw.
    raise(Game::SELECT_GAME_MODE);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_WORLDMAP));
    raise(Game::CHOOSE_LEVEL, 0);
    ASSERT_TRUE(waitForScreen(Game::SCREEN_GAME));
    settle();
    // The cases add children, so the active screen has to be a container.
    auto* screen = dynamic_cast<engine::DisplayObjectContainer*>(nav().activeScreen());
    ASSERT_NE(screen, nullptr);
    // One baseline serves every case, so something left by one case also shows in those after it.
    // Settling first keeps the screen's entrance animations out of it.
    const Census before = census();
    for (const WidgetCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // The returned shared pointer is a temporary, gone after this line, so the test itself
        // never keeps the widget alive.
        std::weak_ptr<engine::DisplayObject> widget = c.start(*screen);
        host->advanceFrames(3);
        ASSERT_FALSE(widget.expired()) << "still animating after three frames";
        // The pointer from lock() lasts only for this statement, so the check below sees just the
        // references others still hold.
        widget.lock()->removeFromParent(true);
        EXPECT_TRUE(widget.expired()) << "a disposed widget is kept alive";
        // Time runs on after the disposal so that entries which merely need to finish are gone
        // before the count.
        host->advanceTime(3);
        const Census after = census();
        EXPECT_TRUE(after.sameObjectsAs(before)) << before << "\n"
                                                 << after << "\n"
                                                 << classDifference(before, after);
    }
}

}  // namespace
