/*
 * Tests the skeleton packer and the engine's zlib inflater, mostly by round trips. The PNG bytes
 * that pack returns are searched for their text chunk, parsed back into skeleton data and also
 * decoded as a picture, so that data and pixels are checked against each other. The error cases
 * each edit a good description in memory and look for a telling fragment in the exception text.
 * The inflater is fed with what zlib compresses, then with damaged streams and pseudo-random
 * bytes. Files are written only below a temporary directory named after the process.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "SkeletonPacker.h"
#include "engine/skeleton/Inflate.h"
#include "engine/skeleton/PngText.h"
#include "engine/skeleton/SkeletonData.h"

namespace fs = std::filesystem;
using skeleton_packer::SkeletonPacker;

namespace {

const std::string DATA = MUNDORA_TEST_DATA_DIR;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// EXPECT_TRUE records a missing chunk but does not leave the function, so value_or keeps the next
// line from reading an empty optional; the parser then gets an empty text.
engine::SkeletonData unpack(const std::vector<std::uint8_t>& png) {
    auto text = engine::PngText::find(png.data(), png.size(), engine::SkeletonData::CHUNK_KEYWORD, "packed");
    EXPECT_TRUE(text);
    return engine::SkeletonData::parse(text.value_or(""), "packed");
}

// RGBA of one pixel of the packed page.
std::array<int, 4> pixel(const std::vector<std::uint8_t>& png, int x, int y) {
    SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    // The 1 makes SDL_image close the stream, on failure too. The stream only points into the
    // vector's memory, so png must stay alive until the picture is decoded.
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    EXPECT_TRUE(s) << IMG_GetError();
    // The empty braces give {0, 0, 0, 0}, which also fails the callers' comparisons because they
    // expect an alpha of 255.
    if (!s) return {};
    // RGBA32 means the bytes R, G, B, A in memory order on any machine, whatever format the PNG
    // was loaded in; p[0] to p[3] below rely on it.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    // Rows lie pitch bytes apart, which can be more than width * 4. Pixel (3, 2) is at 2 * pitch +
    // 12.
    auto* p = static_cast<std::uint8_t*>(c->pixels) + y * c->pitch + x * 4;
    std::array<int, 4> out{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(c);
    return out;
}

TEST(SkeletonPackerTest, PacksTheTestCharacterAtBothScales) {
    const std::string description = readText(DATA + "/tester.json");
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        auto png = SkeletonPacker::pack(description, "tester.json", DATA + "/parts", scale);
        auto data = unpack(png);
        EXPECT_FLOAT_EQ(data.scale, scale);
        // ASSERT rather than EXPECT, since the following lines index into the vector; the same
        // holds for the bones below.
        ASSERT_EQ(data.armatures.size(), 1u);
        const auto& a = data.armatures[0];
        EXPECT_EQ(a.name, "tester");
        ASSERT_EQ(a.bones.size(), 4u);
        // Lengths from the description are multiplied by the scale: at 0.5 this bone's y of -30
        // becomes -15, the next one's x of 10 becomes 5 and the slot offset of -8 becomes -4.
        EXPECT_FLOAT_EQ(a.bones[2].setup.y, -30 * scale);
        EXPECT_FLOAT_EQ(a.bones[3].setup.x, 10 * scale);
        EXPECT_FLOAT_EQ(a.slots[3].offset.y, -8 * scale);
        // Positions scale; rotations and scale factors do not.
        const auto& body = a.animation("idle")->bones.at(1);
        EXPECT_FLOAT_EQ(body[1].value.y, -4 * scale);
        const auto& wave = *a.animation("wave");
        EXPECT_FLOAT_EQ(wave.bones.at(3)[1].value.rotation, -90);
        EXPECT_FLOAT_EQ(wave.bones.at(2)[1].value.scaleX, 2);
        EXPECT_EQ(wave.playTimes, 1);
        EXPECT_DOUBLE_EQ(a.animation("laughing")->fadeInTime, 0.2);
        // Each region holds its part's pixels (the pictures are the same at both scales here).
        const auto& head = data.regions.at("head");
        // The width is that of the picture and stays 16 in both rounds, while the pivot follows
        // the scale and goes from 16 to 8.
        EXPECT_EQ(head.width, 16);
        EXPECT_FLOAT_EQ(head.pivotY, 16 * scale);
        EXPECT_EQ(pixel(png, head.x + 3, head.y + 3), (std::array<int, 4>{40, 40, 220, 255}));
        const auto& body_r = data.regions.at("body");
        // A region covers x to x + width - 1, so this is its last pixel. Together with the look
        // near the head's top left corner it catches a region that is shifted or cut off.
        EXPECT_EQ(pixel(png, body_r.x + body_r.width - 1, body_r.y + body_r.height - 1),
                  (std::array<int, 4>{220, 40, 40, 255}));
        // Regions do not overlap.
        for (const auto& [n1, r1] : data.regions) {
            for (const auto& [n2, r2] : data.regions) {
                // Compares each pair once and no region with itself: "body" against "head" is
                // tested, "head" against "body" is skipped.
                if (n1 >= n2) continue;
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching is allowed: x 0 with width 16 and x 16 do not overlap.
                EXPECT_TRUE(r1.x + r1.width <= r2.x || r2.x + r2.width <= r1.x || r1.y + r1.height <= r2.y ||
                            r2.y + r2.height <= r1.y)
                    << n1 << " overlaps " << n2;
            }
        }
    }
}

TEST(SkeletonPackerTest, WritesTheFileAndFailsWithoutLeavingOne) {
    const fs::path dir = fs::temp_directory_path() / ("packer-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto out = (dir / "tester.png").string();
    SkeletonPacker::packFile(DATA + "/tester.json", DATA + "/parts", 1, out);
    EXPECT_GT(fs::file_size(out), 100u);
    // Valid JSON whose armature has no bones, so the failure comes from the content. The temporary
    // stream is destroyed at the end of this statement, which closes the file before the packer
    // reads it.
    std::ofstream(dir / "bad.json") << "{\"parts\": {}, \"armatures\": [{\"name\": \"x\", \"bones\": []}]}";
    const auto bad = (dir / "bad.png").string();
    EXPECT_THROW(SkeletonPacker::packFile((dir / "bad.json").string(), DATA + "/parts", 1, bad),
                 std::runtime_error);
    // After a failure neither the target nor its ".tmp" neighbour may exist, so a build never
    // finds a half-made picture.
    EXPECT_FALSE(fs::exists(bad));
    EXPECT_FALSE(fs::exists(bad + ".tmp"));
    fs::remove_all(dir);
}

TEST(SkeletonPackerTest, DescriptionErrorsNameTheFileAndTheEntry) {
    auto base = nlohmann::json::parse(readText(DATA + "/tester.json"));
    // One way to damage the description: edit changes it in place, and mention is a fragment that
    // the error message must contain.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* mention;
    };
    const Case cases[] = {
        {"missing picture", [](auto& d) { d["parts"]["head"]["file"] = "nope.png"; }, "nope.png"},
        {"escaping picture", [](auto& d) { d["parts"]["head"]["file"] = "../tester.json"; },
         "inside the parts"},
        {"unknown parent", [](auto& d) { d["armatures"][0]["bones"][2]["parent"] = "ghost"; }, "\"ghost\""},
        {"parent after child",
         [](auto& d) { std::swap(d["armatures"][0]["bones"][1], d["armatures"][0]["bones"][2]); },
         "comes later"},
        {"slot on unknown bone", [](auto& d) { d["armatures"][0]["slots"][0]["bone"] = "tail"; }, "\"tail\""},
        {"unknown part", [](auto& d) { d["armatures"][0]["slots"][0]["display"] = "hat"; }, "\"hat\""},
        {"keyframe on unknown bone",
         [](auto& d) {
             // Copies the good keyframes of "body", so that the unknown bone name is the only
             // thing wrong.
             d["armatures"][0]["animations"][0]["bones"]["tail"] =
                 d["armatures"][0]["animations"][0]["bones"]["body"];
         },
         "\"tail\""},
        {"times out of order",
         [](auto& d) { d["armatures"][0]["animations"][0]["bones"]["body"][2]["time"] = 0.2; }, "increase"},
        {"time past the end",
         [](auto& d) { d["armatures"][0]["animations"][0]["bones"]["body"][2]["time"] = 1.5; }, "outside"},
        {"unknown easing",
         [](auto& d) { d["armatures"][0]["animations"][0]["bones"]["body"][0]["easing"] = "wobbly"; },
         "wobbly"},
        {"zero duration", [](auto& d) { d["armatures"][0]["animations"][1]["duration"] = 0; }, "duration"},
        {"duplicate animation", [](auto& d) { d["armatures"][0]["animations"][1]["name"] = "idle"; },
         "twice"},
        {"not json", [](auto& d) { d = "oops"; }, "parts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that the damage of one case cannot hide the next.
        auto d = base;
        c.edit(d);
        try {
            // The description goes in as text; the path beside it is the name that the message is
            // expected to give back.
            SkeletonPacker::pack(d.dump(), "assets/mascots/tester.json", DATA + "/parts", 1);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.mention), std::string::npos) << what;
            // A picture that cannot be found may be reported under its own name instead of the
            // description's.
            EXPECT_TRUE(what.find("tester.json") != std::string::npos ||
                        what.find("nope.png") != std::string::npos)
                << what;
        }
    }
}

TEST(InflateTest, RoundTripsWhatZlibCompressesAndRejectsCorruption) {
    std::string text;
    // Numbers repeat every 97 entries, which gives the compressor matches at a distance as well as
    // fresh text. With the run of 'z' below, the text is 104480 bytes long.
    for (int i = 0; i < 5000; ++i) text += "bone" + std::to_string(i % 97) + (i % 3 ? "," : "\n");
    text += std::string(70000, 'z');  // long runs: distances and stored lengths at their limits
    // Level 0 only stores, 1 is the fastest compression and 9 the strongest, so different block
    // types reach the inflater. A stored block holds at most 65535 bytes, so level 0 needs
    // several.
    for (int level : {0, 1, 9}) {
        SCOPED_TRACE(level);
        // The worst-case size goes in, and compress2 overwrites it with the real one, to which the
        // buffer is then cut.
        uLongf size = compressBound(static_cast<uLong>(text.size()));
        std::vector<std::uint8_t> z(size);
        ASSERT_EQ(compress2(z.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                            static_cast<uLong>(text.size()), level),
                  Z_OK);
        z.resize(size);
        // The limit of 1048576 bytes is well above the 104480 expected; the 1000 on the next line
        // is far below.
        EXPECT_EQ(engine::inflateZlib(z.data(), z.size(), 1 << 20), text);
        EXPECT_THROW(engine::inflateZlib(z.data(), z.size(), 1000), std::runtime_error);  // output limit
        auto cut = z;
        cut.resize(cut.size() / 2);
        EXPECT_THROW(engine::inflateZlib(cut.data(), cut.size(), 1 << 20), std::runtime_error);
        auto flipped = z;
        // A zlib stream ends with its Adler-32 checksum, so the compressed data before it still
        // decodes and only the comparison of checksums can reject this.
        flipped[flipped.size() - 1] ^= 1;  // checksum
        EXPECT_THROW(engine::inflateZlib(flipped.data(), flipped.size(), 1 << 20), std::runtime_error);
    }
    // Random garbage never crashes.
    std::uint32_t seed = 12345;
    for (int n = 0; n < 2000; ++n) {
        std::vector<std::uint8_t> junk(2 + n % 300);
        // The unsigned arithmetic wraps at 32 bits by definition, so each run sees the same bytes.
        // The top byte is taken because the low bits of such a generator repeat quickly.
        for (auto& b : junk) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
        // A valid zlib header (0x789C is 31 * 996, as the format's check asks), so the garbage
        // gets past the header and into the block decoder.
        junk[0] = 0x78;
        junk[1] = 0x9c;
        try {
            // Either outcome is accepted, a result or a runtime_error; any other exception fails
            // the test.
            engine::inflateZlib(junk.data(), junk.size(), 1 << 16);
        } catch (const std::runtime_error&) {
        }
    }
}

}  // namespace
