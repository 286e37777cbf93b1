// The committed scripts of the precision level run by the game binary in the headless host, from a
// fresh data directory whose progress record unlocks the first precision level (`--level 2`): ten
// perfect answers give 3 stars; ten answers at one far place give the stars of their summed distance.
// In English and Chinese, on a 4:3 screen and a wide phone; the screenshots are left in the test's
// directory for a look.
#include "app/support/ProbeCatalogue.h"

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ScriptRun {
    const char* script;
    const char* screen;
    const char* lang;
};

std::string nameOf(const ScriptRun& run) {
    return std::string(run.script) + "_" + std::regex_replace(run.screen, std::regex("x"), "by") + "_" +
           run.lang;
}
std::string paramName(const testing::TestParamInfo<ScriptRun>& info) {
    return nameOf(info.param);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PrecisionScript : public testing::TestWithParam<ScriptRun> {};

TEST_P(PrecisionScript, RunsThroughTheFirstPrecisionLevel) {
    const ScriptRun& run = GetParam();
    const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
    ASSERT_TRUE(fs::exists(binary)) << binary;
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("mundora-precision-" + nameOf(run) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "shots");
    // The first precision level unlocked, the two before it won.
    probe::writeProgress(dir / "data", probe::progress(2, {3, 3}, 2));
    const std::string script =
        readFile(fs::path(MUNDORA_TEST_DATA_DIR) / (std::string("precision_") + run.script + ".txt"));
    ASSERT_FALSE(script.empty());
    std::ofstream(dir / "script.txt")
        << std::regex_replace(script, std::regex("SHOTS/"), (dir / "shots").string() + "/");
    const std::string cmd = "'" + binary.string() + "' --headless --level 2 --screen " + run.screen +
                            " --lang " + run.lang + " --data-dir '" + (dir / "data").string() +
                            "' --script '" + (dir / "script.txt").string() + "' > '" +
                            (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    const std::string log = readFile(dir / "err.txt");
    ASSERT_EQ(status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);

    // The last line of the output is the state at the popup.
    std::istringstream out(readFile(dir / "out.txt"));
    std::string line, last;
    while (std::getline(out, line))
        if (!line.empty()) last = line;
    const nlohmann::json state = nlohmann::json::parse(last, nullptr, false);
    ASSERT_TRUE(state.is_object()) << last;
    const nlohmann::json& level = state["level"];
    EXPECT_EQ(level["answered"], 10);
    const long long sum = level["distanceSum"].get<long long>();
    if (std::string(run.script) == "perfect") {
        EXPECT_EQ(level["perfect"], 10);
        EXPECT_EQ(sum, 0);
        EXPECT_EQ(state["popup"]["stars"], 3);
    } else {
        EXPECT_EQ(level["perfect"], 0);
        EXPECT_EQ(state["popup"]["stars"], sum > 40000 ? 1 : 2);
        EXPECT_GT(sum, 40000) << "ten answers from New Zealand";
    }
    EXPECT_EQ(probe::readProgress(dir / "data")["levels"][2]["score"], state["popup"]["stars"]);

    const std::vector<std::string> shots =
        std::string(run.script) == "perfect"
            ? std::vector<std::string>{"question", "perfect_base", "perfect_pinched", "popup"}
            : std::vector<std::string>{"measured_base", "measured_pinched", "popup"};
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(run.screen, "%dx%d", &w, &h), 2);
    for (const std::string& shot : shots) {
        const fs::path file = dir / "shots" / (shot + ".png");
        SDL_Surface* s = IMG_Load(file.c_str());
        ASSERT_NE(s, nullptr) << file;
        EXPECT_EQ(s->w, w) << file;
        EXPECT_EQ(s->h, h) << file;
        SDL_FreeSurface(s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PrecisionScript,
    testing::Values(ScriptRun{"perfect", "1024x768", "en"}, ScriptRun{"perfect", "1024x768", "zh"},
                    ScriptRun{"perfect", "480x320", "en"}, ScriptRun{"perfect", "480x320", "zh"},
                    ScriptRun{"far", "1024x768", "en"}, ScriptRun{"far", "1024x768", "zh"},
                    ScriptRun{"far", "480x320", "en"}, ScriptRun{"far", "480x320", "zh"}),
    paramName);

}  // namespace
