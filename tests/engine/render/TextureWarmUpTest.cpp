// After a stepped upload, a texture is drawn once for each blend mode in use where nothing shows (the
// driver's first-use work then falls in the load's frames, one draw a step); software GL's textures
// with one power-of-two side get pad pixels copying their edge and draw the same picture.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/host/Host.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A backend that keeps what it is asked to draw. Its uploads hand out a dummy native handle.
class RecordingRenderer : public Renderer {
public:
    // One recorded call. The pointers do not own what they point at and serve for comparing
    // addresses, while mode and clip are copies of the state at the moment of the draw.
    struct Draw {
        const ConcreteTexture* texture;
        BlendMode mode;
        std::optional<Rectangle> clip;
        ConcreteTexture* target;
    };

    // Textures are released here, while virtual calls still reach this class's release(). In the
    // base destructor they no longer would. The current renderer is cleared only if it is this
    // one, so a test that has already switched to another keeps it.
    ~RecordingRenderer() override {
        releaseAllTextures();
        if (Renderer::current() == this) Renderer::setCurrent(nullptr);
    }
    int outputWidth() const override { return 64; }
    int outputHeight() const override { return 64; }
    void clear(std::uint32_t, float) override {}
    void drawTriangles(const ConcreteTexture* texture, const Vertex*, int, const int*, int numIndices,
                       BlendMode mode) override {
        // The clip is recorded as it stands during the call, which is how a test can see the empty
        // clip of a warm-up after it has been put back.
        draws.push_back({texture, mode, clipRect(), _target});
        // Warm-up draws come through here and are counted like others, so unchanged statistics
        // after a warm-up mean that they were restored.
        stats().drawCalls++;
        stats().triangles += numIndices / 3;
        // Textured draws on the output tell the base class which blend modes are in use, and later
        // textures are warmed up for those modes. Draws without a texture or onto a render target
        // teach it nothing.
        if (texture && !_target) noteTexturedDraw(mode);
    }
    void present() override {}
    bool setRenderTarget(ConcreteTexture* target) override {
        _target = target;
        // Switching targets, back to the output included, drops the clip.
        setClipRect(std::nullopt);
        return true;
    }
    ConcreteTexture* renderTarget() const override { return _target; }
    SurfacePtr readPixels(const Rectangle&) override { return nullptr; }
    void upload(ConcreteTexture& texture) override {
        // The renderer's own address serves as a handle that is not null, and it is also the
        // owner. This class does not use it as a texture.
        texture.setNative(this, this);
        texture.uploaded();
    }
    bool uploadRows(ConcreteTexture& texture, int, int, bool last) override {
        texture.setNative(this, this);
        // A stepped upload counts as finished with its last batch of rows, not before, although
        // the handle is set from the first one.
        if (last) texture.uploaded();
        return true;
    }
    void release(ConcreteTexture& texture) override {
        // A texture that has since gone to another renderer keeps the handle it got there.
        if (texture.nativeOwner() == this) texture.setNative(nullptr, nullptr);
    }
    bool createTarget(ConcreteTexture& texture) override {
        texture.setNative(this, this);
        return true;
    }
    bool producesPixels() const override { return false; }
    std::string name() const override { return "recording"; }

    // Stands for something a screen drew earlier: it makes a mode count as "in use" before the
    // texture under test is uploaded.
    void drawWith(BlendMode mode) {
        static constexpr int INDICES[3] = {0, 1, 2};
        Vertex v[3];
        drawTriangles(&*_someTexture, v, 3, INDICES, 3, mode);
    }

    std::vector<Draw> draws;
    int flushes = 0;
    /// How long each flush takes (a driver compiling on the first draw of a kind of texture).
    std::chrono::milliseconds flushTime{0};

protected:
    void flush() override {
        // Counted so that a test can tell whether a warm-up was handed to the driver in its own
        // step or left waiting for a later one.
        ++flushes;
        if (flushTime.count() > 0) std::this_thread::sleep_for(flushTime);
    }

private:
    ConcreteTexture* _target = nullptr;
    // Never sent anywhere: it only stands for "a texture" in draws.
    std::shared_ptr<ConcreteTexture> _someTexture = std::make_shared<ConcreteTexture>(
        SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32)),
        TextureOptions{.deferUpload = true});
};

SurfacePtr plain(int w, int h) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    return s;
}

class TextureWarmUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered and put back in TearDown(), because the fixture's renderer is destroyed with
        // the test and must not stay current.
        previous = Renderer::current();
        Renderer::setCurrent(&renderer);
        renderer.setWarmUp(true);
    }
    void TearDown() override { Renderer::setCurrent(previous); }

    std::shared_ptr<ConcreteTexture> deferred(int w = 16, int h = 16) {
        return std::make_shared<ConcreteTexture>(plain(w, h), TextureOptions{.deferUpload = true});
    }

    // A member of the fixture, so it outlives the textures a test makes as locals.
    RecordingRenderer renderer;
    Renderer* previous = nullptr;
};

TEST_F(TextureWarmUpTest, OneDrawPerBlendModeInUseNormalFirst) {
    struct Case {
        std::vector<BlendMode> drawnBefore;
        std::vector<BlendMode> warmUps;
    };
    // The last case shows both rules at once: None was drawn twice and is warmed up once, and the
    // order is Normal, None, Add, Multiply whatever order the modes were drawn in. Normal is there
    // even when nothing has been drawn, and Auto adds no warm-up of its own.
    const std::vector<Case> cases{
        {{}, {BlendMode::Normal}},
        {{BlendMode::Auto}, {BlendMode::Normal}},
        {{BlendMode::None, BlendMode::Normal}, {BlendMode::Normal, BlendMode::None}},
        {{BlendMode::Multiply, BlendMode::Add}, {BlendMode::Normal, BlendMode::Add, BlendMode::Multiply}},
        {{BlendMode::Add, BlendMode::None, BlendMode::Multiply, BlendMode::None},
         {BlendMode::Normal, BlendMode::None, BlendMode::Add, BlendMode::Multiply}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A new renderer for each case, because the modes seen so far build up in the renderer and
        // would carry over.
        RecordingRenderer fresh;
        fresh.setWarmUp(true);
        Renderer::setCurrent(&fresh);
        for (BlendMode m : cases[i].drawnBefore) fresh.drawWith(m);
        auto texture = deferred();
        fresh.draws.clear();
        // The budget of 1,048,576 bytes is far above the 16 * 16 * 4 = 1024 the texture needs, so
        // all rows go in this step. It still returns false because warm-ups remain.
        EXPECT_FALSE(texture->uploadStep(1 << 20)) << "case " << i << ": the rows, then the warm-ups";
        EXPECT_TRUE(fresh.draws.empty()) << "case " << i << ": the rows' step draws nothing";
        std::vector<BlendMode> modes;
        int steps = 0;
        // The bound ends the loop if uploadStep() never reports that it is done.
        while (steps < 10) {
            const std::size_t before = fresh.draws.size();
            const bool done = texture->uploadStep(1 << 20);
            ++steps;
            ASSERT_EQ(fresh.draws.size(), before + 1) << "case " << i << ": one draw a step";
            modes.push_back(fresh.draws.back().mode);
            if (done) break;
        }
        EXPECT_EQ(modes, cases[i].warmUps) << "case " << i;
        // drawWith() does not flush, so the count comes from the warm-ups alone.
        EXPECT_EQ(fresh.flushes, static_cast<int>(cases[i].warmUps.size()))
            << "case " << i << ": each draw handed to the driver in its own step";
        EXPECT_EQ(texture->warmUpsLeft(), 0);
        EXPECT_TRUE(texture->uploadStep(1 << 20)) << "case " << i << ": nothing more to do";
        EXPECT_EQ(fresh.draws.size(), cases[i].warmUps.size());
        // Put back before `fresh` is destroyed, whose destructor would otherwise leave no current
        // renderer.
        Renderer::setCurrent(&renderer);
    }
}

TEST_F(TextureWarmUpTest, WarmUpsShowNothingAndLeaveClipAndStatisticsAsTheyWere) {
    const Rectangle clip{3, 4, 20, 10};
    renderer.setClipRect(clip);
    // Values other than zero, so that statistics reset to zero would be noticed as well as
    // statistics counted up.
    renderer.stats() = {5, 7};
    auto texture = deferred();
    while (!texture->uploadStep(1 << 20)) {
    }
    // No mode was in use yet, which leaves the Normal warm-up alone. The assertion also guards the
    // index below.
    ASSERT_EQ(renderer.draws.size(), 1u);
    const auto& d = renderer.draws[0];
    EXPECT_EQ(d.texture, texture.get());
    ASSERT_TRUE(d.clip.has_value());
    EXPECT_TRUE(d.clip->isEmpty()) << "drawn under an empty clip";
    EXPECT_EQ(d.target, nullptr) << "drawn on the output, where the screens draw";
    ASSERT_TRUE(renderer.clipRect().has_value());
    EXPECT_EQ(*renderer.clipRect(), clip);
    EXPECT_EQ(renderer.stats().drawCalls, 5) << "the frame report counts the screen's draws only";
    EXPECT_EQ(renderer.stats().triangles, 7);
}

TEST_F(TextureWarmUpTest, NoWarmUpWhenOffOnARenderTargetOrOnAnotherRenderer) {
    {
        renderer.setWarmUp(false);
        auto texture = deferred();
        EXPECT_TRUE(texture->uploadStep(1 << 20)) << "off: done with the rows";
        EXPECT_TRUE(renderer.draws.empty());
        renderer.setWarmUp(true);
    }
    {
        auto target = std::make_shared<ConcreteTexture>(8, 8, TextureOptions{}, true);
        // The renderer keeps a raw pointer to the target, so it is set back to nullptr before the
        // block ends and the texture goes.
        renderer.setRenderTarget(target.get());
        auto texture = deferred();
        while (!texture->uploadStep(1 << 20)) {
        }
        EXPECT_TRUE(renderer.draws.empty()) << "a warm-up on a target would prepare the wrong drawing";
        renderer.setRenderTarget(nullptr);
    }
    {
        auto texture = deferred();
        // Sends the rows and leaves the Normal warm-up waiting for `renderer`. When another
        // renderer is current at the next step, the warm-up is dropped: neither of the two draws
        // it.
        EXPECT_FALSE(texture->uploadStep(1 << 20));
        RecordingRenderer other;
        Renderer::setCurrent(&other);
        EXPECT_TRUE(texture->uploadStep(1 << 20)) << "its warm-ups are the first renderer's";
        EXPECT_TRUE(other.draws.empty());
        EXPECT_TRUE(renderer.draws.empty());
        Renderer::setCurrent(&renderer);
    }
}

TEST_F(TextureWarmUpTest, NewPixelsStartOverAndAGoneRendererLeavesNothingToDraw) {
    auto texture = deferred();
    EXPECT_FALSE(texture->uploadStep(1 << 20));
    EXPECT_EQ(texture->warmUpsLeft(), 1);
    // New pixels are sent whole at once and cancel the warm-up that was waiting, so the next step
    // has nothing to do.
    texture->setPixels(plain(8, 8));
    EXPECT_EQ(texture->warmUpsLeft(), 0) << "uploaded whole at once: no stepped warm-up";
    EXPECT_TRUE(texture->uploadStep(1 << 20));
    EXPECT_TRUE(renderer.draws.empty());
    auto orphan = deferred();
    {
        // Destroyed at the end of this block with the texture's warm-up still waiting. Its
        // destructor releases the texture, and the next step must then finish without reaching for
        // the lost renderer.
        RecordingRenderer shortLived;
        shortLived.setWarmUp(true);
        Renderer::setCurrent(&shortLived);
        EXPECT_FALSE(orphan->uploadStep(1 << 20));
    }
    Renderer::setCurrent(&renderer);
    EXPECT_TRUE(orphan->uploadStep(1 << 20)) << "the renderer it went to is gone";
    EXPECT_TRUE(renderer.draws.empty());
}

TEST_F(TextureWarmUpTest, ALoadCompletesWarmedAndEachFrameMakesAtMostOneCostlyWarmUp) {
    Log::setEcho(false);
    // The process id in the name keeps test runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("mundora-warmup-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* name : {"a.png", "b.png"})
        ASSERT_EQ(IMG_SavePNG(plain(32, 24).get(), (dir / name).string().c_str()), 0) << IMG_GetError();
    // The screens so far drew with two modes: two warm-ups a texture, each longer than a frame's budget.
    renderer.drawWith(BlendMode::Normal);
    renderer.drawWith(BlendMode::None);
    // Forgets the draws that taught the renderer its modes, so that the rest of the list is
    // warm-ups alone.
    renderer.draws.clear();
    renderer.flushTime = std::chrono::milliseconds(6);
    AssetStore store(1, false);
    store.enqueue((dir / "a.png").string());
    store.enqueue((dir / "b.png").string());
    store.loadQueue([](double) {});
    int frames = 0, mostInAFrame = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (store.isLoading() && std::chrono::steady_clock::now() < deadline) {
        const std::size_t before = renderer.draws.size();
        store.update();
        ++frames;
        // The difference in recorded draws across one update() is the number of warm-ups that
        // frame paid for.
        mostInAFrame = std::max(mostInAFrame, static_cast<int>(renderer.draws.size() - before));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(store.isLoading());
    // Two textures times two modes. Since isLoading() has just turned false, the count also shows
    // that no warm-up is left for after the load.
    EXPECT_EQ(renderer.draws.size(), 4u) << "both textures, each with both modes, before the load completes";
    EXPECT_EQ(mostInAFrame, 1) << "a warm-up over the budget ends the frame's uploads";
    for (const char* name : {"a", "b"}) {
        auto t = store.getTexture(name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->root()->warmUpsLeft(), 0) << name;
        int drawn = 0;
        // Compares addresses of root textures. Two hits for each one rules out four draws that all
        // went to the same texture.
        for (const auto& d : renderer.draws) drawn += d.texture == t->root();
        EXPECT_EQ(drawn, 2) << name;
    }
    fs::remove_all(dir);
}

// --- the SDL backend (SDL's software renderer, with warm-ups and padding asked for) ---

// Pixel (x, y): (x * 7 % 256, y * 13 % 256, 90, 255): neighbours differ.
SurfacePtr pattern(int w, int h) {
    // Differing neighbours make a shift of a single pixel visible. As an example, pixel (20, 10)
    // has red 140 and green 130.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<std::uint8_t>(x * 7 % 256);
            p[1] = static_cast<std::uint8_t>(y * 13 % 256);
            p[2] = 90;
            p[3] = 255;
        }
    return s;
}

// Exact comparison of the three colour bytes, with no tolerance and without alpha. The size comes
// from `a`, so `b` must not be smaller.
int differing(SDL_Surface* a, SDL_Surface* b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            n += std::memcmp(static_cast<const std::uint8_t*>(a->pixels) + y * a->pitch + x * 4,
                             static_cast<const std::uint8_t*>(b->pixels) + y * b->pitch + x * 4, 3) != 0;
    return n;
}

class SdlWarmUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<Host>(HostOptions{.screenWidth = 160, .screenHeight = 120, .headless = true});
        ASSERT_TRUE(host->ok()) << host->error();
        host->setStageSize(160, 120);
        // The host makes its renderer current. The cast is needed for the padding calls, which the
        // tests make on SdlRenderer itself.
        sdl = dynamic_cast<SdlRenderer*>(Renderer::current());
        ASSERT_NE(sdl, nullptr);
    }
    // The picture of a texture of `pattern(w, h)`, drawn at `scale`, uploaded whole or in steps.
    SurfacePtr picture(int w, int h, float scale, bool padded, bool stepped, bool smoothing) {
        // Has to come before the texture is made: without deferUpload the pixels are sent in the
        // constructor, and the padding is settled by then.
        sdl->setPadTextureShapes(padded);
        auto texture = std::make_shared<ConcreteTexture>(
            pattern(w, h), TextureOptions{.smoothing = smoothing, .deferUpload = stepped});
        // Five rows a step, so a picture 50 rows high takes ten batches and the padding has to
        // come out right across their borders.
        if (stepped)
            while (!texture->uploadStep(static_cast<std::size_t>(w) * 4 * 5)) {
            }
        auto image = std::make_shared<Image>(texture);
        image->setScale(scale);
        host->setRoot(image);
        auto shot = host->capture();
        sdl->setPadTextureShapes(false);
        return SurfacePtr(shot.release());
    }
    std::unique_ptr<Host> host;
    SdlRenderer* sdl = nullptr;
};

TEST_F(SdlWarmUpTest, PaddingGoesOnTheSideThatIsAPowerOfTwo) {
    struct Case {
        int w, h;
        int columns, rows;
    };
    // A column is added when only the width is a power of two, a row when only the height is, and
    // nothing when both or neither are. The 1 x 3 picture needs two columns, since 1 + 1 = 2 would
    // again be a power of two. With two it becomes 3 wide.
    const std::vector<Case> cases{
        {1024, 768, 1, 0}, {768, 1024, 0, 1}, {64, 50, 1, 0}, {1, 3, 2, 0},    {3, 2, 0, 1},
        {2, 5, 1, 0},      {64, 64, 0, 0},    {1, 1, 0, 0},   {100, 50, 0, 0},
    };
    sdl->setPadTextureShapes(true);
    for (const Case& c : cases) {
        const auto pad = sdl->paddingOf(c.w, c.h);
        EXPECT_EQ(pad.columns, c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(pad.rows, c.rows) << c.w << "x" << c.h;
        auto texture = std::make_shared<ConcreteTexture>(pattern(c.w, c.h), TextureOptions{});
        int nw = 0, nh = 0;
        // Asks SDL for the size it really allocated, to hold against what paddingOf() promises.
        ASSERT_EQ(
            SDL_QueryTexture(static_cast<SDL_Texture*>(texture->nativeHandle()), nullptr, nullptr, &nw, &nh),
            0);
        EXPECT_EQ(nw, c.w + c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(nh, c.h + c.rows) << c.w << "x" << c.h;
        EXPECT_EQ(texture->pixelWidth(), c.w) << "the picture keeps its own size";
    }
    sdl->setPadTextureShapes(false);
    const auto none = sdl->paddingOf(1024, 768);
    EXPECT_EQ(none.columns + none.rows, 0) << "off: no padding";
}

TEST_F(SdlWarmUpTest, APaddedTextureDrawsTheSamePicture) {
    struct Case {
        int w, h;
        float scale;
        bool stepped, smoothing;
    };
    // The scales and smoothing matter at the padded edge, where sampling may reach the extra
    // pixels. The 2 x 5 picture at scale 20 stretches two columns over 40 pixels, so a pad pixel
    // of another colour would show there.
    const std::vector<Case> cases{
        {64, 50, 1, false, true}, {64, 50, 2.5f, true, true}, {50, 64, 1.5f, false, false},
        {50, 32, 1, true, false}, {2, 5, 20, false, true},
    };
    for (const Case& c : cases) {
        auto plainShot = picture(c.w, c.h, c.scale, false, c.stepped, c.smoothing);
        auto paddedShot = picture(c.w, c.h, c.scale, true, c.stepped, c.smoothing);
        ASSERT_TRUE(plainShot && paddedShot);
        EXPECT_EQ(differing(plainShot.get(), paddedShot.get()), 0)
            << c.w << "x" << c.h << " at " << c.scale << (c.stepped ? ", in steps" : ", whole");
    }
}

TEST_F(SdlWarmUpTest, PadPixelsCopyTheEdge) {
    // Drawn past its right edge (u up to 1.5), a padded 4x3 texture shows its pad column: the edge again.
    sdl->setPadTextureShapes(true);
    auto texture = std::make_shared<ConcreteTexture>(pattern(4, 3), TextureOptions{.smoothing = false});
    Vertex q[4];
    const float xs[4] = {0, 1, 0, 1}, ys[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        q[i].x = xs[i] * 60;
        q[i].y = ys[i] * 30;
        // u runs from 1 to 1.25. With a picture 4 pixels wide that is texel 4 to 5, exactly the
        // one pad column of a texture stored 5 wide.
        q[i].u = 1 + xs[i] * 0.25f;
        q[i].v = ys[i];
    }
    static constexpr int INDICES[6] = {0, 1, 2, 1, 3, 2};
    sdl->setRenderTarget(nullptr);
    // A black background has red 0, so a quad that was not drawn cannot pass for the expected 21.
    sdl->clear(0, 1);
    sdl->drawTriangles(texture.get(), q, 4, INDICES, 6, BlendMode::None);
    auto shot = sdl->readPixels(Rectangle{0, 0, 60, 30});
    ASSERT_TRUE(shot);
    // Each of the three texture rows is 10 pixels high here, and 5, 15 and 25 are their middles.
    for (int y : {5, 15, 25})
        for (int x : {2, 30, 57}) {
            const auto* p = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
            EXPECT_EQ(p[0], 3 * 7) << "the last column's red at " << x << "," << y;
        }
    sdl->setPadTextureShapes(false);
}

TEST_F(SdlWarmUpTest, AWarmUpLeavesThePictureUntouchedAndLaterDrawsUnclipped) {
    sdl->setWarmUp(true);
    sdl->setPadTextureShapes(true);
    // The screens so far drew with every mode: four warm-ups.
    auto seen = std::make_shared<ConcreteTexture>(pattern(4, 4), TextureOptions{});
    Vertex v[3];
    static constexpr int TRI[3] = {0, 1, 2};
    for (BlendMode m : {BlendMode::Normal, BlendMode::None, BlendMode::Add, BlendMode::Multiply})
        sdl->drawTriangles(seen.get(), v, 3, TRI, 3, m);
    sdl->setRenderTarget(nullptr);
    // Cleared after the draws above, which wipes whatever they left. From here on only the upload
    // and its warm-ups could change the picture.
    sdl->clear(0x336699, 1);
    auto texture = std::make_shared<ConcreteTexture>(pattern(64, 50), TextureOptions{.deferUpload = true});
    int steps = 0;
    while (!texture->uploadStep(1 << 20)) ++steps;
    // Counts the steps that returned false: one for the rows and three warm-ups. The fourth
    // warm-up returns true and ends the loop uncounted, so uploadStep() runs five times.
    EXPECT_EQ(steps, 4) << "the rows, then one warm-up a step";
    auto shot = sdl->readPixels();
    ASSERT_TRUE(shot);
    for (int y = 0; y < shot->h; ++y)
        for (int x = 0; x < shot->w; ++x) {
            const auto* p = static_cast<const std::uint8_t*>(shot->pixels) + y * shot->pitch + x * 4;
            // An assertion and not an expectation, so a picture that was overdrawn reports its
            // first pixel and not all 19,200.
            ASSERT_TRUE(p[0] == 0x33 && p[1] == 0x66 && p[2] == 0x99) << "touched at " << x << "," << y;
        }
    // A warm-up sets an empty clip for its draw. Left in place, it would hide everything drawn
    // after it.
    EXPECT_FALSE(sdl->clipRect().has_value());
    host->setRoot(std::make_shared<Image>(texture));
    auto drawn = host->capture();
    ASSERT_TRUE(drawn);
    // Reads pixel (20, 10), inside the 64 x 50 picture drawn at its own size from the corner.
    const auto* p = static_cast<const std::uint8_t*>(drawn->pixels) + 10 * drawn->pitch + 20 * 4;
    EXPECT_EQ(p[0], 20 * 7 % 256) << "the texture draws once warmed";
    EXPECT_EQ(p[1], 10 * 13 % 256);
    sdl->setWarmUp(false);
    sdl->setPadTextureShapes(false);
}

}  // namespace
