#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/display/RenderTexture.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/ArmatureDisplay.h"
#include "engine/skeleton/SkeletonFactory.h"

using namespace engine;

namespace {

std::array<int, 3> rgb(SDL_Surface* s, int x, int y) {
    auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

// The test character drawn by the real renderer, scaled 4x: its parts land where the bones put them.
TEST(ArmatureRenderTest, PartsAreDrawnWhereTheirBonesAre) {
    Host host(HostOptions{.screenWidth = 1024, .screenHeight = 768, .headless = true});
    ASSERT_TRUE(host.ok()) << host.error();
    std::ifstream in(std::string(MUNDORA_TEST_DATA_DIR) + "/tester.png", std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    SkeletonFactory factory;
    bool ok = false;
    factory.decode(bytes, "tester.png", [&](bool s) { ok = s; });
    host.advanceFrame();  // the completion comes with the next frame
    ASSERT_TRUE(ok) << factory.error();
    auto armature = factory.buildArmature("tester");
    auto holder = std::make_shared<Sprite>();
    holder->setPosition(500, 600);
    holder->setScale(4);
    holder->addChild(armature->display());
    host.stage().addChild(holder);
    auto shot = host.capture();
    ASSERT_TRUE(shot);
    // Body 20x30 above (0, -4): its middle at (0, -19); head 16x16 above (0, -34); arm hangs from (10, -28).
    EXPECT_EQ(rgb(shot.get(), 500, 600 - 19 * 4), (std::array<int, 3>{220, 40, 40}));
    EXPECT_EQ(rgb(shot.get(), 500, 600 - 42 * 4), (std::array<int, 3>{40, 40, 220}));
    EXPECT_EQ(rgb(shot.get(), 500 + 10 * 4, 600 - 20 * 4), (std::array<int, 3>{40, 200, 40}));
    // Waving turns the hanging arm anticlockwise: half way, at -45 degrees, it points down and right,
    // half faded.
    armature->animation().gotoAndPlay("wave", 0, 1);
    armature->advanceTime(0.25);
    shot = host.capture();
    EXPECT_NE(rgb(shot.get(), 500 + 10 * 4, 600 - 20 * 4), (std::array<int, 3>{40, 200, 40}));
    const int ax = 500 + static_cast<int>((10 + 7 * 0.7071f) * 4),
              ay = 600 - static_cast<int>((28 - 7 * 0.7071f) * 4);
    auto arm = rgb(shot.get(), ax, ay);
    EXPECT_GT(arm[1], 60) << "arm not at its waving place";
    EXPECT_LT(arm[0], 60);
    if (const char* dir = std::getenv("MUNDORA_TEST_SHOTS"))
        RenderTexture::savePng(shot.get(), std::string(dir) + "/tester.png");
}

}  // namespace
