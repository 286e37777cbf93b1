/*
 * Draws small scenes through a Host and checks the result in two ways: by reading pixels back from
 * a captured frame, and by reading the draw call and triangle counts the renderer keeps. Most
 * tests share a fixture with a headless 64 x 64 host whose stage is the same size, so a stage unit
 * is one pixel and expected positions can be worked out by hand. The usual path is to build a
 * display tree, hand it to setRoot(), capture(), then compare colours or whole frames. Tests about
 * cached pictures capture several times, and there the order of change, flatten or invalidate, and
 * capture is what is being tested. The last two use a renderer without pixels, where the counts
 * are the evidence.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/display/BrightnessFilter.h"
#include "engine/display/DropShadowFilter.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/RenderSupport.h"
#include "engine/display/RenderTexture.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/Renderer.h"
#include "engine/render/SubTexture.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {
struct Rgba {
    int r, g, b, a;
};
Rgba at(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}
// Compares red, green and blue only: the alpha in `want` is not looked at, so a test that cares
// about alpha has to check it itself. The default tolerance of 2 absorbs rounding in blending,
// such as 127.5 becoming 127 or 128.
void expectColor(SDL_Surface* s, int x, int y, Rgba want, int tolerance = 2) {
    Rgba got = at(s, x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << "at " << x << "," << y;
}
// Pixels whose colour differs by more than `tolerance` in some channel.
int countDifferent(SDL_Surface* a, SDL_Surface* b, int tolerance) {
    int n = 0;
    // The size is taken from `a` alone, so `b` must be at least as large.
    for (int y = 0; y < a->h; ++y) {
        for (int x = 0; x < a->w; ++x) {
            Rgba p = at(a, x, y), q = at(b, x, y);
            // The largest of the three channel differences decides, and the comparison adds 0 or
            // 1, so a pixel counts once however many channels differ. Alpha is left out.
            n += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > tolerance;
        }
    }
    return n;
}
// A 4x2 atlas: left half red, right half blue, bottom row half-transparent green.
std::shared_ptr<ConcreteTexture> atlas() {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            if (y == 1)
                px.insert(px.end(), {0, 255, 0, 128});
            else if (x < 2)
                px.insert(px.end(), {255, 0, 0, 255});
            else
                px.insert(px.end(), {0, 0, 255, 255});
        }
    }
    // Without smoothing an enlarged texel keeps hard edges, so tests can sample close to a colour
    // border without reading a mix.
    return Texture::fromPixels(px.data(), 4, 2, {.smoothing = false});
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<Host>(HostOptions{.screenWidth = 64, .screenHeight = 64, .headless = true});
        ASSERT_TRUE(host->ok()) << host->error();
        // The stage matches the screen, so positions in the tests are pixel positions in the
        // captured frame.
        host->setStageSize(64, 64);
        host->stage().setColor(0x000000);
    }
    std::unique_ptr<Host> host;
};
}  // namespace

TEST_F(RenderTest, ConsecutiveImagesOfOneAtlasAreOneDrawCall) {
    auto tex = atlas();
    auto red = std::make_shared<SubTexture>(tex, Rectangle{0, 0, 2, 1});
    auto blue = std::make_shared<SubTexture>(tex, Rectangle{2, 0, 2, 1});
    auto root = std::make_shared<Sprite>();
    for (int i = 0; i < 50; ++i) {
        auto img = std::make_shared<Image>(i % 2 ? red : blue);
        // Eight images to a row, 8 pixels apart: the last one, i = 49, lands at (8, 48), so all
        // fifty lie on the 64 x 64 stage and none can be left out for being outside it.
        img->setPosition(static_cast<float>(i % 8) * 8, static_cast<float>(i / 8) * 8);
        root->addChild(img);
    }
    host->setRoot(root);
    host->capture();
    // Red and blue alternate, yet both are parts of one ConcreteTexture. Batching therefore has to
    // go by the underlying texture and not by the SubTexture object.
    EXPECT_EQ(host->renderer().stats().drawCalls, 1);
    // Index 25 puts the quad in the middle: 25 images, the quad, 25 images, which makes the three
    // draw calls expected below.
    root->addChildAt(std::make_shared<Quad>(4, 4, 0xffffff), 25);  // a solid quad breaks the batch
    host->capture();
    EXPECT_EQ(host->renderer().stats().drawCalls, 3);
}

TEST_F(RenderTest, TexCoordsTintAlphaAndBlendModes) {
    auto tex = atlas();
    auto root = std::make_shared<Sprite>();
    auto rightHalf = std::make_shared<Image>(tex);  // shows only the blue half
    rightHalf->setQuadSize(16, 16);
    // Corners go top left, top right, bottom left, bottom right. Here u runs from 0.5 to 1 and v
    // from 0 to 0.5, which is texels 2 and 3 of the top row, the blue ones.
    rightHalf->setTexCoords(0, 0.5f, 0);
    rightHalf->setTexCoords(1, 1, 0);
    rightHalf->setTexCoords(2, 0.5f, 0.5f);
    rightHalf->setTexCoords(3, 1, 0.5f);
    root->addChild(rightHalf);
    auto tinted = std::make_shared<Quad>(16, 16, 0x808080);
    tinted->setPosition(16, 0);
    tinted->setAlpha(0.5f);
    root->addChild(tinted);
    auto base = std::make_shared<Quad>(16, 16, 0x0000ff);
    base->setPosition(32, 0);
    auto add = std::make_shared<Quad>(16, 16, 0xff0000);
    add->setPosition(32, 0);
    add->setBlendMode(BlendMode::Add);
    root->addChild(base);
    root->addChild(add);
    host->setRoot(root);
    auto shot = host->capture();
    ASSERT_TRUE(shot);
    expectColor(shot.get(), 1, 1, {0, 0, 255, 255});
    expectColor(shot.get(), 14, 7, {0, 0, 255, 255});
    // 0x80 is 128, and at alpha 0.5 over the black stage that leaves 64.
    expectColor(shot.get(), 20, 8, {64, 64, 64, 255});
    expectColor(shot.get(), 40, 8, {255, 0, 255, 255});
    expectColor(shot.get(), 60, 60, {0, 0, 0, 255});
}

TEST_F(RenderTest, FlattenDrawsTheSamePixelsAsTheLiveSubtree) {
    auto tex = atlas();
    auto scene = std::make_shared<Sprite>();
    scene->setPosition(3, 5);
    // Starts one texel into the atlas: one red column, two blue ones, and the half-transparent row
    // below. A cache that loses the sub-rectangle or the alpha gives different pixels.
    auto img = std::make_shared<Image>(std::make_shared<SubTexture>(tex, Rectangle{1, 0, 3, 2}));
    img->setQuadSize(24, 16);
    scene->addChild(img);
    auto rotated = std::make_shared<Quad>(10, 10, 0x20c040);
    // The pivot is the centre of the 10 x 10 quad, so it turns by 30 degrees in place around (30,
    // 30).
    rotated->setPivotX(5);
    rotated->setPivotY(5);
    rotated->setPosition(30, 30);
    rotated->setRotation(std::numbers::pi_v<float> / 6);
    rotated->setAlpha(0.7f);
    scene->addChild(rotated);
    auto coords = std::make_shared<Image>(tex);
    coords->setQuadSize(12, 12);
    coords->setPosition(40, 2);
    coords->setTexCoords(1, 0.5f, 0);
    coords->setTexCoords(3, 0.5f, 1);
    coords->setColor(0xffff00);
    scene->addChild(coords);
    host->setRoot(scene);

    // The cache is drawn pixel for pixel: nothing may differ (a wrong offset, scale or alpha shows).
    auto live = host->capture();
    scene->flatten();
    auto flat = host->capture();
    ASSERT_TRUE(live && flat);
    EXPECT_EQ(countDifferent(live.get(), flat.get(), 3), 0);
    host->capture();
    // Three children, one of them a plain quad that would break a batch, now cost a single draw
    // because they come as one picture.
    EXPECT_EQ(host->renderer().stats().drawCalls, 1);
    // With the rotated quad hidden only axis-aligned edges remain. Note the order: liveAxis is
    // captured while the scene is flattened and flatAxis after unflatten(). The comparison gives
    // the same count either way round.
    rotated->setVisible(false);
    scene->flatten();
    auto liveAxis = host->capture();
    scene->unflatten();
    auto flatAxis = host->capture();
    EXPECT_EQ(countDifferent(liveAxis.get(), flatAxis.get(), 3), 0);

    // Flattened content does not follow later changes until flattened again.
    scene->flatten();
    // A frame is drawn between flatten() and the change, so the cached picture is sure to hold
    // `img` before it is hidden.
    host->capture();
    img->setVisible(false);
    auto stale = host->capture();
    EXPECT_EQ(countDifferent(liveAxis.get(), stale.get(), 3), 0);
    scene->flatten();
    auto fresh = host->capture();
    // `img` covers 24 x 16 = 384 pixels over black, so hiding it has to change more than 300 of
    // them once the scene is flattened again.
    EXPECT_GT(countDifferent(liveAxis.get(), fresh.get(), 3), 300);
    scene->unflatten();
    auto unflat = host->capture();
    EXPECT_EQ(countDifferent(fresh.get(), unflat.get(), 3), 0);
}

TEST_F(RenderTest, BrightnessFilterWhitensAndDropShadowDarkensAround) {
    auto root = std::make_shared<Sprite>();
    auto q = std::make_shared<Quad>(10, 10, 0x336699);
    q->setPosition(4, 4);
    q->setFilter(std::make_shared<BrightnessFilter>(1.0f));
    root->addChild(q);
    auto half = std::make_shared<Quad>(10, 10, 0x336699);
    half->setPosition(20, 4);
    half->setFilter(std::make_shared<BrightnessFilter>(0.2f));
    root->addChild(half);
    auto idle = std::make_shared<Quad>(10, 10, 0x336699);  // brightness 0: drawn as it is, in the batch
    idle->setPosition(4, 40);
    idle->setFilter(std::make_shared<BrightnessFilter>(0.0f));
    root->addChild(idle);
    auto shadowed = std::make_shared<Quad>(10, 10, 0xffffff);
    shadowed->setPosition(40, 40);
    root->addChild(shadowed);
    // Grey rather than the fixture's black: a shadow can only be seen on something it can darken.
    host->stage().setColor(0x808080);
    host->setRoot(root);
    // Taken before the shadow filter is set, as the reference for the last check.
    auto before = host->capture();
    shadowed->setFilter(std::make_shared<DropShadowFilter>());
    auto shot = host->capture();
    ASSERT_TRUE(shot && before);
    expectColor(shot.get(), 8, 8, {255, 255, 255, 255});
    expectColor(shot.get(), 2, 2, {128, 128, 128, 255});  // outside stays background
    // Brightness is added to each channel: 0.2 * 255 = 51, so 0x33, 0x66, 0x99 (51, 102, 153)
    // become 102, 153, 204.
    expectColor(shot.get(), 24, 8, {0x33 + 51, 0x66 + 51, 0x99 + 51, 255});
    expectColor(shot.get(), 8, 44, {0x33, 0x66, 0x99, 255});
    expectColor(shot.get(), 45, 45, {255, 255, 255, 255});                 // the object over its shadow
    // x = 38 is two pixels left of the white quad, which starts at 40. The stage's 128 there must
    // drop by more than 20.
    EXPECT_LT(at(shot.get(), 38, 45).r, at(before.get(), 38, 45).r - 20);  // the shadow next to it
}

TEST_F(RenderTest, CachedFilterKeepsItsPictureUntilInvalidated) {
    auto q = std::make_shared<Quad>(10, 10, 0x102030);
    q->setPosition(4, 4);
    auto filter = std::make_shared<BrightnessFilter>(0.5f);
    filter->setCached(true);
    q->setFilter(filter);
    host->setRoot(q);
    // This first frame fills the filter's cache with the original colour, which the later frames
    // are measured against.
    auto first = host->capture();
    q->setColor(0x000000);
    filter->setBrightness(0.0f);  // an identity filter draws the object directly, cache or not
    auto direct = host->capture();
    expectColor(direct.get(), 8, 8, {0, 0, 0, 255});
    filter->setBrightness(0.5f);
    auto stale = host->capture();
    // Changing the brightness or the quad's colour does not drop the cached picture, nor does a
    // frame drawn directly in between. Only after invalidate() does the black quad show, as 0 +
    // 128.
    expectColor(stale.get(), 8, 8, at(first.get(), 8, 8));  // the old colour, through the cache
    filter->invalidate();
    auto fresh = host->capture();
    expectColor(fresh.get(), 8, 8, {128, 128, 128, 255});
}

TEST_F(RenderTest, DrawToSurfaceAndScreenshotFile) {
    auto box = std::make_shared<Sprite>();
    auto q = std::make_shared<Quad>(8, 4, 0x00ff00);
    q->setPosition(2, 0);
    box->addChild(q);
    box->setPosition(30, 30);  // ignored: a subtree is drawn in its own space
    // The surface fits the content's bounds, not the sprite's origin: the quad spans x 2 to 10 and
    // y 0 to 4, so scale 2 gives 16 x 8 and not 20 x 8.
    SurfacePtr s = RenderTexture::drawToSurface(*box, 2.0f);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 16);
    EXPECT_EQ(s->h, 8);
    expectColor(s.get(), 8, 4, {0, 255, 0, 255});
    // Checked apart because expectColor() ignores alpha.
    EXPECT_EQ(at(s.get(), 8, 4).a, 255);

    host->setRoot(box);
    std::string path = std::string(MUNDORA_BUILD_DIR) + "/render_test_shot.png";
    ASSERT_TRUE(host->screenshot(path));
    // Reading the file back shows that a real picture of the screen's size was written. IMG_Load
    // hands over a raw surface, so it is freed by hand below.
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 64);
    EXPECT_EQ(loaded->h, 64);
    SDL_FreeSurface(loaded);
    std::remove(path.c_str());
    EXPECT_FALSE(host->screenshot("/nonexistent-dir/x.png"));
}

TEST_F(RenderTest, ClipRectsCutTheirChildrenNestedClipsIntersectAndSiblingsAreFree) {
    auto root = std::make_shared<Sprite>();
    auto panel = std::make_shared<Sprite>();
    panel->setPosition(8, 8);
    panel->setClipRect(Rectangle{0, 0, 20, 20});  // stage pixels 8..28
    // Covers stage pixels 3 to 43 both ways, so it sticks out of the panel's clip on all four
    // sides.
    auto under = std::make_shared<Quad>(40, 40, 0xff0000);
    under->setPosition(-5, -5);
    panel->addChild(under);
    // A filtered child draws through an offscreen bitmap: the clip must come back after it.
    auto filtered = std::make_shared<Quad>(4, 4, 0x000080);
    filtered->setPosition(1, 1);
    filtered->setFilter(std::make_shared<BrightnessFilter>(0.5f));
    panel->addChild(filtered);
    auto inner = std::make_shared<Sprite>();
    inner->setPosition(10, 10);
    inner->setClipRect(Rectangle{0, 0, 20, 20});  // stage 18..38, cut by the panel's at 28
    auto green = std::make_shared<Quad>(30, 30, 0x00ff00);
    inner->addChild(green);
    panel->addChild(inner);
    auto after = std::make_shared<Quad>(30, 30, 0xff00ff);  // drawn after the inner clip, in the panel's
    // Stage x from 23 and y from 3, so what remains inside the panel's clip is x 23 to 28, y 8 to
    // 28.
    after->setPosition(15, -5);
    after->setAlpha(0.5f);
    panel->addChild(after);
    root->addChild(panel);
    auto sibling = std::make_shared<Quad>(10, 10, 0x0000ff);
    sibling->setPosition(50, 50);
    root->addChild(sibling);
    host->setRoot(root);
    auto shot = host->capture();
    ASSERT_TRUE(shot);
    expectColor(shot.get(), 7, 7, {0, 0, 0, 255});      // outside the panel's clip
    expectColor(shot.get(), 10, 20, {255, 0, 0, 255});  // inside it
    expectColor(shot.get(), 20, 20, {0, 255, 0, 255});  // inside both clips
    expectColor(shot.get(), 29, 20, {0, 0, 0, 255});    // the inner clip goes on, the panel's does not
    expectColor(shot.get(), 20, 29, {0, 0, 0, 255});
    // The quad `after` does cover (27, 5). Only the panel's clip, which starts at y = 8, keeps it
    // dark.
    expectColor(shot.get(), 27, 5, {0, 0, 0, 255});  // the last child: still the panel's clip
    // Half magenta over red: red stays 255 and blue becomes about 128.
    expectColor(shot.get(), 26, 9, {255, 0, 128, 255}, 3);
    expectColor(shot.get(), 40, 10, {0, 0, 0, 255});
    expectColor(shot.get(), 55, 55, {0, 0, 255, 255});  // a sibling after the panel is not clipped
    // The filtered quad's blue is 0x80 + 128, capped at 255, while the red quad under it has none.
    EXPECT_GT(at(shot.get(), 10, 10).b, 100);           // the filtered child drew
    EXPECT_FALSE(host->renderer().clipRect());          // nothing left clipped after the frame

    // A clip with no room draws nothing, and a flattened sprite keeps its clip in its picture.
    inner->setClipRect(Rectangle{0, 0, 0, 0});
    panel->flatten();
    auto flat = host->capture();
    // With the inner clip empty the green quad is gone and the red one beneath it shows.
    expectColor(flat.get(), 20, 20, {255, 0, 0, 255});
    expectColor(flat.get(), 29, 20, {0, 0, 0, 255});
    expectColor(flat.get(), 7, 7, {0, 0, 0, 255});
}

TEST(NullRenderer, DrawsOnlyWhatTheClipShows) {
    Host host(HostOptions{.screenWidth = 100, .screenHeight = 100, .nullRenderer = true});
    ASSERT_TRUE(host.ok());
    auto list = std::make_shared<Sprite>();
    for (int i = 0; i < 10; ++i) {
        auto row = std::make_shared<Quad>(50, 10, 0xffffff);
        row->setY(static_cast<float>(i) * 10);
        list->addChild(row);
    }
    list->setClipRect(Rectangle{0, 15, 50, 20});  // rows 1 to 3 show, in part or whole
    host.setRoot(list);
    host.capture();
    // The clip spans y 15 to 35 and touches the rows at 10, 20 and 30: three quads of two
    // triangles each. Rows cut in part are still counted whole.
    EXPECT_EQ(host.renderer().stats().triangles, 6);
    // The renderer itself also leaves out what falls outside a clip it is given.
    Renderer& r = host.renderer();
    // stats() returns a reference, so assigning to it restarts the counts for the direct calls
    // below.
    r.stats() = {};
    r.setClipRect(Rectangle{0, 0, 10, 10});
    const Vertex tri[3] = {{.x = 20, .y = 20}, {.x = 30, .y = 20}, {.x = 20, .y = 30}};
    const int idx[3] = {0, 1, 2};
    r.drawTriangles(nullptr, tri, 3, idx, 3, BlendMode::Normal);
    EXPECT_EQ(r.stats().triangles, 0);
    // The same triangle counts once the clip is lifted, which shows that it was the clip that left
    // it out.
    r.setClipRect(std::nullopt);
    r.drawTriangles(nullptr, tri, 3, idx, 3, BlendMode::Normal);
    EXPECT_EQ(r.stats().triangles, 1);
}

TEST(NullRenderer, CountsDrawsWithoutAnyVideo) {
    Host host(HostOptions{.screenWidth = 100, .screenHeight = 100, .nullRenderer = true});
    ASSERT_TRUE(host.ok());
    auto root = std::make_shared<Sprite>();
    root->addChild(std::make_shared<Quad>(10, 10));
    auto flat = std::make_shared<Sprite>();
    flat->addChild(std::make_shared<Quad>(10, 10));
    flat->flatten();
    flat->setFilter(std::make_shared<BrightnessFilter>(1));
    root->addChild(flat);
    host.setRoot(root);
    // This renderer has no pixels to read, so capture() gives back an empty pointer and
    // screenshot() fails, while the draw counts are still kept.
    EXPECT_FALSE(host.capture());
    EXPECT_EQ(host.renderer().stats().drawCalls, 1);  // both quads in one batch, flatten and filter skipped
    EXPECT_FALSE(host.screenshot("/tmp/never.png"));
}
