// A HUD disposed in the middle of any of its animations (fades, alerts with their stars and timers,
// the combo badge, the shake, a pause) goes at once and leaves nothing behind: no object, tween,
// delayed call, listener, timer or `dump state` key.
#include "HudFixture.h"

#include "app/game/ui/AlertHurryUp.h"
#include "app/game/ui/TimeBar.h"

#include <functional>

using app::Game;
using app::GameHUD;

namespace {

struct HudCase {
    const char* name;
    /// Brings the HUD to the moment it is disposed at.
    std::function<void(GameHUD&, engine::Host&)> run;
};

void timed(GameHUD& hud, engine::Host& host, int limit) {
    hud.fadeIn();
    hud.timebar().init(limit);
    host.advanceTime(2.1);
    hud.timebar().start();
    hud.fadeInTimebar();
}

const std::vector<HudCase>& cases() {
    static const std::vector<HudCase> all = {
        {"fadingIn",
         [](GameHUD& hud, engine::Host& host) {
             hud.fadeIn();
             host.advanceTime(1.2);
         }},
        {"timeBarDropping",
         [](GameHUD& hud, engine::Host& host) {
             timed(hud, host, 60000);
             host.advanceTime(0.3);
         }},
        {"readyGo",
         [](GameHUD& hud, engine::Host& host) {
             hud.fadeIn();
             host.advanceTime(2.1);
             hud.alertStartLevel();
             host.advanceTime(0.8);
         }},
        {"hurryUpOnItsPlatformTimer",
         [](GameHUD& hud, engine::Host& host) {
             timed(hud, host, 16000);
             host.advanceTime(1.0 + 0.8);  // the warning grown, its last second running
             ASSERT_GT(host.runtime().runningTimerCount(), 0);
         }},
        {"timeUpWaiting",
         [](GameHUD& hud, engine::Host& host) {
             timed(hud, host, 1000);
             host.advanceTime(1.0 + 1.5);
             ASSERT_TRUE(hud.timebar().timeUp());
         }},
        {"comboLeaving",
         [](GameHUD& hud, engine::Host& host) {
             hud.fadeIn();
             host.advanceTime(2.1);
             hud.showCombo(3);
             host.advanceTime(2.2);
         }},
        {"shaking",
         [](GameHUD& hud, engine::Host& host) {
             timed(hud, host, 60000);
             host.advanceTime(1.1);
             hud.timebar().shake();
             host.advanceTime(0.1);
         }},
        {"fadingOut",
         [](GameHUD& hud, engine::Host& host) {
             timed(hud, host, 60000);
             host.advanceTime(1.1);
             hud.showCombo(2);
             hud.fadeOut();
             host.advanceTime(0.25);
         }},
        {"pausedDuringReadyGo",
         [](GameHUD& hud, engine::Host& host) {
             hud.fadeIn();
             hud.alertStartLevel();
             host.advanceTime(0.5);
             hud.pause();
             Game::detachGameClock();
             host.advanceTime(0.5);
         }},
    };
    return all;
}

class HudLifetimeTest : public HudFixture {};

TEST_F(HudLifetimeTest, AHudDisposedInTheMiddleOfItsAnimationsLeavesNothingBehind) {
    ASSERT_TRUE(start());
    settle();
    const Census before = census();
    for (const HudCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::weak_ptr<GameHUD> weak;
        {
            auto hud = addHud();
            weak = hud;
            c.run(*hud, *host);
            ASSERT_TRUE(host->state().contains("hud"));
            hud->removeFromParent(true);
            Game::hud.reset();
        }
        EXPECT_TRUE(weak.expired()) << "a disposed HUD is kept alive";
        EXPECT_FALSE(host->state().contains("hud"));
        if (!Game::gameClockAttached()) Game::attachGameClock();
        // Gone at once (what the clock drops, it drops at its next advance), and still nothing later.
        host->advanceFrame();
        const Census next = census();
        EXPECT_TRUE(next.sameObjectsAs(before)) << before << "\n"
                                                << next << "\n"
                                                << classDifference(before, next);
        host->advanceTime(3);
        const Census after = census();
        EXPECT_TRUE(after.sameObjectsAs(before)) << before << "\n"
                                                 << after << "\n"
                                                 << classDifference(before, after);
    }
}

}  // namespace
