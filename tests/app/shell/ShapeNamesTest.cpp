// Whatever shape a tap touches on the map, the game shows a name in the player's language: every
// shape of the embedded map art has a text of its own in each embedded translation table.
#include "app/embedded/EmbeddedData.h"
#include "app/embedded/parseEmbeddedJson.h"
#include "app/game/display/MapArtData.h"

#include "geo/MapArt.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <string>

namespace {

TEST(ShapeNames, NoTapOnTheMapCanShowAKey) {
    const auto& data = app::EmbeddedData::builtIn();
    const auto bytes = data.bytes(app::MapArtData::EMBEDDED_NAME);
    ASSERT_FALSE(bytes.empty());
    const geo::MapArt art = geo::MapArt::parse({bytes.data(), bytes.size()}, app::MapArtData::EMBEDDED_NAME);
    ASSERT_GE(art.shapes().size(), 203u) << "194 countries and the territories without a record";
    for (const char* lang : {"en", "es", "fr", "pt", "zh"}) {
        const nlohmann::json table = app::parseEmbeddedJson(data, std::string("translations_") + lang);
        for (const auto& shape : art.shapes()) {
            std::string key = shape.name;
            for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ASSERT_TRUE(table.contains(key)) << lang << ": a tap on " << shape.name << " would show " << key;
            const std::string text = table[key].get<std::string>();
            EXPECT_FALSE(text.empty()) << lang << " " << key;
            EXPECT_NE(text, key) << lang << ": " << shape.name << " is named by its key";
        }
    }
    // Territories carry the country that administers them.
    const nlohmann::json en = app::parseEmbeddedJson(data, "translations_en");
    EXPECT_EQ(en["GREENLAND"], "Greenland (Denmark)");
    EXPECT_EQ(en["WESTERN_SAHARA"], "Western Sahara");
    EXPECT_EQ(app::parseEmbeddedJson(data, "translations_zh")["NEW_CALEDONIA"], "新喀里多尼亚（法国）");
}

}  // namespace
