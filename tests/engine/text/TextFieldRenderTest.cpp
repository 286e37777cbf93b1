#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/display/RenderTexture.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/text/TextField.h"

using namespace engine;

namespace {

// Bright pixels of the capture inside a stage rectangle (the stage is black, the text white).
int brightPixels(SDL_Surface* s, const Rectangle& r) {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(s->h, int(r.bottom())); ++y)
        for (int x = std::max(0, int(r.x)); x < std::min(s->w, int(r.right())); ++x) {
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            n += p[0] > 128 && p[1] > 128 && p[2] > 128;
        }
    return n;
}

// Every language's kind of text is drawn with real pixels by the system font the Chinese game uses,
// with and without the drop shadow.
TEST(TextFieldRenderTest, SystemFontTextsOfEveryLanguageReachTheScreen) {
    Host host(HostOptions{.screenWidth = 1024, .screenHeight = 768, .headless = true});
    ASSERT_TRUE(host.ok()) << host.error();
    // The first é ends its escape where the next literal starts (parentheses: one element, on purpose).
    const char* texts[] = {"Loading",
                           ("Pr\xC3\xA9"
                            "cision : \xC3\xA7\xC3\xA3o \xC2\xBF\xC2\xA1\xC3\xB1!"),
                           "\xE5\x87\x86\xE5\xA4\x87\xE5\xA5\xBD\xE4\xBA\x86\xE5\x90\x97\xEF\xBC\x9F"};
    std::vector<std::shared_ptr<TextField>> fields;
    float y = 20;
    for (const char* text : texts) {
        auto tf = std::make_shared<TextField>(
            900, 120, text, TextFormat{.font = "Heiti SC Medium", .size = 60, .color = 0xFFFFFF});
        tf->setPosition(20, y);
        y += 160;
        host.stage().addChild(tf);
        fields.push_back(tf);
    }
    fields.back()->setDropShadow();
    auto shot = host.capture();
    ASSERT_TRUE(shot);
    for (const auto& tf : fields) {
        Rectangle r = tf->textBounds();
        r.x += tf->x();
        r.y += tf->y();
        EXPECT_GT(brightPixels(shot.get(), r), 200) << tf->text();
        // Nothing outside the field.
        EXPECT_EQ(brightPixels(shot.get(), Rectangle{950, tf->y(), 70, 120}), 0);
    }
    if (const char* dir = std::getenv("MUNDORA_TEST_SHOTS"))
        RenderTexture::savePng(shot.get(), std::string(dir) + "/text.png");
}

}  // namespace
