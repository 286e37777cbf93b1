// The atlas driven through the game binary as a player would: from the title's globe to the cards of
// France, Japan and Brazil, tapped where the map shows them, and back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AtlasScript, TheTitlesGlobeOpensTheCardsOfFranceJapanAndBrazil) {
    const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
    ASSERT_TRUE(fs::exists(binary)) << binary;
    // The process id keeps runs at the same time apart; a leftover directory with the same id is
    // cleared first.
    const fs::path dir = fs::path(::testing::TempDir()) / ("mundora-atlas-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The script's SHOTS/ marks become this run's directory, where the pictures are looked for
    // later. The temporary stream closes at the end of the statement, so the script is fully
    // written before the game starts.
    std::ofstream(dir / "script.txt") << std::regex_replace(
        slurp(fs::path(MUNDORA_TEST_DATA_DIR) / "atlas_visit.txt"), std::regex("SHOTS/"), dir.string() + "/");
    for (const char* screen : {"1024x768", "1136x640"}) {
        SCOPED_TRACE(screen);
        // The quotes keep paths with spaces in one piece for the shell.
        const std::string cmd = "'" + binary.string() + "' --headless --screen " + screen + " --data-dir '" +
                                (dir / "data").string() + "' --script '" + (dir / "script.txt").string() +
                                "' > '" + (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() +
                                "'";
        const int status = std::system(cmd.c_str());
        const std::string log = slurp(dir / "err.txt");
        // Shows at most the log's last 3000 characters: one of 5000 is printed from position 2000.
        ASSERT_EQ(status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        EXPECT_EQ(log.find("Texture \""), std::string::npos) << "a picture of the atlas is missing";
        for (const char* shot : {"france", "japan", "brazil"})
            EXPECT_TRUE(fs::exists(dir / (std::string(shot) + ".png"))) << shot;
    }
    fs::remove_all(dir);
}

}  // namespace
