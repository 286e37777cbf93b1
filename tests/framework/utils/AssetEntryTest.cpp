/*
 * Checks how asset entries read from JSON turn into file paths and sound tags, how two screens'
 * lists are subtracted from each other, and how faulty manifests are reported. An entry's kind
 * flags choose between audio and texture paths, and its type sets the file extension. Small tables
 * of JSON text drive most tests, each row parsed afresh, so no state passes between them.
 */
#include "framework/utils/AssetEntry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

using framework::AssetEntry;
using framework::AssetList;

namespace {

// Entries go straight through fromJson, without the checks of parseAssetManifest. A JSON null gets
// through as well and causes its error later, when lists are compared.
AssetList list(const char* json) {
    AssetList out;
    for (const auto& e : nlohmann::json::parse(json)) out.push_back(AssetEntry::fromJson(e));
    return out;
}

std::vector<std::string> names(const AssetList& l) {
    std::vector<std::string> out;
    for (const auto& e : l) out.push_back(e.name);
    return out;
}

TEST(AssetEntryTest, PathsFollowKindExtensionAndScale) {
    struct Case {
        const char* json;
        const char* scale;
        const char* path;
        const char* descriptor;
    };
    // Without a type a sound gets mp3 and a texture png. The scale goes into texture paths alone,
    // and an atlas has an xml descriptor beside its image.
    const Case cases[] = {
        {R"({"name":"global/clic","sound":true})", "1", "audio/global/clic.mp3", ""},
        {R"({"name":"title/title_music","music":true,"type":"ogg"})", "1", "audio/title/title_music.ogg", ""},
        {R"({"name":"title/title_background","type":"jpg"})", "1", "textures/1x/title/title_background.jpg",
         ""},
        {R"({"name":"global/interfaces","atlas":true})", "0.5", "textures/0.5x/global/interfaces.png",
         "textures/0.5x/global/interfaces.xml"},
    };
    for (const auto& c : cases) {
        const auto e = AssetEntry::fromJson(nlohmann::json::parse(c.json));
        const std::string path = e.isAudio() ? e.soundPath("audio") : e.texturePath("textures", c.scale);
        EXPECT_EQ(path, c.path);
        if (e.atlas) {
            EXPECT_EQ(e.atlasDescriptorPath("textures", c.scale), c.descriptor);
        }
    }
    // A whole scale is written without decimals, which gives the folder 1x.
    EXPECT_EQ(framework::scaleToString(1), "1");
    EXPECT_EQ(framework::scaleToString(0.5), "0.5");
}

TEST(AssetEntryTest, SoundFamiliesShareTheTagWithoutTheLastDigit) {
    struct Case {
        const char* json;
        const char* tag;
        bool joins;
    };
    // The family's opener, hit1, yields the tag hit but does not join; hit2 has the same tag and
    // joins. A name without a digit keeps its tag whole, and so does a sound outside a family,
    // even when it ends in a digit.
    const Case cases[] = {
        {R"({"name":"game/hit1","sound":true,"family":true})", "hit", false},
        {R"({"name":"game/hit2","sound":true,"family":true})", "hit", true},
        {R"({"name":"game/hit","sound":true,"family":true})", "hit", false},
        {R"({"name":"game/snd_blimbo_happy_2","sound":true})", "snd_blimbo_happy_2", false},
    };
    for (const auto& c : cases) {
        const auto e = AssetEntry::fromJson(nlohmann::json::parse(c.json));
        EXPECT_EQ(e.soundTag(), c.tag) << c.json;
        EXPECT_EQ(e.joinsFamily(), c.joins) << c.json;
        EXPECT_EQ(e.assetName(), e.name.substr(e.name.rfind('/') + 1));
    }
}

TEST(AssetEntryTest, DifferenceKeepsFirstListOrder) {
    const auto title = list(R"([{"name":"global/interfaces","atlas":true},{"name":"title/title","atlas":true},
        {"name":"global/clic","sound":true},{"name":"title/title_music","music":true}])");
    const auto world = list(R"([{"name":"global/interfaces","atlas":true},{"name":"global/clic","sound":true},
        {"name":"worldmap/worldmap0","atlas":true}])");
    // The two shared entries, interfaces and clic, drop out; what remains keeps the order of the
    // first list.
    EXPECT_EQ(names(framework::assetListDifference(&title, &world)),
              (std::vector<std::string>{"title/title", "title/title_music"}));
    EXPECT_EQ(names(framework::assetListDifference(&world, &title)),
              (std::vector<std::string>{"worldmap/worldmap0"}));
    // A null first list gives an empty result, while a null second list takes nothing away, just
    // like an empty one.
    EXPECT_TRUE(framework::assetListDifference(nullptr, &world).empty());
    EXPECT_EQ(framework::assetListDifference(&world, nullptr).size(), world.size());
    const AssetList empty;
    EXPECT_EQ(framework::assetListDifference(&world, &empty).size(), world.size());
}

TEST(AssetEntryTest, ANullEntryFailsWhenComparedWithANonEmptyList) {
    const auto withNull = list(R"([{"name":"a"},null])");
    const auto other = list(R"([{"name":"b"}])");
    // Both orders are tried, because the null entry must be noticed in the list being reduced and
    // in the one subtracted.
    for (auto pair : {std::make_pair(&withNull, &other), std::make_pair(&other, &withNull)}) {
        try {
            framework::assetListDifference(pair.first, pair.second);
            ADD_FAILURE();
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "You have a null asset, check your _assetsByScreen");
        }
    }
}

TEST(AssetEntryTest, BadManifestsNameTheListAndEntry) {
    // Entries are counted from 0, so the second entry of screenTitle, the one without a name, is
    // reported as entry 1.
    const std::pair<const char*, const char*> cases[] = {
        {R"([1])", "not a JSON object"},
        {R"({"screenTitle":{}})", "screenTitle is not an array"},
        {R"({"screenTitle":[{"name":"a"},{"atlas":true}]})",
         "screenTitle, entry 1: an asset entry needs a name"},
        {R"({"screenGame":[{"name":"a","sound":"yes"}]})",
         "screenGame, entry 0: the field sound is not a boolean"},
    };
    for (const auto& [json, message] : cases) {
        try {
            framework::parseAssetManifest(nlohmann::json::parse(json));
            ADD_FAILURE() << json;
        } catch (const std::runtime_error& e) {
            // A substring is enough here, so the parser may put more text around the message.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // An empty list is a valid screen.
    const auto ok =
        framework::parseAssetManifest(nlohmann::json::parse(R"({"screenTitle":[{"name":"x"}],"e":[]})"));
    EXPECT_EQ(ok.at("screenTitle").size(), 1u);
}

}  // namespace
