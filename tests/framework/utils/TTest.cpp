/*
 * Checks how the T singleton settles on a language, takes the matching table from a data set and
 * looks texts up in it, and that FM reports the same language afterwards. The fixture destroys T
 * before and after a test, because the instance is shared by the whole process. start() hands over
 * the offered languages and the device language first and calls init() last, since init() works
 * from both. The tables live in memory, so a test can break one or count its reads.
 */
#include "framework/utils/T.h"
#include "framework/utils/FM.h"
#include "framework/utils/IDataSet.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>

using framework::FM;
using framework::T;

namespace {

// Tables of its own; counts reads so a test can see whether a table was reloaded.
class Tables : public framework::IDataSet {
public:
    std::map<std::string, std::string> files{
        {"translations_en", R"({"VALIDATE":"Validate","LOADING":"Loading"})"},
        {"translations_fr", R"({"VALIDATE":"Valider","LOADING":"Chargement"})"},
        {"translations_zh", R"({"VALIDATE":"确定","LOADING":"加载中"})"},
        {"translations_es", R"({"VALIDATE":"Validar"})"},
    };
    // Mutable because text() is const in the interface. has() leaves the counter alone, so asking
    // whether a table exists does not look like a load.
    mutable int reads = 0;
    bool has(std::string_view name) const override { return files.count(std::string(name)) != 0; }
    std::string text(std::string_view name) const override {
        ++reads;
        auto it = files.find(std::string(name));
        if (it == files.end()) throw std::runtime_error("missing " + std::string(name));
        return it->second;
    }
};

class TTest : public ::testing::Test {
protected:
    void SetUp() override {
        T::destroyInstance();
        engine::Log::clear();
    }
    // Runs before the fixture's members are destroyed, so T is gone before the tables it was
    // given.
    void TearDown() override { T::destroyInstance(); }
    void start(const std::string& device) {
        T::instance().setAvailableLanguages({"en", "es", "fr", "pt", "zh"});
        // The lambda holds its own copy of the device string, so it stays valid after start()
        // returns.
        T::instance().setDeviceLanguageSource([device] { return device; });
        T::instance().init(tables);
    }
    Tables tables;
};

TEST_F(TTest, DeviceLanguageChoosesTableAndFont) {
    struct Case {
        const char* device;
        const char* language;
        const char* validate;
        const char* font;
    };
    const Case cases[] = {
        {"zh-TW", "zh", "确定", "Heiti SC Medium"},
        {"zh-CN", "zh", "确定", "Heiti SC Medium"},
        {"fr", "fr", "Valider", "simplyfont_title"},
        {"de", "en", "Validate", "simplyfont_title"},
        {"", "en", "Validate", "simplyfont_title"},
        {"it", "en", "Validate", "simplyfont_title"},
        // pt is offered but this data set has no Portuguese table: English texts.
        {"pt", "pt", "Validate", "simplyfont_title"},
    };
    for (const auto& c : cases) {
        // A new instance for each case, so no language or table carries over from the case before.
        T::destroyInstance();
        start(c.device);
        EXPECT_EQ(T::instance().userLanguage(), c.language) << c.device;
        EXPECT_EQ(T::instance().trans("VALIDATE"), c.validate) << c.device;
        EXPECT_EQ(FM::instance().getFont("simplyfont_title"), c.font) << c.device;
        EXPECT_EQ(FM::instance().getLanguage(), c.language) << c.device;
    }
    // The log is cleared in SetUp and not between cases, so the message from the "it" case can
    // still be found after the loop.
    EXPECT_TRUE(engine::Log::contains("language it"));
}

TEST_F(TTest, TransUpperCasesTheKeyAndReturnsItWhenMissing) {
    start("en");
    const std::pair<const char*, const char*> cases[] = {
        {"validate", "Validate"},       {"Validate", "Validate"}, {"VALIDATE", "Validate"},
        {"no_such_key", "NO_SUCH_KEY"}, {"Missing", "MISSING"},   {"", ""}};
    for (const auto& [key, text] : cases) EXPECT_EQ(T::instance().trans(key), text) << key;
}

TEST_F(TTest, SetLanguageReloadsOnlyWhenTheLanguageChanges) {
    start("fr");
    // Taken after start(), so the checks below count only the reads that setLanguage() causes,
    // however many init() needed.
    const int reads = tables.reads;
    T::instance().setLanguage("fr");
    EXPECT_EQ(tables.reads, reads);
    // Not an offered language, so it falls back to "en". That differs from "fr" and costs exactly
    // one more read.
    T::instance().setLanguage("klingon");
    EXPECT_EQ(T::instance().userLanguage(), "en");
    EXPECT_EQ(tables.reads, reads + 1);
    EXPECT_EQ(T::instance().trans("LOADING"), "Loading");
}

TEST_F(TTest, AGivenTableIsUsedAsItIs) {
    const auto table = nlohmann::json::parse(R"({"LOADING":"Laden"})");
    T::instance().init(tables, &table);
    // start() is not used here: with a table passed in, no language is chosen and the data set is
    // not read.
    EXPECT_EQ(T::instance().userLanguage(), "");
    EXPECT_EQ(T::instance().trans("loading"), "Laden");
    EXPECT_EQ(tables.reads, 0);
}

TEST_F(TTest, DirectConstructionIsRefused) {
    try {
        // The constructor itself must throw; FAIL() is reached only if it does not.
        T t;
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instantiation failed: Use T.instance instead of new.");
    }
}

TEST_F(TTest, ABrokenTableNamesItself) {
    // Must be broken before start(), because init() is what reads and parses it.
    tables.files["translations_fr"] = "{ not json";
    try {
        start("fr");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("translations_fr"), std::string::npos) << e.what();
    }
}

}  // namespace
