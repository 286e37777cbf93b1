// Textures whose upload goes in steps (a loader spreading large pictures over frames): the rows land
// where they belong, a texture drawn before its last step is finished first, and a load completes
// only once its textures are up.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/assets/AssetStore.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/host/Host.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Pixel (x, y) is (x % 256, y % 256, 200, 255): rows can be told apart.
SurfacePtr gradient(int w, int h) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<std::uint8_t>(x % 256);
            p[1] = static_cast<std::uint8_t>(y % 256);
            p[2] = 200;
            p[3] = 255;
        }
    return s;
}

void expectGradient(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    EXPECT_EQ(p[0], x % 256) << x << "," << y;
    EXPECT_EQ(p[1], y % 256) << x << "," << y;
    EXPECT_EQ(p[2], 200) << x << "," << y;
}

class TextureUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<Host>(HostOptions{.screenWidth = 64, .screenHeight = 200, .headless = true});
        ASSERT_TRUE(host->ok()) << host->error();
        host->setStageSize(64, 200);
    }
    std::unique_ptr<Host> host;
};

TEST_F(TextureUploadTest, RowsGoUpStepByStepAndLandInPlace) {
    auto texture = std::make_shared<ConcreteTexture>(gradient(64, 200), TextureOptions{.deferUpload = true});
    EXPECT_TRUE(texture->uploadPending());
    EXPECT_EQ(texture->nativeHandle(), nullptr) << "nothing sent at creation";
    int steps = 0;
    while (!texture->uploadStep(64 * 4 * 60)) {
        ++steps;
        EXPECT_EQ(texture->uploadedRows(), 60 * steps);
        ASSERT_LT(steps, 10);
    }
    EXPECT_EQ(steps, 3) << "60 + 60 + 60 rows, then the last 20";
    EXPECT_FALSE(texture->uploadPending());
    EXPECT_EQ(texture->pixels(), nullptr) << "the copy goes once the GPU has it all";
    host->setRoot(std::make_shared<Image>(texture));
    auto shot = host->capture();
    ASSERT_TRUE(shot);
    for (int y : {0, 59, 60, 130, 199}) expectGradient(shot.get(), 10, y);
}

TEST_F(TextureUploadTest, ATextureDrawnBeforeItsLastStepIsFinishedFirst) {
    auto texture = std::make_shared<ConcreteTexture>(gradient(64, 200), TextureOptions{.deferUpload = true});
    texture->uploadStep(64 * 4 * 50);
    ASSERT_TRUE(texture->uploadPending());
    host->setRoot(std::make_shared<Image>(texture));
    auto shot = host->capture();
    ASSERT_TRUE(shot);
    EXPECT_FALSE(texture->uploadPending());
    for (int y : {10, 120, 199}) expectGradient(shot.get(), 30, y);
}

TEST(TextureUploadLoad, ALoadCompletesOnlyOnceItsTexturesAreUp) {
    // A window whose clock is real (no script, not headless): the store defers its uploads.
    Log::setEcho(false);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Host host(HostOptions{.windowed = true, .screenWidth = 64, .screenHeight = 64});
    ASSERT_TRUE(host.ok()) << host.error();
    const fs::path dir = fs::temp_directory_path() / ("mundora-upload-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 1100 x 1000 pixels: 4.4 MB, more than one upload step.
    SurfacePtr big = gradient(1100, 1000);
    ASSERT_EQ(IMG_SavePNG(big.get(), (dir / "big.png").string().c_str()), 0) << IMG_GetError();
    AssetStore store(1, false);
    store.enqueue((dir / "big.png").string());
    int finals = 0;
    store.loadQueue([&](double ratio) { finals += ratio == 1.0; });
    int frames = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (store.isLoading() && std::chrono::steady_clock::now() < deadline) {
        store.update();
        ++frames;
        if (auto t = store.getTexture("big")) {
            auto* root = t->root();
            if (store.isLoading()) continue;
            EXPECT_FALSE(root->uploadPending()) << "complete means up";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(finals, 1);
    auto texture = store.getTexture("big");
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->root()->uploadPending());
    EXPECT_EQ(texture->root()->pixels(), nullptr);
    EXPECT_NE(texture->root()->nativeHandle(), nullptr);
    EXPECT_GE(frames, 2) << "decoding and sending take frames of their own";
    fs::remove_all(dir);
}

TEST(TextureUploadLoad, DecodedPicturesWaitingForTheGpuStayFewAndGoOnceUp) {
    // Workers decode faster than the frames send rows: without a bound, every picture of a load
    // would sit decoded at once. Here at most MAX_PICTURES_AHEAD hold pixels (being decoded, waiting,
    // or going up), each drops them when its own upload ends, and the sounds and data files of the
    // queue are not held back behind the pictures.
    Log::setEcho(false);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Host host(HostOptions{.windowed = true, .screenWidth = 64, .screenHeight = 64});
    ASSERT_TRUE(host.ok()) << host.error();
    const fs::path dir = fs::temp_directory_path() / ("mundora-ahead-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 900 x 800 pixels: 2.9 MB each, two upload steps.
    constexpr int PICTURES = 8;
    SurfacePtr big = gradient(900, 800);
    for (int i = 0; i < PICTURES; ++i) {
        const std::string path = (dir / ("p" + std::to_string(i) + ".png")).string();
        ASSERT_EQ(IMG_SavePNG(big.get(), path.c_str()), 0) << IMG_GetError();
    }
    std::ofstream(dir / "z_last.json") << R"({"after": "the pictures"})";
    AssetStore store(1, false);
    store.enqueue(dir.string());
    ASSERT_EQ(store.numQueuedAssets(), PICTURES + 1);
    store.loadQueue([](double) {});
    int frames = 0, mostAhead = 0, mostHolding = 0, objectFrame = -1, lastPictureFrame = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (store.isLoading() && std::chrono::steady_clock::now() < deadline) {
        // A slow frame: time enough for the workers to decode every free picture.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        mostAhead = std::max(mostAhead, store.picturesAhead());
        int holding = 0;
        for (int i = 0; i < PICTURES; ++i) {
            auto t = store.getTexture("p" + std::to_string(i));
            if (!t) continue;
            if (t->root()->pixels()) ++holding;
            if (!t->root()->uploadPending()) {
                EXPECT_EQ(t->root()->pixels(), nullptr) << "p" << i << " is up and still holds its pixels";
            }
        }
        mostHolding = std::max(mostHolding, holding);
        store.update();
        ++frames;
        if (objectFrame < 0 && store.getObject("z_last")) objectFrame = frames;
        if (lastPictureFrame < 0 && store.getTexture("p" + std::to_string(PICTURES - 1)))
            lastPictureFrame = frames;
    }
    ASSERT_FALSE(store.isLoading()) << "the load never ended";
    // The bound itself is small: two pictures, one going up while the next one decodes.
    EXPECT_LE(AssetStore::MAX_PICTURES_AHEAD, 2);
    EXPECT_LE(mostAhead, AssetStore::MAX_PICTURES_AHEAD);
    EXPECT_GE(mostAhead, 1);
    EXPECT_LE(mostHolding, 2) << "decoded pictures piled up in the store waiting for the GPU";
    EXPECT_EQ(store.picturesAhead(), 0) << "every place is given back once the load is in";
    EXPECT_LT(objectFrame, lastPictureFrame) << "the data file is not queued behind the pictures";
    for (int i = 0; i < PICTURES; ++i) {
        auto t = store.getTexture("p" + std::to_string(i));
        ASSERT_TRUE(t) << i;
        EXPECT_EQ(t->root()->pixels(), nullptr) << i;
        EXPECT_NE(t->root()->nativeHandle(), nullptr) << i;
    }
    fs::remove_all(dir);
}

TEST(TextureUploadLoad, APurgeDuringALoadGivesEveryPlaceBack) {
    // Pictures decoded for a load abandoned half-way must not keep the next load from decoding.
    Log::setEcho(false);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Host host(HostOptions{.windowed = true, .screenWidth = 64, .screenHeight = 64});
    ASSERT_TRUE(host.ok()) << host.error();
    const fs::path dir = fs::temp_directory_path() / ("mundora-purge-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SurfacePtr big = gradient(900, 800);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(IMG_SavePNG(big.get(), (dir / ("p" + std::to_string(i) + ".png")).string().c_str()), 0);
    AssetStore store(1, false);
    store.enqueue(dir.string());
    store.loadQueue([](double) {});
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        store.update();
    }
    store.purge();
    // The workers still decoding give their places back when they finish.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (store.picturesAhead() > 0 && std::chrono::steady_clock::now() < settle)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(store.picturesAhead(), 0);
    store.enqueue(dir.string());
    store.loadQueue([](double) {});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (store.isLoading() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        store.update();
    }
    EXPECT_FALSE(store.isLoading()) << "the second load never ended";
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(store.getTexture("p" + std::to_string(i))) << i;
    fs::remove_all(dir);
}

}  // namespace
