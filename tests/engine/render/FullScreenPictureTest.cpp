// A picture as large as the screen (every background of the game) must draw its own
// pixels on the software renderer the headless runs use, whatever blend it has.
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/BlendMode.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {
// Rows are stepped by pitch, not width * 4, because SDL may pad the end of a row. The first three
// bytes of a four-byte pixel are read as red, green and blue. Nothing checks x and y, so the
// caller has to keep them inside the surface.
std::array<int, 3> rgbAt(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

struct Case {
    int width, height;
    BlendMode blend;
};

class FullScreenPictureTest : public ::testing::TestWithParam<Case> {};
}  // namespace

TEST_P(FullScreenPictureTest, DrawsItsOwnPixels) {
    const Case c = GetParam();
    Host host(HostOptions{.screenWidth = c.width, .screenHeight = c.height, .headless = true});
    ASSERT_TRUE(host.ok()) << host.error();
    host.setStageSize(static_cast<float>(c.width), static_cast<float>(c.height));
    host.stage().setColor(0x0000ff);

    // Left half red, right half green: a wrong source rectangle shows up at once.
    std::vector<std::uint8_t> px;
    // The cast comes first so that the whole product is worked out in size_t: 2048 x 1536 x 4 is
    // 12,582,912 bytes.
    px.reserve(static_cast<size_t>(c.width) * c.height * 4);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            px.insert(px.end(), {static_cast<std::uint8_t>(x < c.width / 2 ? 255 : 0),
                                 static_cast<std::uint8_t>(x < c.width / 2 ? 0 : 255), 0, 255});
    auto root = std::make_shared<Sprite>();
    auto picture = std::make_shared<Image>(Texture::fromPixels(px.data(), c.width, c.height, {}));
    picture->setBlendMode(c.blend);
    root->addChild(picture);
    // A solid additive quad on top keeps its blend mode too.
    auto glow = std::make_shared<Quad>(16, 16, 0x0000ff);
    glow->setBlendMode(BlendMode::Add);
    root->addChild(glow);
    host.setRoot(root);

    auto shot = host.capture();
    ASSERT_TRUE(shot);
    // The picture itself has no blue. Drawn with Add it keeps the 255 of the blue stage behind it,
    // while an opaque Normal picture covers the stage and leaves 0.
    const int blue = c.blend == BlendMode::Add ? 255 : 0;
    EXPECT_EQ(rgbAt(shot.get(), c.width / 4, c.height / 2), (std::array<int, 3>{255, 0, blue}));
    // For a width of 1366 this reads x = 4098 / 4 = 1024, well right of the colour change at 683,
    // and on the last row, so a picture cut short at the bottom fails too.
    EXPECT_EQ(rgbAt(shot.get(), 3 * c.width / 4, c.height - 1), (std::array<int, 3>{0, 255, blue}));
    // Inside the 16 x 16 glow: red from the picture plus blue from the quad. In the Add case blue
    // is already 255 and stays capped there.
    EXPECT_EQ(rgbAt(shot.get(), 8, 8), (std::array<int, 3>{255, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(Screens, FullScreenPictureTest,
                         ::testing::Values(Case{1024, 768, BlendMode::Normal},
                                           Case{1366, 768, BlendMode::Normal},
                                           Case{2048, 1536, BlendMode::Normal},
                                           Case{480, 320, BlendMode::Add}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest wants unique names made of letters, digits and
                             // underscores, hence "480x320_add".
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    (info.param.blend == BlendMode::Add ? "_add" : "");
                         });
