/*
 * Renders one shadowed text field through a headless host and checks that the blur runs again only
 * when the picture has to change. ShadowScene puts a counting filter on the field, each captured
 * frame may call that filter, and the tests compare its counter before and after a change. The
 * last test reads the captured pixels instead, since a steady counter alone would not show that
 * the new picture reached the screen.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/display/DropShadowFilter.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/text/TextField.h"

using namespace engine;

namespace {

const char* const CHINESE = "\xE5\x87\x86\xE5\xA4\x87\xE5\xA5\xBD\xE4\xBA\x86\xE5\x90\x97";  // 准备好了吗

// The shadow a text field uses, counting how often it blurs the pixels again.
class CountingShadow : public DropShadowFilter {
public:
    // Counts the call, then hands over to the real blur, so the captured frames still show a true
    // shadow.
    void process(SDL_Surface* pixels, float scale) override {
        ++redraws;
        DropShadowFilter::process(pixels, scale);
    }
    int redraws = 0;
};

// The host is declared first, so it is built before the field and shadow and outlives the scene's
// own pointers to them.
struct ShadowScene {
    Host host{HostOptions{.screenWidth = 400, .screenHeight = 200, .headless = true}};
    std::shared_ptr<TextField> field = std::make_shared<TextField>(
        360, 120, CHINESE, TextFormat{.font = "Heiti SC Medium", .size = 40, .color = 0xFFFFFF});
    std::shared_ptr<CountingShadow> shadow = std::make_shared<CountingShadow>();

    ShadowScene() {
        // The counting filter goes in through setFilter, because setDropShadow would install a
        // filter of its own; so caching is turned on by hand here.
        shadow->setCached(true);
        field->setFilter(shadow);
        field->setPosition(20, 40);
        host.stage().addChild(field);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) EXPECT_TRUE(host.capture());
    }
};

// Mean colour of the bright pixels (the text itself, not its black shadow) in the field's box.
SDL_Color brightColour(SDL_Surface* s, const Rectangle& r) {
    long sum[3] = {0, 0, 0}, n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(s->h, int(r.bottom())); ++y)
        for (int x = std::max(0, int(r.x)); x < std::min(s->w, int(r.right())); ++x) {
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            // The brightest channel decides: yellow text with no blue still counts, while black
            // shadow and dim glyph edges stay out of the mean.
            if (std::max({p[0], p[1], p[2]}) < 160) continue;
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++n;
        }
    // Without a bright pixel the division would be by zero; the zero colour returned instead fails
    // the tests' lower limits.
    if (n == 0) return {0, 0, 0, 0};
    return {static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
            static_cast<std::uint8_t>(sum[2] / n), 255};
}

}  // namespace

TEST(TextFieldShadowCacheTest, SetDropShadowInstallsACachedShadow) {
    TextField field(100, 40, CHINESE);
    field.setDropShadow(DropShadowOptions{.blurX = 4, .blurY = 4});
    auto* shadow = dynamic_cast<DropShadowFilter*>(field.filter().get());
    ASSERT_NE(shadow, nullptr);
    // The options passed above say nothing of caching, so setDropShadow itself must turn it on.
    EXPECT_TRUE(shadow->cached());
    EXPECT_FLOAT_EQ(shadow->options().blurX, 4);
}

// Unchanged frames reuse the picture; every change that alters what is drawn blurs it once more.
TEST(TextFieldShadowCacheTest, ShadowIsReusedAcrossFramesAndRedrawnOnceAfterEachChange) {
    ShadowScene scene;
    ASSERT_TRUE(scene.host.ok()) << scene.host.error();
    scene.frames(4);
    EXPECT_EQ(scene.shadow->redraws, 1);

    struct Change {
        const char* what;
        std::function<void(TextField&)> apply;
    };
    const Change changes[] = {
        {"text", [](TextField& f) { f.setText("\xE4\xBD\xA0\xE5\xA5\xBD"); }},
        {"size", [](TextField& f) { f.setFontSize(30); }},
        {"colour", [](TextField& f) { f.setColor(0xFFCC00); }},
        {"bold", [](TextField& f) { f.setBold(true); }},
        {"alignment", [](TextField& f) { f.setHAlign(HAlign::Left); }},
        {"vertical alignment", [](TextField& f) { f.setVAlign(VAlign::Top); }},
        {"box", [](TextField& f) { f.setFieldSize(300, 100); }},
        {"auto-scale", [](TextField& f) { f.setAutoScale(true); }},
        {"font", [](TextField& f) { f.setFontName("Verdana"); }},
        {"format", [](TextField& f) { f.setFormat(TextFormat{.font = "Heiti SC Medium", .size = 20}); }},
        {"auto-size", [](TextField& f) { f.setAutoSize(AutoSize::Horizontal); }},
    };
    // The changes pile up on one field, so each must differ from what the earlier ones left: the
    // size goes from 40 to 30, then to 20 with the format. Of the three frames after a change, the
    // first blurs and the other two reuse its result.
    for (const auto& change : changes) {
        const int before = scene.shadow->redraws;
        change.apply(*scene.field);
        scene.frames(3);
        EXPECT_EQ(scene.shadow->redraws, before + 1) << change.what;
    }

    // Setting what is already there keeps the picture.
    const int before = scene.shadow->redraws;
    scene.field->setText(scene.field->text());
    scene.field->setColor(scene.field->color());
    scene.frames(2);
    EXPECT_EQ(scene.shadow->redraws, before);
}

// The refreshed picture shows the new state: a colour change reaches the screen.
TEST(TextFieldShadowCacheTest, ColourChangeReachesTheScreenThroughTheCache) {
    ShadowScene scene;
    ASSERT_TRUE(scene.host.ok()) << scene.host.error();
    // The field's position and size from ShadowScene.
    Rectangle box{20, 40, 360, 120};
    auto shot = scene.host.capture();
    ASSERT_TRUE(shot);
    const SDL_Color white = brightColour(shot.get(), box);
    EXPECT_GT(white.b, 200);

    scene.field->setColor(0xFFFF00);
    shot = scene.host.capture();
    ASSERT_TRUE(shot);
    const SDL_Color yellow = brightColour(shot.get(), box);
    EXPECT_GT(yellow.r, 200);
    EXPECT_GT(yellow.g, 200);
    // Blue is what tells the colours apart: a stale white picture would pass the red and green
    // checks but keep blue above 200.
    EXPECT_LT(yellow.b, 80);
}
