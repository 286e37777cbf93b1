// The spoken names the build made: every name of the geography tables and the three question lines
// in all five languages, each a short sound. Skipped in a build made without espeak-ng.
#include "app/speech/Speech.h"

#include "engine/audio/Sound.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const char* LANGUAGES[] = {"en", "es", "fr", "pt", "zh"};

// A table that cannot be opened leaves an empty stream, on which the parser throws, so a missing
// file ends the test instead of counting as a table without names.
nlohmann::json table(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Checks in two depths: each geography key needs a file at the path the game itself would build,
// while only the three lines and five chosen names are decoded and measured.
TEST(RecordingsContentTest, EveryNameAndLineIsRecordedInEveryLanguage) {
    const fs::path build = MUNDORA_BUILD_DIR;
    if (!fs::is_directory(build / app::Speech::DIRECTORY)) GTEST_SKIP() << "built without espeak-ng";
    const fs::path i18n = fs::path(MUNDORA_SOURCE_DIR) / "assets/i18n";
    for (const char* lang : LANGUAGES) {
        SCOPED_TRACE(lang);
        // Starts again for each language, so the total of the four kinds must pass 400 in each
        // one. Tables that lost their entries would otherwise pass with nothing looked up.
        int names = 0;
        for (const char* kind : {"countries", "capitals", "landmarks", "territories"}) {
            const auto entries = table(i18n / "geo" / (std::string(kind) + "." + lang + ".json"));
            for (const auto& [key, text] : entries.items()) {
                EXPECT_TRUE(fs::is_regular_file(build / app::Speech::pathOf(lang, key))) << key;
                ++names;
            }
        }
        EXPECT_GT(names, 400);
        const auto fixed = table(i18n / (std::string(lang) + ".json"));
        for (const char* line : {"SPEAK_QUIZZ_QUESTION", "SPEAK_QUIZZ_CAPITAL", "SPEAK_PRECISION_QUESTION"}) {
            ASSERT_TRUE(fixed.contains(line)) << line;
            const auto sound = engine::Sound::load((build / app::Speech::pathOf(lang, line)).string());
            ASSERT_NE(sound, nullptr) << line;
            // The lower limit catches a silent or cut recording, the upper one a runaway. Single
            // names may be shorter than a whole line, hence 0.2 against 0.3 seconds.
            EXPECT_GT(sound->duration(), 0.3) << line;
            EXPECT_LT(sound->duration(), 4.0) << line;
        }
        for (const char* name : {"FRANCE", "UNITED_STATES", "BEIJING", "EIFFEL_TOWER", "MOUNT_EVEREST"}) {
            const auto sound = engine::Sound::load((build / app::Speech::pathOf(lang, name)).string());
            ASSERT_NE(sound, nullptr) << name;
            EXPECT_GT(sound->duration(), 0.2) << name;
            EXPECT_LT(sound->duration(), 4.0) << name;
        }
    }
}

}  // namespace
