/*
 * Checks the game's JSON tables twice: as files in the source tree, read through readJson, and as
 * entries of app::EmbeddedData, the copy carried inside the program. The language and key lists
 * drive the checks of the fixed texts, while the geography checks take their keys from the tables
 * themselves. The embedded tests then cover how a field name finds its entry, first on a small
 * hand-made table where each outcome is known, then on the data built into the program.
 */
#include "app/embedded/EmbeddedAnimations.h"
#include "app/embedded/EmbeddedData.h"
#include "app/embedded/parseEmbeddedJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// These codes are also parts of names: "fr" leads to fr.json, to countries.fr.json and to the
// embedded entry translations_fr. A language added here needs all of its tables.
const std::vector<std::string> LANGUAGES{"en", "es", "fr", "pt", "zh"};

// Every text the game shows by a fixed key.
const std::vector<std::string> FIXED_KEYS{"LOADING",
                                          "TIPS_0",
                                          "TIPS_1",
                                          "LEVEL",
                                          "POPUP_QUESTIONS",
                                          "POPUP_ROUNDS",
                                          "WORLD",
                                          "BT_PLAY",
                                          "READY",
                                          "GO",
                                          "HURRY_UP",
                                          "TIME_UP",
                                          "PERFECT",
                                          "PERFECTS",
                                          "SUPER",
                                          "GOOD",
                                          "GREAT",
                                          "NOT_BAD",
                                          "FAR",
                                          "ROUND",
                                          "VALIDATE",
                                          "DRAG_LEVEL_TUTO",
                                          "PRECISION_LEVEL_TUTO_1",
                                          "PRECISION_LEVEL_TUTO_2",
                                          "BLIMBO_TURN",
                                          "PLAYER_TURN",
                                          "BLIMBO_PITCH",
                                          "MINIGAME_BASEBALL_TUTO",
                                          "MINIGAME_SAVANNA_TUTO",
                                          "SLIDE",
                                          "TOUCH",
                                          "DISTANCE",
                                          "BT_RESUME",
                                          "BT_LEAVE",
                                          "BT_RETRY",
                                          "LOSE",
                                          "WIN",
                                          "BT_REPLAY",
                                          "CREDITS"};

// A function that returns a value cannot use ASSERT, so a file that does not open is first
// reported by path. The parser then throws on the empty stream, which ends the calling test.
nlohmann::json readJson(const fs::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    return nlohmann::json::parse(in);
}

fs::path i18n() {
    return fs::path(MUNDORA_SOURCE_DIR) / "assets" / "i18n";
}

// The keys the achievements definition names.
std::vector<std::string> achievementKeys() {
    std::vector<std::string> keys;
    const auto def = readJson(fs::path(MUNDORA_SOURCE_DIR) / "assets" / "achievements" / "achievements.json");
    for (const auto& a : def["achievements"]) {
        // The conversion from JSON to std::string throws when the value is not a string, so a
        // definition with a wrong type ends the test here instead of adding a useless key.
        keys.push_back(a["title"]);
        keys.push_back(a["description"]);
    }
    return keys;
}

// Joins the fixed keys with those of the achievements and looks each one up in each language's
// file. A key that is present but holds an empty text fails as well.
TEST(TranslationTables, EveryFixedKeyHasATextInEveryLanguage) {
    auto keys = FIXED_KEYS;
    const auto more = achievementKeys();
    keys.insert(keys.end(), more.begin(), more.end());
    // Four achievements with a title and a description each give 8 keys. An achievement added to
    // the definition changes this number and the 4 expected of the embedded copy below.
    EXPECT_EQ(more.size(), 8u);
    for (const auto& lang : LANGUAGES) {
        const auto table = readJson(i18n() / (lang + ".json"));
        for (const auto& key : keys) {
            // Must be an ASSERT: the table is const, and operator[] on a const JSON object has no
            // defined result for an absent key. The price is that the test stops at the first
            // missing key.
            ASSERT_TRUE(table.contains(key)) << lang << " lacks " << key;
            // The type is tested first because get<std::string>() throws on any other type; &&
            // keeps it from being reached.
            EXPECT_TRUE(table[key].is_string() && !table[key].get<std::string>().empty())
                << lang << " " << key;
        }
        // The credits body follows the company name on a new line.
        EXPECT_EQ(table["CREDITS"].get<std::string>().front(), '\n') << lang;
    }
}

// Pins the exact wording of six texts, so rewording one of them in en.json needs the same change
// here.
TEST(TranslationTables, EnglishTextsAreTheGamesOwn) {
    const auto en = readJson(i18n() / "en.json");
    const std::pair<const char*, const char*> cases[] = {
        {"LOADING", "Loading"},      {"TIPS_1", "Beware, time is limited!"},
        {"VALIDATE", "Validate"},    {"TIME_UP", "TIME'S UP!"},
        {"BT_REPLAY", "Play Again"}, {"BLIMBO_TURN", "Blimbo's Turn"}};
    for (const auto& [key, text] : cases) EXPECT_EQ(en[key], text) << key;
}

TEST(TranslationTables, GeographyKeysExistInEveryLanguage) {
    const fs::path geo = i18n() / "geo";
    // Has to come before the loop, since directory_iterator throws on a directory that does not
    // exist.
    ASSERT_TRUE(fs::exists(geo)) << geo << " is missing: the geography tables are part of the game";
    // Holds the table names without language and extension. Being sorted, the set gives the same
    // order of checks whatever order the file system lists the files in.
    std::set<std::string> families;
    for (const auto& f : fs::directory_iterator(geo)) {
        const std::string name = f.path().filename().string();
        // ".en.json" has 8 characters, so "countries.en.json" with its 17 leaves the first 9,
        // "countries". Asking for more than 8 keeps a file named just ".en.json" from giving an
        // empty family.
        if (name.size() > 8 && name.ends_with(".en.json")) families.insert(name.substr(0, name.size() - 8));
    }
    // With no family the loop below would check nothing and the test would pass.
    ASSERT_FALSE(families.empty()) << "no English geography table in " << geo;
    for (const auto& family : families) {
        const auto en = readJson(geo / (family + ".en.json"));
        for (const auto& lang : LANGUAGES) {
            const fs::path path = geo / (family + "." + lang + ".json");
            ASSERT_TRUE(fs::exists(path)) << path;
            const auto table = readJson(path);
            // English is the reference and the comparison goes one way: a key that only another
            // language has is not noticed.
            for (auto it = en.begin(); it != en.end(); ++it)
                EXPECT_TRUE(table.contains(it.key())) << path << " lacks " << it.key();
        }
    }
}

TEST(EmbeddedData, TheProgramCarriesMergedTablesAndTheAchievements) {
    const auto& data = app::EmbeddedData::builtIn();
    for (const auto& lang : LANGUAGES) {
        // One embedded table per language must hold both the fixed texts and the geography names,
        // which are separate files in the source tree.
        const auto table = app::parseEmbeddedJson(data, "translations_" + lang);
        for (const auto& key : FIXED_KEYS) EXPECT_TRUE(table.contains(key)) << lang << " " << key;
        // Only the countries stand for the geography tables here, and a language without that file
        // skips the comparison.
        if (fs::exists(i18n() / "geo" / ("countries." + lang + ".json"))) {
            const auto geo = readJson(i18n() / "geo" / ("countries." + lang + ".json"));
            for (auto it = geo.begin(); it != geo.end(); ++it)
                EXPECT_TRUE(table.contains(it.key())) << lang << " " << it.key();
        }
    }
    const auto achievements = app::parseEmbeddedJson(data, app::EmbeddedData::achievements_json);
    EXPECT_EQ(achievements["achievements"].size(), 4u);
}

// A field name is the file's name with its dot written as an underscore: countries_json finds
// geography/countries.json without its directory. Entries without a directory, like
// translations_en, are found by their own name.
TEST(EmbeddedData, FieldsResolveByNameOrUniqueFileName) {
    const app::EmbeddedData data({{"geography/countries.json", R"({"countries":[]})"},
                                  {"skeletons/1x/teacher.png", "A"},
                                  {"skeletons/0.5x/teacher.png", "B"},
                                  {"broken.json", "{"},
                                  {"translations_en", "{}"}});
    EXPECT_TRUE(data.has(app::EmbeddedData::countries_json));
    EXPECT_EQ(data.entryName("countries_json"), "geography/countries.json");
    EXPECT_TRUE(data.has("translations_en"));
    EXPECT_FALSE(data.has("teacher_png"));  // two files of that name: only a full name reaches them
    EXPECT_FALSE(data.has(app::EmbeddedData::regions_json));
    try {
        app::parseEmbeddedJson(data, "broken_json");
        // Reached only when nothing was thrown. FAIL() returns from the test, so the handler below
        // sees nothing but real exceptions.
        FAIL();
    } catch (const std::runtime_error& e) {
        // Here an entry was found but its text "{" is cut short, so the message has to give the
        // entry's file name. In the next case nothing was found, and it can only repeat the field
        // name asked for.
        EXPECT_NE(std::string(e.what()).find("broken.json"), std::string::npos) << e.what();
    }
    try {
        app::parseEmbeddedJson(data, "regions_json");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("regions_json"), std::string::npos) << e.what();
    }

    // The two teacher.png entries hold different bytes, so getting 'B' shows that the scale chose
    // the directory; 'A' would mean the 1x file.
    const app::EmbeddedAnimations half(data, "0.5x");
    EXPECT_EQ(half.getAnimation("MODE_GAME", 0), (std::vector<unsigned char>{'B'}));
    // Index 1 has no file in this small table although the program itself carries one; 5 lies past
    // the indices 0 to 4 loaded in the next test; the last case has an unknown mode. Each must
    // throw rather than return empty bytes.
    for (const auto& [mode, index] :
         {std::make_pair("MODE_GAME", 1), std::make_pair("MODE_GAME", 5), std::make_pair("MODE_OTHER", 0)}) {
        EXPECT_THROW(half.getAnimation(mode, index), std::runtime_error) << mode << " " << index;
    }
}

TEST(EmbeddedData, ThePackedSkeletonsOfBothScalesAreInTheProgram) {
    const auto& data = app::EmbeddedData::builtIn();
    bool any = false;
    // rfind with start position 0 can match only at the very beginning, which makes it a prefix
    // test that does not search the rest of the name.
    for (const auto& n : data.names()) any = any || n.rfind("skeletons/", 0) == 0;
    ASSERT_TRUE(any) << "no packed skeleton file in the program";
    for (const char* scale : {"1x", "0.5x"}) {
        const app::EmbeddedAnimations animations(data, scale);
        for (int i = 0; i < 5; ++i) {
            const auto bytes = animations.getAnimation("MODE_GAME", i);
            // A PNG file opens with an 8-byte signature whose second byte is 'P'. Asking for more
            // than 8 bytes rules out a bare signature and makes reading bytes[1] valid.
            ASSERT_GT(bytes.size(), 8u) << scale << " " << i;
            EXPECT_EQ(bytes[1], 'P') << "a PNG";
        }
    }
}

}  // namespace
