// Pictures of the campaign map to look at, at the three screen shapes and in English and Chinese:
// its two ends and its middle, a level's popup before and after it is won, the mascot walking, and
// the mascot in each of its forms. Written to $MUNDORA_TEST_SHOTS (or the test temp directory),
// one picture each and one contact sheet a state.
#include "WorldMapFixture.h"

#include "app/support/ContactSheet.h"

#include <cstdint>
#include <map>

using app::Game;
using app::ScreenWorldMap;

namespace {

struct Screen {
    int width, height;
};
constexpr Screen SCREENS[] = {{1024, 768}, {1136, 640}, {480, 320}};
const char* const LANGS[] = {"en", "zh"};

class WorldMapScreenshotsTest : public WorldMapFixture {
protected:
    std::string dir() {
        const char* d = std::getenv("MUNDORA_TEST_SHOTS");
        return d ? std::string(d) : ::testing::TempDir();
    }
    /// Saves the frame as `<state>_<w>x<h>_<lang>.png` and checks that the picture is lit (no fade
    /// left over): its middle row is not dark.
    void shot(const std::string& state, Screen s, const std::string& lang) {
        const std::string path = dir() + "/" + state + "_" + std::to_string(s.width) + "x" +
                                 std::to_string(s.height) + "_" + lang + ".png";
        ASSERT_TRUE(host->screenshot(path)) << path;
        _shots[state].push_back(path);
        auto frame = host->capture();
        ASSERT_TRUE(frame);
        const auto* pixels = static_cast<const std::uint8_t*>(frame->pixels);
        long sum = 0;
        const int y = frame->h / 2;
        for (int x = 0; x < frame->w; ++x) {
            const std::uint8_t* p = pixels + y * frame->pitch + x * 4;
            sum += p[0] + p[1] + p[2];
        }
        EXPECT_GT(sum / frame->w, 120) << "a dark picture: " << path;
    }
    void writeSheets() {
        for (const auto& [state, paths] : _shots)
            EXPECT_TRUE(contactSheet(paths, 2, 512, dir() + "/sheet_" + state + ".png")) << state;
    }

    std::map<std::string, std::vector<std::string>> _shots;
};

TEST_F(WorldMapScreenshotsTest, TheMapItsPopupsAndTheWalk) {
    for (const Screen s : SCREENS) {
        for (const std::string lang : LANGS) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " " + lang);
            // A fresh install: the first showing's pop-up in the middle, then the left end.
            bootWith(nullptr, s.width, s.height, lang);
            ASSERT_TRUE(toWorldMap());
            host->advanceTime(ScreenWorldMap::FADE_DURATION + app::ScreenWorldMapBlimbo::FADE_IN_DURATION);
            shot("mascot_form_0", s, lang);
            host->advanceTime(1.5);
            shot("worldmap_left", s, lang);

            // Half-way through the campaign, with stars behind.
            const std::vector<int> stars{3, 2, 3, 1, 2, 3, 3, 2, 1, 3, 2, 2, 3, 3, 1, 2};
            bootWith(progress(16, 16, 2, stars), s.width, s.height, lang);
            ASSERT_TRUE(toWorldMap());
            host->advanceTime(2);
            shot("worldmap_middle", s, lang);
            ASSERT_TRUE(host->tapObject("levelButton16"));
            host->advanceTime(2);
            shot("popup_unlocked", s, lang);
            ASSERT_TRUE(host->tapObject("popupCloseButton"));
            host->advanceTime(1);
            ASSERT_TRUE(host->tapObject("levelButton13"));
            host->advanceTime(2.5);
            shot("popup_finished", s, lang);
            ASSERT_TRUE(host->tapObject("popupCloseButton"));
            host->advanceTime(1);
            // Back from level 17 (and its minigame): the walk to level 18.
            ASSERT_TRUE(playThroughPopup(16));
            ASSERT_TRUE(finishAndReturn(16, 2));
            host->advanceTime(ScreenWorldMap::FADE_DURATION + ScreenWorldMap::WALK_DURATION / 2);
            EXPECT_TRUE(map().walking());
            shot("walking", s, lang);

            bootWith(progress(35, 35, 4, std::vector<int>(35, 3)), s.width, s.height, lang);
            ASSERT_TRUE(toWorldMap());
            host->advanceTime(2);
            shot("worldmap_right", s, lang);
            TearDown();
        }
    }
    writeSheets();
}

TEST_F(WorldMapScreenshotsTest, EachFormOfTheMascotAsItEvolves) {
    for (const Screen s : SCREENS) {
        for (const std::string lang : LANGS) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " " + lang);
            for (int form = 1; form <= 4; ++form) {
                const int level = app::LevelManager::XP_LEVELS[static_cast<std::size_t>(form - 1)];
                bootWith(
                    progress(level, level, form - 1, std::vector<int>(static_cast<std::size_t>(level), 2)),
                    s.width, s.height, lang);
                ASSERT_TRUE(toWorldMap());
                host->advanceTime(2);
                ASSERT_TRUE(playThroughPopup(level));
                ASSERT_TRUE(finishAndReturn(level, 3));
                // The fade, the walk, the way to the centre, the flip and a moment of stars.
                host->advanceTime(ScreenWorldMap::FADE_DURATION + ScreenWorldMap::WALK_DURATION +
                                  ScreenWorldMap::EVOLVE_MOVE_DURATION + 0.6);
                EXPECT_EQ(blimbo().xp(), form);
                shot("mascot_form_" + std::to_string(form), s, lang);
            }
            TearDown();
        }
    }
    writeSheets();
}

}  // namespace
