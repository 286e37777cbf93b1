// The map explorer driven by its script through the game binary: five capitals name their countries,
// a pinch zooms and the release re-fits the map art, and the blink covers the country's own picture.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const fs::path& file, int x, int y) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return {-1, -1, -1};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    const Rgb c{p[0], p[1], p[2]};
    SDL_FreeSurface(s);
    return c;
}

TEST(MapExplorerScript, CapitalsNameTheirCountriesAndTheBlinkLiesOnThePicture) {
    const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
    ASSERT_TRUE(fs::exists(binary)) << binary;
    const fs::path dir = fs::path(::testing::TempDir()) / "mundora-explorer";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ifstream in(fs::path(MUNDORA_TEST_DATA_DIR) / "explore_capitals.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(dir / "script.txt")
        << std::regex_replace(text.str(), std::regex("SHOTS/"), dir.string() + "/");
    const std::string cmd = std::string("'") + binary.string() + "' --explore-map --headless --data-dir '" +
                            (dir / "data").string() + "' --script '" + (dir / "script.txt").string() +
                            "' > '" + (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() +
                            "'";
    const int status = std::system(cmd.c_str());
    std::ifstream err(dir / "err.txt");
    std::stringstream errors;
    errors << err.rdbuf();
    const std::string log = errors.str();
    ASSERT_EQ(status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);

    for (const char* shot : {"base", "france_blink", "france_zoomed", "japan_blink", "pinched", "outlines"})
        EXPECT_TRUE(fs::exists(dir / (std::string(shot) + ".png"))) << shot;
    // France is framed at the stage centre: its picture turns paler under the blink; the Atlantic west
    // of it does not change.
    const Rgb lit = pixelAt(dir / "france_blink.png", 512, 384);
    const Rgb plain = pixelAt(dir / "france_zoomed.png", 512, 384);
    EXPECT_GT(lit.r + lit.g + lit.b, plain.r + plain.g + plain.b + 60);
    const Rgb seaLit = pixelAt(dir / "france_blink.png", 120, 420);
    const Rgb seaPlain = pixelAt(dir / "france_zoomed.png", 120, 420);
    EXPECT_NEAR(seaLit.r, seaPlain.r, 3);
    EXPECT_NEAR(seaLit.g, seaPlain.g, 3);
    EXPECT_NEAR(seaLit.b, seaPlain.b, 3);
    EXPECT_GT(seaPlain.b, seaPlain.r + 40) << "the sea is blue";
}

}  // namespace
