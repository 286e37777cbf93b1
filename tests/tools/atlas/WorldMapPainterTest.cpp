// The campaign map painter on small plans of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "WorldMapPainter.h"

namespace fs = std::filesystem;
using namespace atlas;

namespace {

// Checks the painter on one small valid plan at two scales, then feeds MapPlan::read plans that
// each break a rule. Plans travel through real files because read takes a path, and its error
// messages are searched for the file name chosen here. The directory is not emptied between runs,
// but opening a plan for writing truncates it, so old text never mixes with new.
fs::path writePlan(const std::string& name, const std::string& text) {
    const fs::path dir = fs::temp_directory_path() / "mundora_worldmap_test";
    fs::create_directories(dir);
    const fs::path p = dir / name;
    std::ofstream(p) << text;
    return p;
}

// Meets the rules that the rejected plans below break: the size is a whole number of tiles (1024 x
// 512 is two by one), places are numbered from 0 in order, and the lands cover 0 to 1 and 2 to 3
// with no place left out.
const char* SMALL_PLAN = R"({
  "width": 1024, "height": 512, "tile": 512, "seed": 3,
  "places": [{"index": 0, "x": 150, "y": 200}, {"index": 1, "x": 330, "y": 300},
             {"index": 2, "x": 700, "y": 180}, {"index": 3, "x": 880, "y": 330}],
  "lands": [{"biome": "meadow", "first": 0, "last": 1}, {"biome": "ice", "first": 2, "last": 3}],
  "landmarks": [{"kind": "castle", "x": 900, "y": 150}]
})";

}  // namespace

TEST(WorldMapPainter, PaintsTheSamePictureEveryTimeWithAClearingUnderEachPlace) {
    const MapPlan plan = MapPlan::read(writePlan("small.json", SMALL_PLAN).string());
    for (const double scale : {1.0, 0.5}) {
        const Image a = WorldMapPainter::paint(plan, scale);
        const Image b = WorldMapPainter::paint(plan, scale);
        ASSERT_EQ(a.width(), static_cast<int>(1024 * scale));
        ASSERT_EQ(a.height(), static_cast<int>(512 * scale));
        // Compares every byte of two separate paintings, so any randomness must come from the
        // plan's seed and not from a clock or shared state.
        EXPECT_EQ(a.data(), b.data()) << "the painting must not change from one build to the next";
        for (const auto& p : plan.places) {
            // Places are in plan units and need scaling: at 0.5, place 0 at (150, 200) is looked
            // up at pixel (75, 100). The colour must match exactly, so no texture or shading may
            // reach a clearing's centre.
            const uint8_t* px = a.pixel(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
            EXPECT_EQ(px[0], 0xFF) << "place " << p.index;
            EXPECT_EQ(px[1], 0xF3) << "place " << p.index;
            EXPECT_EQ(px[2], 0xD6) << "place " << p.index;
        }
        // Far from every place there is sea: blue dominates.
        const uint8_t* corner = a.pixel(static_cast<int>(512 * scale), static_cast<int>(500 * scale));
        EXPECT_GT(corner[2], corner[0]);
    }
}

TEST(WorldMapPainter, RejectsBadPlansNamingTheFile) {
    // In gap.json the lands start at 1 and leave out place 0, while uncovered.json leaves out the
    // last place. The only place in order.json has index 1 where 0 is due, and the width in
    // tiles.json, 1000, is not a multiple of 512.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not_json.json", "{\"width\": "},
        {"no_places.json", R"({"width": 1024, "height": 512, "tile": 512, "seed": 1, "lands": []})"},
        {"gap.json", R"({"width": 1024, "height": 512, "tile": 512, "seed": 1,
            "places": [{"index": 0, "x": 1, "y": 1}, {"index": 1, "x": 2, "y": 2}],
            "lands": [{"biome": "meadow", "first": 1, "last": 1}]})"},
        {"uncovered.json", R"({"width": 1024, "height": 512, "tile": 512, "seed": 1,
            "places": [{"index": 0, "x": 1, "y": 1}, {"index": 1, "x": 2, "y": 2}],
            "lands": [{"biome": "meadow", "first": 0, "last": 0}]})"},
        {"biome.json", R"({"width": 1024, "height": 512, "tile": 512, "seed": 1,
            "places": [{"index": 0, "x": 1, "y": 1}], "lands": [{"biome": "lava", "first": 0, "last": 0}]})"},
        {"order.json", R"({"width": 1024, "height": 512, "tile": 512, "seed": 1,
            "places": [{"index": 1, "x": 1, "y": 1}], "lands": [{"biome": "ice", "first": 0, "last": 0}]})"},
        {"tiles.json", R"({"width": 1000, "height": 512, "tile": 512, "seed": 1,
            "places": [{"index": 0, "x": 1, "y": 1}], "lands": [{"biome": "ice", "first": 0, "last": 0}]})"},
        {"landmark.json", R"({"width": 1024, "height": 512, "tile": 512, "seed": 1,
            "places": [{"index": 0, "x": 1, "y": 1}], "lands": [{"biome": "ice", "first": 0, "last": 0}],
            "landmarks": [{"kind": "tower", "x": 1, "y": 1}]})"},
    };
    for (const auto& [name, text] : cases) {
        const std::string path = writePlan(name, text).string();
        try {
            MapPlan::read(path);
            ADD_FAILURE() << "accepted " << name;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    // Here the file cannot be opened at all, and the message must carry the whole path.
    try {
        MapPlan::read("/nonexistent/places.json");
        ADD_FAILURE() << "read a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/places.json"), std::string::npos);
    }
}
