// Rendering SVG parts: each picture is cut to what it draws and remembers where that was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "DescriptionWriter.h"
#include "PartImage.h"
#include "Rig.h"

namespace fs = std::filesystem;
using namespace mascots;

namespace {
// Wipes whatever an earlier run left under the same name before making the directory anew, so old
// files cannot satisfy a check. Each test must pass a name of its own, since a second call with
// the same name deletes the first one's files.
fs::path tempDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("mascots_part_" + name);
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// A 20 x 10 block at (-30, -40) of a canvas whose viewBox starts at (-100, -100).
const char* BLOCK_SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-100 -100 200 120" width="200" height="120">
  <rect x="-30" y="-40" width="20" height="10" fill="#FF0000"/></svg>)";
}  // namespace

// Picture sizes are in pixels of the scale, but left and top stay in canvas units. At 0.5 the 20 x
// 10 block becomes 10 x 5 pixels plus a margin on each side, and the margin, being a fixed number
// of pixels, reaches MARGIN / 0.5 = 2 * MARGIN canvas units beyond the block.
TEST(PartImage, IsCutToItsPixelsAtBothScalesAndKeepsItsPlace) {
    const fs::path dir = tempDir("block");
    std::ofstream(dir / "block.svg") << BLOCK_SVG;
    for (double scale : {1.0, 0.5}) {
        const PartImage img = PartImage::render((dir / "block.svg").string(), scale);
        EXPECT_EQ(img.width, static_cast<int>(20 * scale) + 2 * PartImage::MARGIN) << scale;
        EXPECT_EQ(img.height, static_cast<int>(10 * scale) + 2 * PartImage::MARGIN) << scale;
        EXPECT_DOUBLE_EQ(img.left, -30 - PartImage::MARGIN / scale) << scale;
        EXPECT_DOUBLE_EQ(img.top, -40 - PartImage::MARGIN / scale) << scale;
        // The margin is clear; the block is opaque.
        EXPECT_EQ(img.pixels[0] >> 24, 0u);
        // Pixels are stored row by row with alpha in the top byte. Row and column MARGIN + 1 lie
        // one pixel inside the block's corner, clear of its edge.
        EXPECT_EQ(
            img.pixels[static_cast<size_t>(PartImage::MARGIN + 1) * img.width + PartImage::MARGIN + 1] >> 24,
            255u);
    }
    fs::remove_all(dir);
}

TEST(PartImage, BrokenOrEmptyPicturesNameTheirFile) {
    const fs::path dir = tempDir("broken");
    std::ofstream(dir / "empty.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"/>)";
    std::ofstream(dir / "garbage.svg") << "not an svg at all <";
    // Has a size and a shape, so the absent viewBox is the only thing left to complain about.
    std::ofstream(dir / "nobox.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="5" height="5"/></svg>)";
    const std::pair<const char*, const char*> cases[] = {{"empty.svg", "draws nothing"},
                                                         {"garbage.svg", "cannot be read as SVG"},
                                                         {"nobox.svg", "needs a viewBox"},
                                                         {"missing.svg", "cannot be read as SVG"}};
    // missing.svg is deliberately never written: a file that cannot be opened gives the same
    // message as one that cannot be parsed.
    for (const auto& [file, message] : cases) {
        const std::string path = (dir / file).string();
        try {
            PartImage::render(path, 1);
            ADD_FAILURE() << file << " rendered";
        } catch (const std::runtime_error& e) {
            // Looks for the full path joined to the message, so an error that names only the bare
            // file name fails.
            EXPECT_NE(std::string(e.what()).find(path + ": " + message), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
}

TEST(DescriptionWriter, PivotsPutEachPictureWhereItWasDrawnAndTheOriginIsChosen) {
    const fs::path dir = tempDir("description");
    std::ofstream(dir / "block.svg") << BLOCK_SVG;
    std::ofstream(dir / "rig.json") << R"({ "armature": "blocky", "origin": [0, -20],
        "parts": { "block": "block.svg" },
        "bones": [ { "name": "root" }, { "name": "hand", "parent": "root", "x": -25, "y": -35 } ],
        "slots": [ { "name": "a", "bone": "hand", "display": "block" }, { "name": "b", "bone": "root", "display": "block" } ],
        "animations": [ { "name": "idle", "duration": 1 } ] })";
    // The map's key must be the rig's name for the part, because the slots refer to the picture as
    // "block".
    const Rig rig = Rig::load((dir / "rig.json").string());
    std::map<std::string, PartImage> parts;
    parts.emplace("block", PartImage::render((dir / "block.svg").string(), 0.5));
    const DescriptionWriter writer(rig, parts);
    writer.write((dir / "out").string(), "blocky");
    std::ifstream in(dir / "out" / "blocky.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto j = nlohmann::json::parse(text);
    // A pivot is the bone's position measured from the picture's top left corner. At scale 0.5
    // left is -30 - 2 * MARGIN, so the hand at x = -25 gets 5 + 2 * MARGIN and the root at x = 0
    // gets 30 + 2 * MARGIN.
    const double left = parts.at("block").left, top = parts.at("block").top;
    // One picture shown on two bones needs two pivots.
    EXPECT_DOUBLE_EQ(j["parts"]["block"]["pivotX"].get<double>(), -25 - left);
    EXPECT_DOUBLE_EQ(j["parts"]["block"]["pivotY"].get<double>(), -35 - top);
    // The first slot's bone keeps the plain part name; the second bone needs another key, which
    // its slot must then use as its display.
    const std::string second = writer.partKey("block", "root");
    EXPECT_NE(second, "block");
    EXPECT_DOUBLE_EQ(j["parts"][second]["pivotX"].get<double>(), -left);
    EXPECT_EQ(j["armatures"][0]["slots"][1]["display"], second);
    // The root sits so that the chosen point of character space is the armature's origin.
    EXPECT_EQ(j["armatures"][0]["bones"][0]["y"].get<double>(), 20);
    EXPECT_TRUE(fs::exists(dir / "out" / "parts" / "block.png"));
    fs::remove_all(dir);
}
