// The end-of-level popup and the ticks and crosses, disposed in the middle of their animations,
// go at once and leave nothing scheduled behind, nor anything in dump state.
#include "LifetimeFixture.h"

#include "app/display/EndLevelPopup.h"
#include "app/display/EndPanelTop.h"
#include "app/display/GlobalAnimationManager.h"
#include "app/game/GlobalContent.h"

#include "framework/display/GameClock.h"
#include "framework/display/KelvoScreen.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"

#include <functional>
#include <vector>

using app::EndLevelPopup;
using app::Game;
using app::GlobalAnimationManager;

namespace {

// A panel that keeps a delayed call going, then ends.
class SlowPanel : public app::EndPanelTop {
public:
    void fadeIn() override {
        // The lambda holds a bare this, so the call is tied to lifetime() and must not outlast the
        // panel. The case that uses this panel runs 0.5 s after handing it over, which leaves the
        // 2 s call pending when the popup is disposed.
        framework::GameClock::get().delayCall([this] { _dispatchEnd(); }, 2, lifetime());
    }
};

// What start returns must be attached below the screen and owned by nothing that outlives its
// removal. The test disposes it with removeFromParent and expects it to be gone at once.
struct FeedbackCase {
    std::string name;
    /// Starts something on the screen and returns what the test disposes.
    std::function<std::shared_ptr<engine::DisplayObject>(engine::DisplayObjectContainer&, engine::Host&)>
        start;
    // Seconds between the end of start and the disposal, on top of any time start advances itself.
    // It has to stop short of the animation's end for the case to mean anything.
    double runFor;
};

std::shared_ptr<EndLevelPopup> popupOn(engine::DisplayObjectContainer& parent, int stars) {
    auto p = std::make_shared<EndLevelPopup>(stars);
    parent.addChild(p);
    return p;
}

const std::vector<FeedbackCase>& cases() {
    static const std::vector<FeedbackCase> all = {
        {"popupUnfolding", [](auto& p, auto&) { return popupOn(p, 3); }, 0.2},
        {"popupFillingItsStars", [](auto& p, auto&) { return popupOn(p, 3); }, 0.9},
        {"popupShowingItsSummary",
         [](auto& p, auto& host) {
             auto popup = popupOn(p, 2);
             host.advanceTime(1);
             popup->displayLevelScoring(std::make_shared<SlowPanel>());
             return popup;
         },
         0.5},
        {"popupFadingOut",
         [](auto& p, auto& host) {
             auto popup = popupOn(p, 1);
             host.advanceTime(1);
             popup->displayLevelScoring(nullptr);
             // The popup's fade lasts 0.2 s and this case runs for 0.05 s, so the disposal falls
             // about a quarter of the way through.
             host.tapObject(EndLevelPopup::NEXT_BUTTON_NAME);
             return popup;
         },
         0.05},
        {"ticksPopping",
         [](auto& p, auto&) {
             auto layer = std::make_shared<engine::Sprite>();
             // The doubled scale covers marks placed on a scaled parent. The layer is what the
             // test disposes, so its two ticks and two crosses must go with it.
             layer->setScale(2);
             p.addChild(layer);
             for (float x : {100.0f, 300.0f}) {
                 engine::Point at{x, 200};
                 GlobalAnimationManager::instance().displayTick(at, layer.get());
                 GlobalAnimationManager::instance().displayCross(at, layer.get());
             }
             return layer;
         },
         0.1},
        {"ticksVanishing",
         [](auto& p, auto& host) {
             auto layer = std::make_shared<engine::Sprite>();
             p.addChild(layer);
             engine::Point at{500, 400};
             GlobalAnimationManager::instance().displayCross(at, layer.get());
             host.advanceTime(0.5);
             GlobalAnimationManager::instance().fadeOutTicks();
             return layer;
         },
         0.1},
    };
    return all;
}

class FeedbackLifetimeTest : public LifetimeFixture {
protected:
    static constexpr const char* SCREEN = "screenFeedbackLifetime";

    // Boots on a bare screen that loads the game screen's assets, so popups and marks find their
    // textures without a level running. The seed is set before the boot to make random draws
    // repeat from run to run.
    void bootOnGameAssets() {
        engine::Rng::seed(7);
        GameFixture::boot(1024, 768, "en", GameFixture::appDir(), [](Game& g) {
            g.setFirstScreen(
                {.id = SCREEN,
                 .item = framework::KelvoScreen::createNavigatorItem(
                     framework::KelvoScreen::factoryOf<framework::KelvoScreen>()),
                 .assets = [] { return app::GlobalContent::ASSETS_DATA.at(Game::SCREEN_GAME); }});
        });
    }
};

TEST_F(FeedbackLifetimeTest, PopupsAndTicksDisposedMidAnimationGoAndLeaveNothingScheduled) {
    bootOnGameAssets();
    ASSERT_TRUE(waitForScreen(SCREEN, 30));
    settle();
    auto* screen = dynamic_cast<engine::DisplayObjectContainer*>(nav().activeScreen());
    ASSERT_NE(screen, nullptr);
    // One reference serves all the cases and the check on the stage, so something left by an early
    // case also shows in the later ones.
    const Census before = census();
    for (const FeedbackCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // The shared pointer that start returns is a temporary and dies with this statement. From
        // here on, only the display tree and the running animations can own the object.
        std::weak_ptr<engine::DisplayObject> shown = c.start(*screen, *host);
        host->advanceTime(c.runFor);
        ASSERT_FALSE(shown.expired());
        // The locked pointer lives until the semicolon, which keeps the object valid during its
        // own removal. The three checks that follow run before any further frame, so the release
        // cannot wait for the next clock step.
        shown.lock()->removeFromParent(true);
        EXPECT_TRUE(shown.expired()) << "a disposed object is kept alive";
        EXPECT_TRUE(host->state()["popup"].is_null());
        EXPECT_TRUE(GlobalAnimationManager::instance().ticks().empty());
        // Longer than the slow panel's 2 s call, so a call that survived the disposal would come
        // due here, before the census.
        host->advanceTime(3);
        const Census after = census();
        EXPECT_TRUE(after.sameObjectsAs(before)) << before << "\n"
                                                 << after << "\n"
                                                 << classDifference(before, after);
    }
    // Ticks on the stage itself stay until they are removed.
    engine::Point at{200, 200};
    std::weak_ptr<engine::Image> onStage = GlobalAnimationManager::instance().displayTick(at);
    host->advanceTime(0.1);
    GlobalAnimationManager::instance().removeAllTicks();
    EXPECT_TRUE(onStage.expired());
    host->advanceTime(1);
    EXPECT_TRUE(census().sameObjectsAs(before));
}

}  // namespace
