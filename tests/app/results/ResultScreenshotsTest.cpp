// Pictures of the win and lose screens to look at, at the three screen shapes and in English and
// Chinese, once their buttons have shown. Written to $MUNDORA_TEST_SHOTS (or the test temp
// directory), one picture each and one contact sheet a screen.
#include "ResultsFixture.h"

#include "app/support/ContactSheet.h"

#include <cstdint>
#include <map>

using app::Game;

namespace {

class ResultScreenshotsTest : public ResultsFixture {
protected:
    std::string dir() {
        const char* d = std::getenv("MUNDORA_TEST_SHOTS");
        return d ? std::string(d) : ::testing::TempDir();
    }
    void shot(const std::string& state, int w, int h, const std::string& lang) {
        const std::string path =
            dir() + "/" + state + "_" + std::to_string(w) + "x" + std::to_string(h) + "_" + lang + ".png";
        ASSERT_TRUE(host->screenshot(path)) << path;
        _shots[state].push_back(path);
    }
    std::map<std::string, std::vector<std::string>> _shots;
};

TEST_F(ResultScreenshotsTest, TheWinAndLoseScreens) {
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{1136, 640}, std::pair{480, 320}}) {
        for (const std::string lang : {"en", "zh"}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + lang);
            bootWith(nullptr, w, h, lang);
            ASSERT_TRUE(lose(0));
            host->advanceTime(4.5);
            shot("lose", w, h, lang);
            // The word sways on: a second later it leans the other way.
            const float lean = loseScreen().word()->rotation();
            host->advanceTime(1.5);
            EXPECT_NE(loseScreen().word()->rotation(), lean);

            bootWith(atTheLastLevel(), w, h, lang);
            ASSERT_TRUE(winTheCampaign());
            host->advanceTime(4.5);
            shot("win", w, h, lang);
            TearDown();
        }
    }
    for (const auto& [state, paths] : _shots)
        EXPECT_TRUE(contactSheet(paths, 2, 512, dir() + "/sheet_" + state + ".png")) << state;
}

}  // namespace
