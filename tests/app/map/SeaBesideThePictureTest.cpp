// On a stage wider than the world picture, the sides show the picture's own open sea, not black.
#include "app/game/display/EarthMap.h"
#include "app/game/display/Map.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
};

using Surface = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

// Returns an empty pointer when the file cannot be read, so callers assert on the result before
// using it. Every image is converted to RGBA32, four bytes per pixel in the order r, g, b, a,
// which at() relies on. The decoded original is freed here and the caller owns the converted copy.
Surface load(const fs::path& file) {
    Surface s(nullptr, SDL_FreeSurface);
    if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
        s.reset(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(loaded);
    }
    return s;
}

// The coordinates are not checked, so they must lie inside the surface. Rows are stepped by pitch
// rather than by width * 4 because SDL may pad the end of a row.
Rgb at(const SDL_Surface& s, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(s.pixels) + y * s.pitch + x * 4;
    return {p[0], p[1], p[2]};
}

constexpr Rgb SEA{static_cast<int>((app::EarthMap::SEA_COLOUR >> 16) & 0xff),
                  static_cast<int>((app::EarthMap::SEA_COLOUR >> 8) & 0xff),
                  static_cast<int>(app::EarthMap::SEA_COLOUR & 0xff)};

void expectSea(const Rgb& c, int tolerance, const std::string& where) {
    EXPECT_NEAR(c.r, SEA.r, tolerance) << where;
    EXPECT_NEAR(c.g, SEA.g, tolerance) << where;
    EXPECT_NEAR(c.b, SEA.b, tolerance) << where;
}

TEST(SeaBesideThePicture, TheSeaColourIsThePicturesOwnOpenSea) {
    // Open Pacific and open South Atlantic, far from every coast, on the top-left and bottom-left tiles.
    struct Place {
        const char* name;
        double lon, lat;
    };
    for (const Place p : {Place{"Pacific", -140, 5}, Place{"South Atlantic", -20, -40}}) {
        SCOPED_TRACE(p.name);
        const engine::Point local = app::Map::projectLocal(p.lon, p.lat);
        // The picture is cut at row 2048: local y 2500 falls on tile 2, at row 2500 - 2048 = 452.
        // The x needs no such shift, both tiles being on the left.
        const int tile = local.y < 2048 ? 0 : 2;
        const Surface s = load(fs::path(MUNDORA_BUILD_DIR) / "textures/1x/game" /
                               ("mappemonde_" + std::to_string(tile) + ".jpg"));
        ASSERT_TRUE(s) << IMG_GetError();
        const int y = static_cast<int>(local.y) - (tile == 0 ? 0 : 2048);
        // JPEG compression shifts colours slightly, hence 6 steps of room per channel.
        expectSea(at(*s, static_cast<int>(local.x), y), 6, p.name);
    }
}

TEST(SeaBesideThePicture, TheExplorerOnAWideScreenShowsSeaOnBothSides) {
    const fs::path binary = fs::path(MUNDORA_BUILD_DIR) / "mundora";
    // The process id keeps test processes running side by side out of each other's files.
    const fs::path dir = fs::path(::testing::TempDir()) / ("mundora-sea-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the game starts.
    std::ofstream(dir / "script.txt")
        << "wait-for screen screenExploreMap 30\nwait 1\nscreenshot " + (dir / "wide.png").string() + "\n";
    const std::string cmd = std::string("'") + binary.string() +
                            "' --explore-map --headless --screen 1136x640 --data-dir '" +
                            (dir / "data").string() + "' --script '" + (dir / "script.txt").string() +
                            "' > /dev/null 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const Surface shot = load(dir / "wide.png");
    ASSERT_TRUE(shot);
    // The right-hand samples count back from this width.
    ASSERT_EQ(shot->w, 1136);
    // 16:9 leaves 13 % of the width on each side of the picture.
    for (int y = 4; y < shot->h; y += 60) {
        expectSea(at(*shot, 3, y), 1, "left edge, y " + std::to_string(y));
        expectSea(at(*shot, shot->w - 4, y), 1, "right edge, y " + std::to_string(y));
    }
    // No black seam anywhere, not even a pixel wide at the picture's edges or the last row.
    int black = 0;
    for (int y = 0; y < shot->h; ++y)
        for (int x = 0; x < shot->w; ++x) {
            const Rgb c = at(*shot, x, y);
            // The three channels are summed: (9, 10, 10) gives 29 and counts as black, (10, 10,
            // 10) does not.
            if (c.r + c.g + c.b < 30) ++black;
        }
    EXPECT_EQ(black, 0);
    fs::remove_all(dir);
}

}  // namespace
