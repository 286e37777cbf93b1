// The game's button kinds and the star meter, on the interface atlas the title loads.
#include "TitleFixture.h"

#include "app/display/ButtonNext.h"
#include "app/display/ButtonRoundBack.h"
#include "app/display/ButtonRoundPause.h"
#include "app/display/ButtonText.h"
#include "app/display/ButtonTitle.h"
#include "app/display/UiTexture.h"
#include "app/display/WorldMapPopupStars.h"

#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

using app::Game;
using app::GameContext;

namespace {

// Runs the real game up to its title screen, because the widgets take their pictures from what
// that screen loads.
class GameWidgetsTest : public TitleFixture {
protected:
    void SetUp() override {
        boot();
        ASSERT_TRUE(waitForScreen(Game::SCREEN_TITLE, 20));
        // Several widgets fade on the game clock; if it were detached, advancing the host would
        // leave them still and the timing checks would mean nothing.
        ASSERT_TRUE(GameContext::gameClockAttached());
    }
    // Puts a widget on the active screen and returns it with its own type, so a test can create,
    // show and keep it in one expression.
    template <class W>
    std::shared_ptr<W> add(std::shared_ptr<W> widget) {
        dynamic_cast<engine::DisplayObjectContainer*>(game().navigator()->activeScreen())->addChild(widget);
        return widget;
    }
};

TEST_F(GameWidgetsTest, TitleButtonsOfAColumnAppearOneAfterTheOther) {
    std::vector<std::shared_ptr<app::ButtonTitle>> column;
    for (int i = 0; i < 3; ++i) {
        column.push_back(add(std::make_shared<app::ButtonTitle>("PLAY")));
        // A button refuses clicks until fadeIn is called, then accepts them at once, even while
        // its alpha is still 0 and its turn in the column has not come.
        EXPECT_FALSE(column.back()->clickable());
        column.back()->fadeIn(i);
        EXPECT_TRUE(column.back()->clickable());
        EXPECT_FLOAT_EQ(column.back()->alpha(), 0);
    }
    // Sampled half-way between the starts at 0, 0.1 and 0.2 s.
    const struct {
        double until;
        bool shown[3];
    } steps[] = {{0.05, {true, false, false}}, {0.15, {true, true, false}}, {0.25, {true, true, true}}};
    double t = 0;
    for (const auto& s : steps) {
        // The table holds absolute times while advanceTime takes a duration, so the steps are
        // 0.05, 0.1 and 0.1 s.
        host->advanceTime(s.until - t);
        t = s.until;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(column[i]->alpha() > 0, s.shown[i]) << "button " << i << " at " << t;
    }
    // This brings the total to 0.85 s, which leaves the last button, started at 0.2 s, 0.65 s to
    // become opaque.
    host->advanceTime(0.6);
    for (auto& b : column) EXPECT_FLOAT_EQ(b->alpha(), 1);
    column[0]->fadeOut();
    host->advanceTime(1);
    EXPECT_NE(column[0]->parent(), nullptr) << "a title button does not fade out";
    EXPECT_FLOAT_EQ(column[0]->alpha(), 1);
    EXPECT_EQ(dynamic_cast<engine::TextField*>(column[0]->label())->text(), "PLAY");
}

TEST_F(GameWidgetsTest, StarMeterFillsStepByStepToItsStars) {
    // A meter climbs through the lower steps before its own: two stars pass 0.31 and stop at 0.7,
    // three go on to 1. The later samples check that it stays where it stopped.
    const struct {
        int stars;
        std::vector<float> afterEachHalfSecond;  // ratio at 0.5, 1.0, 1.5 and 3 s
    } cases[] = {
        {0, {0, 0, 0, 0}},
        {1, {0.31f, 0.31f, 0.31f, 0.31f}},
        {2, {0.31f, 0.7f, 0.7f, 0.7f}},
        {3, {0.31f, 0.7f, 1, 1}},
    };
    for (const auto& c : cases) {
        auto meter = add(std::make_shared<app::WorldMapPopupStars>(c.stars));
        meter->fadeIn();
        const double at[] = {0.5, 1.0, 1.5, 3.0};
        double t = 0;
        for (int i = 0; i < 4; ++i) {
            // Just past each step's end (frames of 1/60 s).
            host->advanceTime(at[i] - t + 0.02);
            // The 0.02 s overshoot is carried in t so that it does not add up: the second advance
            // is 1.0 - 0.52 + 0.02 = 0.5 s, which lands on 1.02 s.
            t = at[i] + 0.02;
            EXPECT_NEAR(meter->ratio(), c.afterEachHalfSecond[i], 0.02) << c.stars << " stars at " << at[i];
        }
        // Exactly the left part of the filled stars shows, unstretched.
        auto* full = meter->fullImage();
        // Corners 1 and 3 are the right-hand ones. At ratio 0.7 the texture is cut at 0.7 of its
        // width and the image is scaled to 0.7 as well, so the stars keep their proportions.
        EXPECT_FLOAT_EQ(full->texCoords(1).x, meter->ratio());
        EXPECT_FLOAT_EQ(full->texCoords(3).x, meter->ratio());
        EXPECT_FLOAT_EQ(full->texCoords(3).y, 1);
        EXPECT_FLOAT_EQ(full->scaleX(), meter->ratio());
        meter->removeFromParent(true);
    }
    auto pivot = app::WorldMapPopupStars(3);
    const auto empty = app::uiTexture(app::WorldMapPopupStars::EMPTY_TEXTURE);
    // The pivot is a whole number, half the width rounded down: a width of 301 would give 150, not
    // 150.5.
    EXPECT_EQ(pivot.pivotX(), static_cast<float>(static_cast<int>(empty->width()) >> 1));
}

TEST_F(GameWidgetsTest, AStarMeterDisposedWhileFillingStopsQuietly) {
    auto meter = add(std::make_shared<app::WorldMapPopupStars>(3));
    meter->fadeIn();
    // At 0.6 s the meter is within its second step, with more of the filling still to come.
    host->advanceTime(0.6);
    meter->removeFromParent(true);
    std::weak_ptr<app::WorldMapPopupStars> weak = meter;
    meter.reset();
    host->advanceTime(2);
    // The test has given up its own reference, so expiry shows that no pending animation or
    // delayed call keeps the disposed meter alive.
    EXPECT_TRUE(weak.expired());
}

TEST_F(GameWidgetsTest, RoundButtonsUseTheirTexturesAndFadeOnTheirClocks) {
    auto next = add(std::make_shared<app::ButtonNext>());
    auto back = add(std::make_shared<app::ButtonRoundBack>());
    auto pause = add(std::make_shared<app::ButtonRoundPause>());
    EXPECT_EQ(next->upState(), app::uiTexture("round_button_next"));
    EXPECT_EQ(back->upState(), app::uiTexture("round_button_return"));
    EXPECT_EQ(pause->upState(), app::uiTexture("round_button_pause"));
    back->centerPivot();
    EXPECT_EQ(back->pivotX(), static_cast<float>(static_cast<int>(back->width()) >> 1));

    // With the game clock detached (the pause menu), only the pause button's fade runs.
    GameContext::detachGameClock();
    // All three fades are asked for while the game clock stands still. The 0.6 s below is enough
    // for the pause button, which leaves the screen, while the other two keep their parent.
    next->fadeOut();
    back->fadeOut();
    pause->fadeOut();
    host->advanceTime(0.6);
    EXPECT_EQ(pause->parent(), nullptr);
    EXPECT_NE(next->parent(), nullptr);
    EXPECT_NE(back->parent(), nullptr);
    GameContext::attachGameClock();
    // The waiting fades were held, not lost: once the clock is attached again, the same 0.6 s
    // finishes them.
    host->advanceTime(0.6);
    EXPECT_EQ(next->parent(), nullptr);
    EXPECT_EQ(back->parent(), nullptr);
}

TEST_F(GameWidgetsTest, TextButtonLabelsInTheTitleFont) {
    auto button = add(std::make_shared<app::ButtonText>(app::uiTexture("title_btn_mode"), "RESUME"));
    auto* label = dynamic_cast<engine::TextField*>(button->label());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "RESUME");
    EXPECT_EQ(label->fontName(), "simplyfont_title");
    EXPECT_FLOAT_EQ(label->fontSize(), 30);
    EXPECT_EQ(label->color(), 0xFFFFFFu);
    // The label's field is as wide as the whole button.
    EXPECT_FLOAT_EQ(label->fieldWidth(), button->width());
}

TEST_F(GameWidgetsTest, AMissingTextureNamesItselfOnceAndDrawsNothing) {
    // Emptied first, so the count at the end covers only this test's two requests.
    engine::Log::clear();
    for (int i = 0; i < 2; ++i) {
        auto texture = app::uiTexture("no_such_picture");
        // A missing picture gives a 1x1 texture instead of null, so code that builds a widget from
        // it can go on without a check.
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), 1);
        EXPECT_EQ(texture->height(), 1);
    }
    int warnings = 0;
    for (const auto& line : engine::Log::lines())
        if (line.find("\"no_such_picture\" is not loaded") != std::string::npos) ++warnings;
    // Two requests for the same name, one line: the warning is given once per name, not once per
    // call.
    EXPECT_EQ(warnings, 1);
}

}  // namespace
