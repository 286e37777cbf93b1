// The art check: loads the built application directory and proves the game's UI pictures complete
// and consistent at both texture scales.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "AtlasXml.h"
#include "ImageFile.h"

namespace fs = std::filesystem;
using namespace atlas;

namespace {

// Set when the tests are compiled. Every path below starts here, so the checks see the built
// output and the application has to be built first.
const std::string APP = MUNDORA_BUILD_DIR;
// Kept as text because they are part of the directory names; the tests turn them into factors
// where they need numbers.
const std::vector<std::string> SCALES = {"1", "0.5"};

// For example, "0.5", "game/game" and "xml" give textures/0.5x/game/game.xml under the build
// directory.
std::string texturePath(const std::string& scale, const std::string& name, const std::string& ext) {
    return APP + "/textures/" + scale + "x/" + name + "." + ext;
}

// Both ends are included: seq("worldmap_blimbo_", 0, 4) gives five names, ending in 0 to 4. If
// from is greater than to, the list is empty.
std::vector<std::string> seq(const std::string& prefix, int from, int to, const std::string& suffix = "") {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i) + suffix);
    return out;
}

// Every picture the screens ask for, in the atlas that the screen showing it loads.
std::map<std::string, std::vector<std::string>> requiredPictures() {
    // The key is the atlas path without scale or extension, so one entry stands for the descriptor
    // and the page at both scales. The order of the names does not matter. A picture that a screen
    // newly asks for has to be added here, or its absence goes unnoticed.
    std::map<std::string, std::vector<std::string>> r;
    r["global/interfaces"] = {"round_button_next",   "round_button_return",  "round_button_pause",
                              "title_btn_mode",      "sound_button",         "sound_button_off",
                              "info_button",         "achievement_unlocked", "worldmap_stars_empty",
                              "worldmap_stars_full", "speech_button",        "speech_button_off",
                              "speak_button"};
    r["title/title"] = {"title_btn_play", "title_btn_atlas", "title_logo", "title_logo_EN", "title_ship"};
    r["atlas/atlas"] = {"atlas_card",         "atlas_tile",         "atlas_capital_marker",
                        "atlas_place_marker", "atlas_world_button", "atlas_close_button"};
    // The reference stays valid while more atlases are added, because a std::map does not move its
    // entries.
    auto& w = r["worldmap/worldmap0"];
    for (int n = 0; n <= 3; ++n)
        for (const char* k : {"drag", "quizz", "precision"})
            w.push_back("level_active_" + std::to_string(n) + "_stars_" + k);
    // The same five names are required again in worldmap1 below: each atlas must hold its own set,
    // since they are checked one by one.
    for (const auto& s : seq("worldmap_blimbo_", 0, 4)) w.push_back(s);
    for (const char* s : {"level_inactive", "worldmap_popup", "worldmap_drag", "worldmap_quizz",
                          "worldmap_precision", "worldmap_minigame_baseball", "worldmap_minigame_corrida",
                          "worldmap_minigame_savanna", "worldmap_close_button"})
        w.push_back(s);
    r["worldmap/worldmap1"] = seq("worldmap_blimbo_", 0, 4);
    r["game/game"] = {"ingame_quizz_question",
                      "ingame_speechbubble",
                      "correct",
                      "incorrect",
                      "correct_small",
                      "incorrect_small",
                      "ingame_pin_shadow",
                      "ingame_pin_red",
                      "ingame_pin_green",
                      "ingame_pin_line",
                      "ingame_pin_score",
                      "ingame_drag_snappoint",
                      "ingame_drag_snappoint_hovered",
                      "ingame_drag_hintcontainer",
                      "ingame_turncount",
                      "combo",
                      "ropes",
                      "timebar_empty",
                      "timebar_full",
                      "timebar_hand",
                      "game_banner",
                      "tuto_finger",
                      "tuto_pinch_0",
                      "tuto_pinch_1",
                      "blue_background",
                      "red_background"};
    r["game/baseball/baseball"] = {"baseball_bat", "baseball_target", "baseball_ball"};
    r["game/corrida/corrida"] = {"corrida_bull", "corrida_shadow", "tuto_slide"};
    r["game/savanna/savanna"] = {"savanna_tomtom_red", "savanna_tomtom_green", "savanna_tomtom_blue",
                                 "savanna_light_red",  "savanna_light_green",  "savanna_light_blue",
                                 "savanna_lightning",  "savanna_blimbo_struck"};
    return r;
}

// A picture with a file of its own. The extension is stored because both jpg and png are used. For
// the textures the size is halved at 0.5x; the embedded pictures use the same type, but there the
// size is that of the file itself.
struct Single {
    std::string name;
    std::string ext;
    int width, height;  // logical size (1x pixels)
};
// The four world map backgrounds are 1024 wide each and lie side by side, making the 4096 units on
// which the level places further down are given.
const std::vector<Single> SINGLES = {
    {"title/title_background", "jpg", 1366, 768},
    {"worldmap/worldmap_bg_0", "jpg", 1024, 768},
    {"worldmap/worldmap_bg_1", "jpg", 1024, 768},
    {"worldmap/worldmap_bg_2", "jpg", 1024, 768},
    {"worldmap/worldmap_bg_3", "jpg", 1024, 768},
    {"game/worldmap_popup", "png", 680, 560},
    {"game/baseball/background_baseball", "jpg", 1366, 768},
    {"game/corrida/background_corrida", "jpg", 1024, 768},
    {"game/corrida/background_corrida_sky", "png", 1024, 768},
    {"game/savanna/background_savanna", "jpg", 1366, 768},
    {"loading/loading_background", "jpg", 1366, 768},
    {"loading/loading_on", "png", 640, 116},
    {"loading/loading_off", "png", 640, 116},
};

nlohmann::json readManifest() {
    const std::string path = APP + "/embedded/assets.json";
    std::ifstream in(path);
    // Throwing ends the calling test with the path in its message, instead of a parse error about
    // an empty stream.
    if (!in) throw std::runtime_error(path + ": missing");
    return nlohmann::json::parse(in);
}

// Pictures drawn by other parts of the build (the geography's world map tiles).
bool ownedElsewhere(const std::string& name) {
    // rfind() from position 0 is a test for a prefix, so the text is not matched further inside a
    // name.
    return name.rfind("game/mappemonde_", 0) == 0;
}

// Mean difference between two columns per colour channel, from 0 for equal columns to 255. Only
// the first three channels count, so transparency plays no part. If every channel of every row
// differs by 3, the result is 3. The image must have at least one row, since the sum is divided by
// the height.
double columnDifference(const Image& img, int a, int b) {
    double sum = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int c = 0; c < 3; ++c) sum += std::abs(img.pixel(a, y)[c] - img.pixel(b, y)[c]);
    return sum / (img.height() * 3.0);
}

}  // namespace

TEST(ArtCheck, EveryAtlasHoldsItsPicturesInsideItsPageAtBothScales) {
    for (const auto& [atlasName, pictures] : requiredPictures()) {
        // Filled by the loop over the scales and compared after it, when the regions of both are
        // known.
        std::map<std::string, std::map<std::string, SubTexture>> byScale;
        for (const std::string& scale : SCALES) {
            const std::string xml = texturePath(scale, atlasName, "xml");
            const std::string png = texturePath(scale, atlasName, "png");
            // An ASSERT ends the whole test at a missing file, as nothing after it could be read.
            // The EXPECT checks go on, so one run lists all the faults of an atlas.
            ASSERT_TRUE(fs::exists(xml)) << xml;
            ASSERT_TRUE(fs::exists(png)) << png;
            const AtlasDescriptor d = AtlasXml::readFile(xml);
            const ImageSize page = ImageFile::size(png);
            // The 0.5x page gets half the limit, so both scales have the same room for the same
            // pictures.
            const int limit = scale == "1" ? 2048 : 1024;
            EXPECT_LE(page.width, limit) << png;
            EXPECT_LE(page.height, limit) << png;
            // The descriptor names its page by file name alone, without a directory, so the text
            // is the same at both scales.
            EXPECT_EQ(d.imagePath, fs::path(png).filename().string()) << xml;
            std::set<std::string> names;
            for (const SubTexture& s : d.regions) {
                // insert() reports false in second when the name was already there, which means
                // two regions share one name.
                EXPECT_TRUE(names.insert(s.name).second) << xml << ": " << s.name << " twice";
                // A region may touch the right or bottom edge: with a page 1024 wide, x = 1000 and
                // width = 24 still fit.
                EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.width > 0 && s.height > 0 &&
                            s.x + s.width <= page.width && s.y + s.height <= page.height)
                    << xml << ": " << s.name << " lies outside its " << page.width << " x " << page.height
                    << " page";
                if (s.trimmed) {
                    // A trimmed picture has lost its empty border, and the frame is its size
                    // before that. The offsets are zero or negative, so subtracting them adds the
                    // border back: frameX = -5 and width = 20 need a frameWidth of at least 25.
                    EXPECT_TRUE(s.frameX <= 0 && s.frameY <= 0 && s.width - s.frameX <= s.frameWidth &&
                                s.height - s.frameY <= s.frameHeight)
                        << xml << ": " << s.name << " has a frame that does not hold it";
                }
                byScale[scale][s.name] = s;
            }
            // Looks one way only: every required picture must be present, while others may be in
            // the atlas too.
            for (const std::string& p : pictures)
                EXPECT_TRUE(names.count(p)) << atlasName << " at " << scale << "x lacks " << p;
        }
        // Same logical size at both scales: the 0.5x picture has half the pixels.
        for (const auto& [name, one] : byScale["1"]) {
            const auto it = byScale["0.5"].find(name);
            // Must stop here, because the iterator is used just below.
            ASSERT_NE(it, byScale["0.5"].end()) << atlasName << ": " << name << " only at 1x";
            // For a trimmed picture the frame is the size to compare. The trimmed sizes can differ
            // between the scales by more than the factor of two, as the border is cut in whole
            // pixels at each.
            const int w1 = one.trimmed ? one.frameWidth : one.width,
                      h1 = one.trimmed ? one.frameHeight : one.height;
            const SubTexture& half = it->second;
            const int w2 = half.trimmed ? half.frameWidth : half.width,
                      h2 = half.trimmed ? half.frameHeight : half.height;
            // One pixel of play is for odd sizes: 101 pixels at 1x may become 50 or 51 at 0.5x,
            // and either is off by 1 when doubled.
            EXPECT_LE(std::abs(w1 - 2 * w2), 1) << atlasName << ": " << name;
            EXPECT_LE(std::abs(h1 - 2 * h2), 1) << atlasName << ": " << name;
        }
    }
}

TEST(ArtCheck, SingleTexturesExistAtBothScalesWithTheirSizes) {
    for (const Single& s : SINGLES) {
        for (const std::string& scale : SCALES) {
            const std::string path = texturePath(scale, s.name, s.ext);
            ASSERT_TRUE(fs::exists(path)) << path;
            const ImageSize size = ImageFile::size(path);
            const double f = scale == "1" ? 1.0 : 0.5;
            // All sizes in the list are even, so the half is exact, for example 1366 to 683 and
            // 116 to 58. Here no pixel of play is given.
            EXPECT_EQ(size.width, static_cast<int>(std::lround(s.width * f))) << path;
            EXPECT_EQ(size.height, static_cast<int>(std::lround(s.height * f))) << path;
        }
    }
}

TEST(ArtCheck, ManifestTextureEntriesNameFiles) {
    const nlohmann::json manifest = readManifest();
    int checked = 0;
    for (const auto& [key, list] : manifest.items()) {
        // The manifest is an object whose values are lists of entries; the loop below relies on
        // that shape.
        ASSERT_TRUE(list.is_array()) << key;
        for (const auto& e : list) {
            ASSERT_TRUE(e.contains("name") && e["name"].is_string()) << key << ": an entry without a name";
            const std::string name = e["name"];
            // Sounds and music have no texture file. A flag that is absent counts as false, so an
            // entry without flags is treated as a picture.
            if (e.value("sound", false) || e.value("music", false) || ownedElsewhere(name)) continue;
            // An entry without a type is taken to be a png.
            const std::string ext = e.value("type", std::string("png"));
            for (const std::string& scale : SCALES) {
                EXPECT_TRUE(fs::exists(texturePath(scale, name, ext)))
                    << key << ": " << texturePath(scale, name, ext);
                // An atlas needs its descriptor next to the page that was just checked.
                if (e.value("atlas", false)) {
                    EXPECT_TRUE(fs::exists(texturePath(scale, name, "xml")))
                        << key << ": " << texturePath(scale, name, "xml");
                }
            }
            ++checked;
        }
    }
    // Without this, an empty manifest, or one whose entries are all skipped, would pass with
    // nothing checked.
    EXPECT_GT(checked, 0) << "the manifest names no texture";
}

TEST(ArtCheck, SideScrollingBackgroundsTileWithoutSeam) {
    // The right edge must continue into the left edge as smoothly as two neighbouring columns.
    auto expectSeamless = [](const Image& img, const std::string& what) {
        const double seam = columnDifference(img, img.width() - 1, 0);
        const double inner = columnDifference(img, 1, 0);
        // The difference between the first two columns is the measure of what is normal in this
        // picture, and 6 of 255 levels are allowed on top. With 2 inside, a seam of up to 8
        // passes.
        EXPECT_LE(seam, inner + 6.0) << what << ": seam " << seam << ", inside " << inner;
    };
    for (const std::string& scale : SCALES) {
        expectSeamless(ImageFile::read(texturePath(scale, "game/corrida/background_corrida", "jpg")),
                       "background_corrida at " + scale + "x");
        expectSeamless(ImageFile::read(texturePath(scale, "game/corrida/background_corrida_sky", "png")),
                       "background_corrida_sky at " + scale + "x");
        // The win and lose screens scroll their atlas tiles.
        const Image page = ImageFile::read(texturePath(scale, "game/game", "png"));
        for (const SubTexture& s : AtlasXml::readFile(texturePath(scale, "game/game", "xml")).regions) {
            // If neither name were in the atlas, nothing would be compared here; the atlas test
            // requires both, so their absence shows there.
            if (s.name != "blue_background" && s.name != "red_background") continue;
            // Trimming removes the empty border, so the stored region would no longer be the whole
            // tile and its edges would not be the ones that meet on screen.
            ASSERT_FALSE(s.trimmed) << s.name << " must fill its frame to tile";
            // Cut out of the page first, so the columns compared are the edges of the tile and not
            // those of the whole atlas.
            expectSeamless(page.crop(s.x, s.y, s.width, s.height), s.name + " at " + scale + "x");
        }
    }
}

TEST(ArtCheck, CampaignMapHasAClearingUnderEveryLevelPlace) {
    // The level places of the world map screen, in map units (1x pixels).
    const int PLACES[36][2] = {{152, 160},  {210, 350},  {336, 630},  {420, 470},  {498, 300},  {629, 410},
                               {774, 555},  {802, 312},  {844, 130},  {1095, 330}, {1182, 530}, {1319, 630},
                               {1450, 651}, {1537, 518}, {1607, 354}, {1720, 197}, {1880, 110}, {2114, 121},
                               {2308, 174}, {2483, 278}, {2618, 380}, {2380, 628}, {2688, 653}, {2849, 576},
                               {2917, 428}, {2911, 146}, {3099, 90},  {3151, 330}, {3153, 522}, {3345, 640},
                               {3521, 701}, {3524, 527}, {3607, 404}, {3550, 255}, {3730, 130}, {3970, 153}};
    // Red, green and blue of the clearing, in the order in which pixel() gives the channels.
    const uint8_t CLEARING[3] = {0xFF, 0xF3, 0xD6};
    for (const std::string& scale : SCALES) {
        const double f = scale == "1" ? 1.0 : 0.5;
        std::vector<Image> tiles;
        for (int k = 0; k < 4; ++k)
            tiles.push_back(
                ImageFile::read(texturePath(scale, "worldmap/worldmap_bg_" + std::to_string(k), "jpg")));
        for (int i = 0; i < 36; ++i) {
            // The places are given for 1x and scaled down for 0.5x. Level 10 at x = 1095 falls in
            // tile 1, column 71; at 0.5x it is x = 547, which with tiles 512 wide is tile 1 again,
            // column 35. The largest x, 3970, lies in tile 3, so the index stays within the four
            // tiles. This needs all tiles to be as wide as the first.
            const int x = static_cast<int>(PLACES[i][0] * f), y = static_cast<int>(PLACES[i][1] * f);
            const int tileWidth = tiles[0].width();
            const Image& tile = tiles[x / tileWidth];
            const uint8_t* p = tile.pixel(x % tileWidth, y);
            // Sum over the three channels, so 30 means about 10 for each. An exact match cannot be
            // asked for, since jpg changes colours slightly.
            const int diff =
                std::abs(p[0] - CLEARING[0]) + std::abs(p[1] - CLEARING[1]) + std::abs(p[2] - CLEARING[2]);
            EXPECT_LE(diff, 30) << "level " << i + 1 << " at " << scale << "x has no clearing under it";
        }
    }
}

TEST(ArtCheck, EmbeddedPicturesAndParticleDesigns) {
    // These lie outside the scale directories, so each file has one fixed size. The plain splash
    // is half of splash_hd in both directions, but is listed as a file of its own.
    const std::vector<Single> embedded = {{"splash/splash_hd", "png", 1366, 768},
                                          {"splash/splash", "png", 683, 384},
                                          {"particles/star", "png", 64, 64},
                                          {"particles/rain", "png", 16, 44}};
    for (const Single& s : embedded) {
        const std::string path = APP + "/embedded/" + s.name + "." + s.ext;
        ASSERT_TRUE(fs::exists(path)) << path;
        const ImageSize size = ImageFile::size(path);
        EXPECT_EQ(size.width, s.width) << path;
        EXPECT_EQ(size.height, s.height) << path;
    }
    for (const char* design : {"star", "rain"}) {
        const std::string path = APP + "/embedded/particles/" + std::string(design) + ".pex";
        std::ifstream in(path);
        ASSERT_TRUE(in) << path;
        // Reads the whole file at once; the empty braces stand for the end of the stream.
        const std::string xml((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(xml.find("<particleEmitterConfig>"), std::string::npos) << path;
        EXPECT_NE(xml.find("</particleEmitterConfig>"), std::string::npos) << path;
        // Compared as plain text, so spacing and quotes must match exactly. It ties each design to
        // the picture of the same name, whose size is checked above.
        EXPECT_NE(xml.find("<texture name=\"" + std::string(design) + ".png\"/>"), std::string::npos) << path;
        // Left without a closing bracket, so that attributes may follow the name.
        EXPECT_NE(xml.find("<maxParticles"), std::string::npos) << path;
    }
}
