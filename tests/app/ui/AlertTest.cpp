// The growing-text alerts: each grows its text in the middle of the screen and raises its bubbling
// event once, at its own time; the game clock freezes them, except the hurry-up's last second, which
// runs on a platform timer.
#include "HudFixture.h"

#include "app/game/ui/AlertGameIntro.h"
#include "app/game/ui/AlertHurryUp.h"
#include "app/game/ui/AlertTimeUp.h"

#include "framework/utils/T.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/text/TextField.h"

#include <algorithm>
#include <functional>

using app::AAlert;
using app::Game;

namespace {

class AlertTest : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        ASSERT_TRUE(start());
    }
    static std::vector<engine::TextField*> texts(engine::DisplayObjectContainer& alert) {
        std::vector<engine::TextField*> out;
        for (int i = 0; i < alert.numChildren(); ++i)
            if (auto* t = dynamic_cast<engine::TextField*>(alert.getChildAt(i))) out.push_back(t);
        return out;
    }
};

struct AlertCase {
    const char* name;
    std::function<std::shared_ptr<AAlert>()> make;
    const char* finishEvent;
    /// Seconds from its arrival on the stage to its event.
    double finishAt;
    /// The text it grows (the last one shown for the intro).
    const char* key;
    /// Whether the pause of the game, once the text is grown, holds the event back.
    bool lastWaitOnGameClock;
};

const std::vector<AlertCase>& alertCases() {
    static const std::vector<AlertCase> all = {
        {"intro", [] { return std::make_shared<app::AlertGameIntro>(); }, app::AlertGameIntro::INTRO_FINISH,
         1.6, "GO", true},
        {"hurryUp", [] { return std::make_shared<app::AlertHurryUp>(); }, app::AlertHurryUp::HURRY_UP_FINISH,
         1.7, "HURRY_UP", false},
        {"timeUp", [] { return std::make_shared<app::AlertTimeUp>(); }, app::AlertTimeUp::TIME_UP_FINISHED,
         2.7, "TIME_UP", true},
    };
    return all;
}

TEST_F(AlertTest, EachGrowsItsTextInTheMiddleAndRaisesItsBubblingEventOnceAtItsTime) {
    for (const AlertCase& c : alertCases()) {
        SCOPED_TRACE(c.name);
        auto alert = c.make();
        EXPECT_FALSE(alert->touchable());
        EXPECT_FALSE(alert->animating()) << "animating before it reached the stage";
        // Raised on the alert, heard on the screen above it.
        auto heard = count(preview(), c.finishEvent);
        const double t0 = Game::gameClock().elapsedTime();
        preview().addChild(alert);
        EXPECT_TRUE(alert->animating());
        ASSERT_FALSE(texts(*alert).empty());
        EXPECT_EQ(texts(*alert).front()->scaleX(), 0);

        host->advanceTime(0.7);
        engine::TextField* text = texts(*alert).back();
        EXPECT_EQ(text->text(), framework::T::instance().trans(c.key));
        const float grown = c.key == std::string("GO") ? 0.0f : 1.0f;  // GO starts growing at 0.7 s
        EXPECT_NEAR(text->scaleX(), grown, 0.03f);
        const auto box = text->getBounds(nullptr);
        if (grown > 0) {
            EXPECT_NEAR(box.x + box.width / 2, static_cast<float>(static_cast<int>(W()) >> 1), 0.5f);
            EXPECT_NEAR(box.y + box.height / 2, 384, 0.5f);
            EXPECT_EQ(box.width, app::AAlert::TEXT_WIDTH);
        }

        ASSERT_TRUE(advanceUntil([&] { return heard->count > 0; }, 5));
        EXPECT_NEAR(heard->times.front() - t0, c.finishAt, 1.5 * host->frameTime());
        host->advanceTime(3);
        EXPECT_EQ(heard->count, 1);
        alert->removeFromParent(true);
    }
}

TEST_F(AlertTest, ThePauseOfTheGameFreezesTheGrowthAndOnlyTheHurryUpsLastSecondRunsOn) {
    for (const AlertCase& c : alertCases()) {
        SCOPED_TRACE(c.name);
        // Paused halfway through the growth: nothing moves, nothing is raised.
        {
            auto alert = c.make();
            auto heard = count(*alert, c.finishEvent);
            preview().addChild(alert);
            host->advanceTime(0.35);
            const float scale = texts(*alert).front()->scaleX();
            Game::detachGameClock();
            host->advanceTime(5);
            EXPECT_EQ(texts(*alert).front()->scaleX(), scale);
            EXPECT_EQ(heard->count, 0);
            Game::attachGameClock();
            ASSERT_TRUE(advanceUntil([&] { return heard->count > 0; }, c.finishAt));
            alert->removeFromParent(true);
        }
        // Paused once the text is grown (and, for the intro, GO is on its way).
        {
            auto alert = c.make();
            auto heard = count(*alert, c.finishEvent);
            preview().addChild(alert);
            host->advanceTime(c.finishAt - 0.8);
            Game::detachGameClock();
            host->advanceTime(1.5);
            EXPECT_EQ(heard->count, c.lastWaitOnGameClock ? 0 : 1);
            Game::attachGameClock();
            host->advanceTime(1.5);
            EXPECT_EQ(heard->count, 1);
            alert->removeFromParent(true);
        }
    }
}

TEST_F(AlertTest, TheIntroShowsReadyThenGoEachWithABurstOfStars) {
    auto& sound = framework::SoundEngine::instance();
    auto alert = std::make_shared<app::AlertGameIntro>();
    const auto playing = sound.playingTags();
    EXPECT_NE(std::find(playing.begin(), playing.end(), app::AlertGameIntro::SOUND), playing.end());
    auto* particles = alert->particles().get();
    EXPECT_TRUE(Game::gameClock().contains(particles));
    EXPECT_EQ(particles->x(), static_cast<float>(static_cast<int>(W()) >> 1));
    EXPECT_EQ(particles->y(), 384);

    preview().addChild(alert);
    ASSERT_EQ(texts(*alert).size(), 1u);
    engine::TextField* ready = texts(*alert).front();
    EXPECT_EQ(ready->text(), "READY?");
    host->advanceTime(0.1);
    EXPECT_TRUE(particles->isEmitting());
    EXPECT_GT(particles->numParticles(), 0);
    host->advanceTime(0.3);
    EXPECT_FALSE(particles->isEmitting()) << "READY's burst lasts 0.3 s";
    EXPECT_EQ(ready->alpha(), 1);

    // READY reaches full size at 0.7 s and fades out in 0.2 s while GO grows.
    host->advanceTime(0.35);
    ASSERT_EQ(texts(*alert).size(), 2u);
    engine::TextField* go = texts(*alert).back();
    EXPECT_EQ(go->text(), "GO!");
    EXPECT_TRUE(particles->isEmitting());
    EXPECT_GT(ready->alpha(), 0);
    EXPECT_LT(ready->alpha(), 1);
    host->advanceTime(0.2);
    EXPECT_EQ(ready->alpha(), 0);
    EXPECT_FALSE(particles->isEmitting()) << "GO's burst lasts 0.2 s";
    EXPECT_EQ(go->alpha(), 1);
    // GO grows in a straight line, 0.7 s.
    EXPECT_NEAR(go->scaleX(), (0.95 - 0.7) / 0.7, 0.03);

    // Off the stage, the stars leave the game clock.
    alert->removeFromParent();
    EXPECT_FALSE(Game::gameClock().contains(particles));
    alert->dispose();
}

TEST_F(AlertTest, AlertsDisposedBeforeTheirEventRaiseNothingAndLeaveNoTimer) {
    for (const AlertCase& c : alertCases()) {
        SCOPED_TRACE(c.name);
        auto alert = c.make();
        auto heard = count(preview(), c.finishEvent);
        preview().addChild(alert);
        host->advanceTime(c.finishAt - 0.5);
        alert->removeFromParent(true);
        alert.reset();
        host->advanceTime(2);
        EXPECT_EQ(heard->count, 0);
        EXPECT_EQ(host->runtime().runningTimerCount(), 0);
    }
}

}  // namespace
