// The HUD as the player sees it, on every screen shape and in Chinese: the pieces lie inside the
// stage and apart, every text has the Chinese drop shadow, the pictures and sounds come with the
// game screen's assets; screenshots of each moment for a person to look at.
#include "HudFixture.h"

#include "app/display/ButtonRoundPause.h"
#include "app/game/ui/AlertGameIntro.h"
#include "app/game/ui/AlertHurryUp.h"
#include "app/game/ui/AlertTimeUp.h"
#include "app/game/ui/AnimatedBlimbo.h"
#include "app/game/ui/Combo.h"
#include "app/game/ui/TimeBar.h"
#include "app/game/ui/TurnCount.h"

#include "engine/text/TextField.h"

#include <functional>
#include <sstream>

using app::Game;
using app::GameHUD;

namespace {

// Starts the game once per stage size and language, puts a HUD over the map, and at set moments of
// the host's clock measures its pieces, looks at its text fields and saves a picture. The helpers
// work on the live display tree: texts() gathers the fields that expectShadows() checks, and
// expectApart() compares bounds through inside() and describe(). A second test builds no HUD and
// looks up textures and sounds in the loaded assets. A HUD has to be removed, and Game::hud reset,
// before the game is torn down for the next size.
class HudLookTest : public HudFixture {
protected:
    engine::Rectangle stageRect() const { return {0, 0, W(), H()}; }

    // Half a unit of slack on each edge absorbs rounding: with an outer edge at 0, a piece at x =
    // -0.4 passes and one at -0.6 fails.
    static bool inside(const engine::Rectangle& outer, const engine::Rectangle& r) {
        return r.x >= outer.x - 0.5f && r.y >= outer.y - 0.5f && r.right() <= outer.right() + 0.5f &&
               r.bottom() <= outer.bottom() + 0.5f;
    }
    static std::string describe(const engine::Rectangle& r) {
        std::ostringstream out;
        out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
        return out.str();
    }
    /// Every text field below `root`.
    static void texts(engine::DisplayObject& root, std::vector<engine::TextField*>& out) {
        // The root itself counts too. Fields are appended without clearing `out`, and the pointers
        // are borrowed, so they hold just as long as the tree does.
        if (auto* t = dynamic_cast<engine::TextField*>(&root)) out.push_back(t);
        // A separate test and not an else, so a text field that is also a container is still
        // searched below.
        if (auto* c = dynamic_cast<engine::DisplayObjectContainer*>(&root))
            for (int i = 0; i < c->numChildren(); ++i) texts(*c->getChildAt(i), out);
    }
    // Moment, size and language all go into the name, as in hud_play_1024x768_en.png, so the cases
    // do not overwrite one another's pictures.
    void shot(const std::string& what, int w, int h, const std::string& lang) {
        const std::string path = shotDir() + "/hud_" + what + "_" + std::to_string(w) + "x" +
                                 std::to_string(h) + "_" + lang + ".png";
        EXPECT_TRUE(host->screenshot(path)) << path;
    }
    /// The pieces at rest are inside the stage and do not overlap (the time bar's ropes hang from
    /// above the top edge: the bar's frame is what must be inside).
    void expectApart(GameHUD& hud) {
        // The names are more than labels for failures: the loops below pick out the ropes and the
        // time bar by them.
        std::vector<std::pair<const char*, engine::Rectangle>> pieces = {
            {"mascot", hud.blimbo().getBounds(nullptr)},
            {"turn counter", hud.turnCount().getBounds(nullptr)},
            {"pause button", hud.pauseButton().getBounds(nullptr)},
        };
        // A bar without pictures is left out. Child 0 is the ropes and child 1 the frame;
        // TimeBarTest asserts this order.
        if (hud.timebar().numChildren() > 0) {
            auto* frame = hud.timebar().getChildAt(1);
            pieces.push_back({"time bar", frame->getBounds(nullptr)});
            pieces.push_back({"ropes", hud.timebar().getChildAt(0)->getBounds(nullptr)});
        }
        // Without the null check the first call would fail, since it comes before showCombo().
        if (hud.combo()) pieces.push_back({"combo", hud.combo()->getBounds(nullptr)});
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (std::string(pieces[i].first) != "ropes") {
                EXPECT_TRUE(inside(stageRect(), pieces[i].second))
                    << pieces[i].first << " " << describe(pieces[i].second) << " outside the stage";
            }
            // Starting at i + 1 takes each pair once. The time bar is pushed before the ropes, so
            // the exception for these two needs just the one order.
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                if (std::string(pieces[i].first) == "time bar" && std::string(pieces[j].first) == "ropes")
                    continue;
                EXPECT_FALSE(pieces[i].second.intersects(pieces[j].second))
                    << pieces[i].first << " " << describe(pieces[i].second) << " overlaps " << pieces[j].first
                    << " " << describe(pieces[j].second);
            }
        }
    }
    void expectShadows(engine::DisplayObject& root, bool chinese) {
        // An empty list must fail here, or the loop below would pass without having looked at a
        // text.
        std::vector<engine::TextField*> all;
        texts(root, all);
        EXPECT_FALSE(all.empty());
        for (auto* t : all)
            EXPECT_EQ(t->filter() != nullptr, chinese) << t->name() << " \"" << t->text() << "\"";
    }
};

// The preview screen loads the asset list of SCREEN_GAME, so a picture or sound missing from that
// list shows up here, without a HUD being made.
TEST_F(HudLookTest, TheHudsAssetsComeWithTheGameScreen) {
    ASSERT_TRUE(start());
    const auto& assets = *Game::assets();
    for (const char* texture : {app::TurnCount::TEXTURE, app::Combo::TEXTURE, app::TimeBar::ROPES_TEXTURE,
                                app::TimeBar::EMPTY_TEXTURE, app::TimeBar::FULL_TEXTURE,
                                app::TimeBar::HAND_TEXTURE, app::ButtonRoundPause::TEXTURE})
        EXPECT_NE(assets.getTexture(texture), nullptr) << texture;
    std::vector<std::string> sounds = {app::HUD::CLICK_SOUND, GameHUD::HURRY_UP_SOUND,
                                       app::AlertGameIntro::SOUND};
    // Both moods have four sounds, numbered 0 to 3 after their tag.
    for (int i = 0; i < 4; ++i) {
        sounds.push_back(app::AnimatedBlimbo::HAPPY_SOUND + std::to_string(i));
        sounds.push_back(app::AnimatedBlimbo::UNHAPPY_SOUND + std::to_string(i));
    }
    for (const auto& tag : sounds) EXPECT_TRUE(sound().hasSoundRegistered(tag)) << tag;
}

TEST_F(HudLookTest, OnEveryScreenAndLanguageThePiecesLieApartAndTheTextsAreShadowedInChinese) {
    struct Case {
        int w, h;
        const char* lang;
    };
    for (const Case c : {Case{1024, 768, "en"}, Case{1136, 640, "en"}, Case{480, 320, "en"},
                         Case{1024, 768, "zh"}, Case{1136, 640, "zh"}, Case{480, 320, "zh"}}) {
        const std::string label = std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.lang;
        SCOPED_TRACE(label);
        ASSERT_TRUE(start(c.w, c.h, c.lang));
        const bool chinese = std::string(c.lang) == "zh";
        {
            // A timed level in play, third question of ten.
            auto hud = addHud();
            hud->fadeIn();
            hud->turnCount().setTotalTurns(10);
            hud->nextTurn();
            hud->nextTurn();
            hud->timebar().init(90000);
            host->advanceTime(2.1);
            hud->timebar().start();
            hud->fadeInTimebar();
            // 90 s less 12 leaves about 78, far from the warning at 15 s, so no alert covers the
            // pieces while they are measured.
            host->advanceTime(12);
            expectApart(*hud);
            // An empty rectangle could lie inside the stage and pass the next check, so it is
            // ruled out first.
            EXPECT_FALSE(hud->visibleRectangle().isEmpty());
            EXPECT_TRUE(inside(stageRect(), hud->visibleRectangle()));
            shot("play", c.w, c.h, c.lang);

            hud->showCombo(4);
            host->advanceTime(0.6);
            expectApart(*hud);
            shot("combo", c.w, c.h, c.lang);

            hud->alertStartLevel();
            host->advanceTime(0.62);
            shot("ready", c.w, c.h, c.lang);
            host->advanceTime(0.55);
            shot("go", c.w, c.h, c.lang);
            expectShadows(*hud, chinese);
            // Game::hud still refers to this HUD until addHud() below replaces it.
            hud->removeFromParent(true);
        }
        {
            // The last seconds of a short timed level.
            auto hud = addHud();
            hud->fadeIn();
            hud->timebar().init(17000);
            host->advanceTime(2.1);
            hud->timebar().start();
            hud->fadeInTimebar();
            // A 17 s limit reaches 15 s left after 2 s; the further 0.9 s lets the warning grow
            // before its picture is taken.
            host->advanceTime(2 + 0.9);
            ASSERT_NE(hud->getChildByName("alertHurryUp"), nullptr);
            shot("hurryup", c.w, c.h, c.lang);
            expectShadows(*hud, chinese);
            // 17 - 2.9 leaves 14.1 s, so these 15 s end 0.9 s after time is up.
            host->advanceTime(15 - 0.9 + 0.9);
            ASSERT_NE(hud->getChildByName("alertTimeUp"), nullptr);
            shot("timeup", c.w, c.h, c.lang);
            expectShadows(*hud, chinese);
            // The alerts' texts fit their box whatever the language.
            std::vector<engine::TextField*> all;
            texts(*hud->getChildByName("alertTimeUp"), all);
            // One field exactly, so that front() below is surely the alert's text.
            ASSERT_EQ(all.size(), 1u);
            EXPECT_LE(all.front()->textBounds().width, app::AAlert::TEXT_WIDTH);
            EXPECT_TRUE(inside(stageRect(), all.front()->getBounds(nullptr)));
            hud->removeFromParent(true);
        }
        Game::hud.reset();
        // Called by hand so that the next case can start a new game. The test framework calls it
        // again after the body, so it has to bear running twice.
        TearDown();
    }
}

}  // namespace
