/*
 * Writes a small tree of real asset files to a temporary directory and loads it through
 * AssetStore. Paths are enqueued first, loadQueue then starts the load, and repeated update calls
 * bring results into the store and report a ratio until it reaches 1.0. Later tests cover damaged
 * and odd files, pausing, starting a load from a callback, loading one file per frame under
 * virtual time, and pairing an atlas descriptor with a picture from an earlier load.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetStore.h"
#include "engine/assets/TextureAtlas.h"
#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"
#include "engine/text/BitmapFont.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A w x h picture whose pixel (x, y) is (x, y, 100, 255), so positions can be checked.
void writePng(const fs::path& path, int w, int h) {
    // RGBA32 means the bytes lie in the order R, G, B, A in memory on any host, so they can be
    // written one by one below.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by pitch, since SDL may pad them beyond w * 4 bytes.
            auto* p = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 100;
            p[3] = 255;
        }
    fs::create_directories(path.parent_path());
    ASSERT_EQ(IMG_SavePNG(s, path.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Builds a mono 16-bit PCM file in memory. The duration is cut down to whole frames: 0.05 s at
// 22050 Hz gives 1102 frames, or 2204 data bytes.
void writeWav(const fs::path& path, double seconds) {
    const std::uint32_t rate = 22050, frames = static_cast<std::uint32_t>(seconds * rate);
    std::string out;
    // WAV fields are little-endian, so the bytes are split off by shifting, lowest first, and do
    // not depend on the host.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto put16 = [&](std::uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field: the 44 header bytes less 8 make 36,
    // plus the samples.
    put32(36 + frames * 2);
    out += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    // One channel of two bytes makes two bytes per frame, so the byte rate is twice the sample
    // rate.
    put32(rate * 2);
    put16(2);
    put16(16);
    out += "data";
    put32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) put16(static_cast<std::uint16_t>(i * 37));
    writeText(path, out);
}

// Gives each test its own file tree, plus helpers that run a load to its end and check the ratios
// it reported.
class AssetStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // files.
        _dir = fs::temp_directory_path() / ("mundora-assets-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        // A screen's worth in miniature: an atlas, single textures, a font, a sound, the levels.
        writePng(_dir / "textures/1x/game/game.png", 64, 32);
        // The three regions cover the cases that differ: a plain one, one trimmed out of a larger
        // frame, and one stored rotated. The pinch regions are listed out of order so that sorting
        // by name can be seen.
        writeText(_dir / "textures/1x/game/game.xml", R"(<TextureAtlas imagePath="game.png">
  <SubTexture name="tuto_pinch_2" x="0" y="0" width="10" height="10"/>
  <SubTexture name="tuto_pinch_1" x="10" y="0" width="10" height="10" frameX="-2" frameY="-1" frameWidth="14" frameHeight="12"/>
  <SubTexture name="bar" x="20" y="0" width="8" height="20" rotated="true"/>
</TextureAtlas>)");
        writePng(_dir / "textures/1x/game/tuto_pinch_0.png", 4, 4);
        writePng(_dir / "textures/1x/game/mappemonde_0.png", 16, 8);
        writePng(_dir / "fonts/1x/title.png", 32, 32);
        writeText(_dir / "fonts/1x/title.fnt",
                  "info face=\"simplyfont_title\" size=24\ncommon lineHeight=30 base=24\npage id=0 "
                  "file=\"title.png\"\n"
                  "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=11 page=0\n");
        writeWav(_dir / "audio/global/clic.wav", 0.05);
        writeText(_dir / "data/game/levels/levels.json", R"({"levels": [{"gameplay": "Drag"}]})");
        // This is no valid PNG, and it sits in a hidden directory, so a listing that entered it
        // would change the queue count.
        writeText(_dir / "textures/1x/.hidden/secret.png", "not even a picture");
    }
    void TearDown() override { fs::remove_all(_dir); }

    // Drives the load frame by frame; returns every ratio reported.
    std::vector<double> load(AssetStore& store) {
        std::vector<double> ratios;
        store.loadQueue([&](double r) { ratios.push_back(r); });
        // The deadline turns a load that hangs into a failed check instead of a test run that does
        // not end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (store.isLoading() && std::chrono::steady_clock::now() < deadline) {
            store.update();
            // The short sleep leaves the worker threads time to decode between updates.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(store.isLoading()) << "the load never ended";
        return ratios;
    }
    // A load may report 1.0 once only, as its last ratio, and progress may not go backwards.
    // Callers can therefore take 1.0 as the sign that loading has ended.
    static void expectOneFinalOne(const std::vector<double>& ratios) {
        ASSERT_FALSE(ratios.empty());
        EXPECT_EQ(ratios.back(), 1.0);
        EXPECT_EQ(std::count(ratios.begin(), ratios.end(), 1.0), 1);
        for (size_t i = 1; i < ratios.size(); ++i) EXPECT_GE(ratios[i], ratios[i - 1]);
        for (double r : ratios) EXPECT_TRUE(r >= 0 && r <= 1);
    }

    fs::path _dir;
};

TEST_F(AssetStoreTest, LoadsEveryKindFromDirectoriesAndFiles) {
    AssetStore store(1);
    store.enqueue((_dir / "textures/1x").string());  // lists game/ and skips .hidden/
    store.enqueue((_dir / "fonts/1x").string(), {.scale = 1, .mipmaps = true});
    store.enqueue((_dir / "audio/global/clic.wav").string());
    store.enqueue((_dir / "data/game/levels/levels.json").string());
    // Four files come from the textures directory, two from the fonts directory, and the sound and
    // the JSON file make eight.
    EXPECT_EQ(store.numQueuedAssets(), 8);
    expectOneFinalOne(load(store));

    // The atlas image became an atlas, not a texture; its regions are found by name like textures.
    ASSERT_TRUE(store.getTextureAtlas("game"));
    EXPECT_EQ(store.getTextureAtlas("game")->getTexture("tuto_pinch_1"), store.getTexture("tuto_pinch_1"));
    auto trimmed = store.getTexture("tuto_pinch_1");
    ASSERT_TRUE(trimmed);
    // The width is that of the untrimmed frame, 14, while the region on the page is only 10 wide.
    // The frame's x of -2 places the region inside it.
    EXPECT_FLOAT_EQ(trimmed->width(), 14);
    EXPECT_FLOAT_EQ(trimmed->regionWidth(), 10);
    ASSERT_TRUE(trimmed->frame());
    EXPECT_FLOAT_EQ(trimmed->frame()->x, -2);
    // Frames of a movie clip: single textures and atlas regions together, sorted by name.
    auto names = store.getTextureNames("tuto_pinch");
    EXPECT_EQ(names, (std::vector<std::string>{"tuto_pinch_0", "tuto_pinch_1", "tuto_pinch_2"}));
    EXPECT_EQ(store.getTextures("tuto_pinch").size(), 3u);
    EXPECT_TRUE(store.getTexture("mappemonde_0"));
    // The page picture is taken over by the atlas and is no longer found as a texture of its own.
    EXPECT_FALSE(store.getTexture("game"));
    EXPECT_FALSE(store.getTexture("secret"));

    // The rotated region is stored turned clockwise; its texture shows it upright: the picture's
    // top-left pixel is the stored region's top-right one, at page (20 + 8 - 1, 0).
    auto bar = std::dynamic_pointer_cast<ConcreteTexture>(store.getTexture("bar"));
    ASSERT_TRUE(bar);
    // The region is stored 8 wide and 20 high, so upright it is 20 by 8. Since writePng puts each
    // pixel's page position in its red and green bytes, the colours below tell where a pixel came
    // from.
    EXPECT_EQ(bar->pixelWidth(), 20);
    EXPECT_EQ(bar->pixelHeight(), 8);
    ASSERT_TRUE(bar->pixels());
    auto* px = static_cast<std::uint8_t*>(bar->pixels()->pixels);
    EXPECT_EQ(px[0], 27);
    EXPECT_EQ(px[1], 0);
    auto* last = px + 7 * bar->pixels()->pitch + 19 * 4;  // bottom-right: stored bottom-left (20, 19)
    EXPECT_EQ(last[0], 20);
    EXPECT_EQ(last[1], 19);

    // The font is registered under its face name, its page stays a texture.
    auto font = store.getBitmapFont("simplyfont_title");
    ASSERT_TRUE(font);
    EXPECT_EQ(BitmapFont::registered("simplyfont_title"), font);
    EXPECT_TRUE(font->hasGlyph('A'));
    EXPECT_FLOAT_EQ(font->lineHeight(), 30);

    ASSERT_TRUE(store.getSound("clic"));
    EXPECT_NEAR(store.getSound("clic")->duration(), 0.05, 0.002);
    ASSERT_TRUE(store.getObject("levels"));
    EXPECT_EQ((*store.getObject("levels"))["levels"][0]["gameplay"], "Drag");

    auto report = store.report();
    EXPECT_EQ(report.atlases.count, 1);
    // The page takes 64 * 32 * 4 = 8192 bytes. The rotated region has an upright picture of its
    // own, which adds 20 * 8 * 4 = 640.
    EXPECT_EQ(report.atlases.bytes, 64u * 32 * 4 + 20u * 8 * 4);
    EXPECT_EQ(report.textures.count, 3);  // tuto_pinch_0, mappemonde_0, title (font page)
    EXPECT_EQ(report.textures.bytes, (4u * 4 + 16 * 8 + 32 * 32) * 4);
    EXPECT_EQ(report.sounds.count, 1);
    EXPECT_GT(report.sounds.bytes, 0u);
    EXPECT_EQ(report.objects.count, 1);
    EXPECT_EQ(report.fonts.count, 1);

    // Removing by kind and name frees what the store held.
    store.removeTextureAtlas("game");
    store.removeTexture("mappemonde_0");
    store.removeSound("clic");
    store.removeObject("levels");
    EXPECT_FALSE(store.getTexture("tuto_pinch_1"));
    report = store.report();
    EXPECT_EQ(report.atlases.count, 0);
    // tuto_pinch_0 and the font page remain, since only mappemonde_0 was removed by name.
    EXPECT_EQ(report.textures.count, 2);
    EXPECT_EQ(report.sounds.bytes, 0u);
    store.purge();
    EXPECT_EQ(store.report().totalBytes(), 0u);
    EXPECT_EQ(store.report().fonts.count, 0);
    // The local font pointer still keeps the object alive, so this shows that purge ends the
    // registration itself.
    EXPECT_FALSE(BitmapFont::registered("simplyfont_title"));
}

TEST_F(AssetStoreTest, EmptyQueueCompletesAtOnce) {
    AssetStore store;
    std::vector<double> ratios;
    store.loadQueue([&](double r) { ratios.push_back(r); });
    // With nothing to load the callback runs inside loadQueue, before it returns, and no update
    // call is needed.
    EXPECT_EQ(ratios, std::vector<double>{1.0});
    EXPECT_FALSE(store.isLoading());
    // Unknown kinds are not queued at all.
    store.enqueue((_dir / "notes.txt").string());
    EXPECT_EQ(store.numQueuedAssets(), 0);
}

TEST_F(AssetStoreTest, FailedFilesAreLoggedWithTheirPathAndTheLoadGoesOn) {
    writeText(_dir / "broken/picture.png", "PNG? no.");
    writeText(_dir / "broken/atlas.png", "still no");
    writePng(_dir / "broken/sheet.png", 8, 8);
    writeText(_dir / "broken/sheet.xml", "<TextureAtlas><SubTexture name=\"x\"/></TextureAtlas>");
    writeText(_dir / "broken/data.json", "{\"levels\": [");
    writeText(_dir / "broken/noise.ogg", "not a sound");
    // The descriptor itself can be read, but its page picture does not exist, so no font may be
    // registered for it.
    writeText(_dir / "broken/lost.fnt",
              "info face=\"lost\"\ncommon lineHeight=8\npage id=0 file=\"gone.png\"\n");
    writePng(_dir / "broken/fine.png", 2, 2);
    Log::clear();
    AssetStore store;
    store.enqueue((_dir / "broken").string());
    store.enqueue((_dir / "missing/file.png").string());
    store.enqueue((_dir / "missing/directory").string());
    expectOneFinalOne(load(store));
    for (const char* file :
         {"picture.png", "sheet.xml", "data.json", "noise.ogg", "lost.fnt", "missing/file.png"}) {
        // The names lie under two bases: plain ones are in broken/, while missing/file.png is
        // relative to the test directory. Either full path in the log will do.
        EXPECT_TRUE(Log::contains((_dir / "broken").string() + "/" + file) ||
                    Log::contains((_dir / file).string()))
            << file << " was not logged";
    }
    EXPECT_TRUE(store.getTexture("fine"));
    EXPECT_TRUE(store.getTexture("sheet")) << "a picture whose descriptor failed is still a texture";
    EXPECT_FALSE(store.getTextureAtlas("sheet"));
    EXPECT_FALSE(store.getObject("data"));
    EXPECT_FALSE(store.getBitmapFont("lost"));
}

TEST_F(AssetStoreTest, PartlyReadableFilesAreSaidOnceAndOddFilesNeverBlockTheLoad) {
    const fs::path dir = _dir / "damaged";
    fs::create_directories(dir);
    // Rewrites a file with only the given share of its leading bytes. The reading stream is a
    // temporary that closes at the end of its statement, before the same path is truncated for
    // writing.
    const auto cut = [](const fs::path& p, double keep) {
        std::stringstream s;
        s << std::ifstream(p, std::ios::binary).rdbuf();
        const std::string bytes = s.str();
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            << bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * keep));
    };
    {
        // Busy enough that its scan data, not its headers, make most of the file.
        SDL_Surface* sky = SDL_CreateRGBSurfaceWithFormat(0, 128, 128, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                auto* p = static_cast<std::uint8_t*>(sky->pixels) + y * sky->pitch + x * 4;
                p[0] = static_cast<std::uint8_t>(x * 7 ^ y * 13);
                p[1] = static_cast<std::uint8_t>(x * y);
                p[2] = static_cast<std::uint8_t>(x + y * 3);
                p[3] = 255;
            }
        ASSERT_EQ(IMG_SaveJPG(sky, (dir / "sky.jpg").c_str(), 90), 0) << IMG_GetError();
        // The uncut copy is the control: it must load without a log line. It also serves as the
        // page of cut.fnt, so that the font's only defect is its glyph count.
        ASSERT_EQ(IMG_SaveJPG(sky, (dir / "whole.jpg").c_str(), 90), 0) << IMG_GetError();
        SDL_FreeSurface(sky);
    }
    cut(dir / "sky.jpg", 0.6);
    writeWav(dir / "beep.wav", 0.2);
    // The file has 44 + 8820 = 8864 bytes and keeps 4432, while its header still promises 8820
    // bytes of samples.
    cut(dir / "beep.wav", 0.5);
    // The brackets balance, so only the depth is at fault. A parser that recursed once per level
    // could run out of stack here.
    writeText(dir / "deep.json", std::string(100000, '[') + std::string(100000, ']'));
    writeText(dir / "cut.fnt",
              "info face=\"cut\"\ncommon lineHeight=8\npage id=0 file=\"whole.jpg\"\nchars count=2\n"
              "char id=65 x=0 y=0 width=4 height=4 xadvance=5 page=0\n");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. The
    // file type must be checked before the open, or the load would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0644), 0);
    // Reading /dev/zero has no end, and the check has to follow the link to see that the target is
    // a device.
    fs::create_symlink("/dev/zero", dir / "zeros.ogg");
    struct Case {
        const char* file;
        const char* said;
    };
    const Case cases[] = {
        {"sky.jpg", "is incomplete (cut before its end marker)"},
        {"beep.wav", "is incomplete (shorter than its header says)"},
        {"cut.fnt", "is incomplete (it holds 1 of its 2 glyphs)"},
        {"deep.json", "nested deeper than 128 levels"},
        {"pipe.json", "not a regular file"},
        {"pipe.png", "not a regular file"},
        {"zeros.ogg", "not a regular file"},
    };
    Log::clear();
    AssetStore store;
    // The directory listing skips what is not a regular file; named files are read as asked.
    for (const auto& c : cases) store.enqueue((dir / c.file).string());
    store.enqueue((dir / "whole.jpg").string());
    expectOneFinalOne(load(store));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir / c.file).string();
        const auto lines = std::count_if(Log::lines().begin(), Log::lines().end(), [&](const std::string& l) {
            return l.find(path) != std::string::npos;
        });
        // Each damaged file gets exactly one line, so a fault noticed at several stages of loading
        // may not be logged again.
        EXPECT_EQ(lines, 1);
        // Messages that begin with a verb follow the path after a space, the others after a colon,
        // so both forms are accepted.
        EXPECT_TRUE(Log::contains(path + " " + c.said) || Log::contains(path + ": " + c.said)) << c.said;
    }
    EXPECT_TRUE(store.getTexture("sky")) << "the part that could be decoded is kept";
    EXPECT_TRUE(store.getSound("beep"));
    EXPECT_TRUE(store.getBitmapFont("cut"));
    EXPECT_FALSE(Log::contains((dir / "whole.jpg").string())) << "a whole file was said";
}

TEST_F(AssetStoreTest, PauseStopsProgressAndResumeContinues) {
    AssetStore store;
    store.enqueue((_dir / "textures/1x/game").string());
    std::vector<double> ratios;
    store.loadQueue([&](double r) { ratios.push_back(r); });
    store.pause();
    // By the time update is called, decoded results should be waiting. The empty ratios then show
    // that pause holds back the handover to the store, not merely that decoding was slow.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the workers finish decoding meanwhile
    for (int i = 0; i < 50; ++i) store.update();
    EXPECT_TRUE(ratios.empty());
    EXPECT_TRUE(store.isLoading());
    EXPECT_FALSE(store.getTexture("mappemonde_0"));
    // A paused load still counts as running, and a second loadQueue during a load throws.
    EXPECT_THROW(store.loadQueue([](double) {}), std::logic_error);
    store.resume();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (store.isLoading() && std::chrono::steady_clock::now() < deadline) store.update();
    expectOneFinalOne(ratios);
    EXPECT_TRUE(store.getTexture("mappemonde_0"));
}

TEST_F(AssetStoreTest, ACallbackMayStartTheNextLoad) {
    AssetStore store;
    store.enqueue((_dir / "textures/1x/game/mappemonde_0.png").string());
    int finals = 0;
    // Declared outside the first callback because the second load goes on after that callback has
    // returned. The comparison adds 1 for a final ratio and 0 for any other.
    std::function<void(double)> second = [&](double r) { finals += r == 1.0; };
    store.loadQueue([&](double r) {
        if (r < 1.0) return;
        ++finals;
        store.enqueue((_dir / "textures/1x/game/tuto_pinch_0.png").string());
        // loadQueue throws while a load is running, so the store must treat the first load as
        // finished before it reports 1.0.
        store.loadQueue(second);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (finals < 2 && std::chrono::steady_clock::now() < deadline) store.update();
    EXPECT_EQ(finals, 2);
    EXPECT_TRUE(store.getTexture("tuto_pinch_0"));
}

TEST_F(AssetStoreTest, UnderVirtualTimeALoadTakesOneFramePerFileInQueueOrder) {
    // With virtual time on, runFrameTasks drives the load and this test does not call update.
    // Progress then depends on the frame count and not on how fast the workers are.
    Runtime runtime(RuntimeOptions{.virtualTime = true, .headless = true});
    AssetStore store;
    store.enqueue((_dir / "textures/1x").string());  // game.png, game.xml, mappemonde_0, tuto_pinch_0
    store.enqueue((_dir / "fonts/1x").string());     // title.fnt, title.png
    std::vector<double> ratios;
    store.loadQueue([&](double r) { ratios.push_back(r); });
    EXPECT_TRUE(ratios.empty()) << "not from inside loadQueue";
    for (int frame = 1; frame <= 6; ++frame) {
        runtime.runFrameTasks();
        ASSERT_EQ(ratios.size(), static_cast<size_t>(frame));
        // Six files are queued and each frame finishes one, so the ratio is 2/6 after the second
        // frame and 1 after the sixth.
        EXPECT_DOUBLE_EQ(ratios.back(), frame / 6.0);
        // The atlas picture (frame 1) waits for its descriptor (frame 2).
        EXPECT_EQ(store.getTextureAtlas("game") != nullptr, frame >= 2) << frame;
        // mappemonde_0 is third in the queue, which follows the sorted names within a directory,
        // so it may not appear before frame 3.
        EXPECT_EQ(store.getTexture("mappemonde_0") != nullptr, frame >= 3) << frame;
    }
    EXPECT_FALSE(store.isLoading());
    EXPECT_TRUE(store.getBitmapFont("simplyfont_title"));
    // One more frame after the end must report nothing, so the finished load may not leave a task
    // that still calls back.
    runtime.runFrameTasks();
    EXPECT_EQ(ratios.size(), 6u);
}

TEST_F(AssetStoreTest, AtlasDescriptorPairsWithAPictureLoadedEarlier) {
    AssetStore store;
    store.enqueue((_dir / "textures/1x/game/game.png").string());
    load(store);
    // No descriptor is known yet, so the page is an ordinary texture after the first load.
    EXPECT_TRUE(store.getTexture("game"));
    store.enqueue((_dir / "textures/1x/game/game.xml").string());
    load(store);
    ASSERT_TRUE(store.getTextureAtlas("game"));
    EXPECT_TRUE(store.getTexture("tuto_pinch_2"));
    // When the descriptor arrives in a later load, the picture moves from the textures into the
    // atlas and its old name no longer finds a texture.
    EXPECT_FALSE(store.getTexture("game"));
}

}  // namespace
