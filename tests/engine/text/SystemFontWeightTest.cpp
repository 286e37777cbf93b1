// The Chinese UI family is drawn with a Medium face, as the game names it: Noto Sans CJK SC Medium,
// else Bold, else Regular with a warning (thin beside the Latin fonts).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/text/SystemFont.h"

using namespace engine;

namespace {

// Debian's faces (fonts-noto-cjk and fonts-noto-cjk-extra).
const std::string NOTO = "/usr/share/fonts/opentype/noto/NotoSansCJK-";

bool installed(const std::string& weight) {
    std::error_code ec;
    return std::filesystem::is_regular_file(NOTO + weight + ".ttc", ec);
}

struct OnlyTheseFonts {
    explicit OnlyTheseFonts(const std::vector<std::string>& weights) {
        std::vector<std::string> files;
        for (const auto& w : weights) files.push_back(NOTO + w + ".ttc");
        SystemFont::useFontFiles(files);
    }
    ~OnlyTheseFonts() { SystemFont::useFontFiles({}); }
};

TEST(SystemFontWeight, TheChineseUiFaceIsMediumThenBoldThenRegularWithAWarning) {
    for (const char* w : {"Medium", "Bold", "Regular"})
        if (!installed(w)) GTEST_SKIP() << NOTO << w << ".ttc is not installed (scripts/install-deps.sh)";
    Log::setEcho(false);
    struct Case {
        std::vector<std::string> installed;
        std::string chosen;
        std::string logged;  // empty: no line about the weight
    };
    for (const Case& c : {Case{{"Regular", "Medium", "Bold"}, "Medium", ""},
                          Case{{"Regular", "Bold"}, "Bold", "no Medium face for \"Heiti SC Medium\"; using the Bold one"},
                          Case{{"Regular"}, "Regular", "no Medium or Bold face for \"Heiti SC Medium\""}}) {
        SCOPED_TRACE(c.chosen);
        OnlyTheseFonts only(c.installed);
        Log::clear();
        auto font = SystemFont::get("Heiti SC Medium");
        ASSERT_TRUE(font);
        EXPECT_EQ(font->path(), NOTO + c.chosen + ".ttc");
        EXPECT_TRUE(font->hasGlyph(U'中'));
        if (c.logged.empty()) {
            EXPECT_FALSE(Log::contains("no Medium")) << "no line when the Medium face is there";
        } else {
            EXPECT_TRUE(Log::contains(c.logged));
        }
        // A light family keeps its own weight: it is not made heavier.
        EXPECT_EQ(SystemFont::get("Heiti SC Light")->path().find("Medium"), std::string::npos);
    }
    Log::setEcho(true);
}

TEST(SystemFontWeight, TheSystemsChineseFaceIsTheMediumOneWhenInstalled) {
    if (!installed("Medium")) GTEST_SKIP() << "fonts-noto-cjk-extra is not installed (scripts/install-deps.sh)";
    auto font = SystemFont::get("Heiti SC Medium");
    ASSERT_TRUE(font);
    EXPECT_NE(font->path().find("Medium"), std::string::npos) << font->path();
}

}  // namespace
