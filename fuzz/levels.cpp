// The level catalogue (levels.json) as the game takes it in: read by the asset store's JSON reading,
// then walked level by level as the campaign does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "app/game/SessionLevelCatalogue.h"
#include "engine/core/JsonRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json catalogue;
    try {
        catalogue = engine::parseJson(text);
    } catch (const engine::JsonError&) {
        return 0;
    }
    app::SessionLevelCatalogue levels(catalogue);
    const int count = levels.levelCount();
    for (int i = -1; i <= count; ++i) {
        const auto entry = levels.getLevelData(i);
        fuzz::check(entry.has_value() == (i >= 0 && i < count), "a level outside the catalogue has data");
        if (entry && entry->is_object()) {
            // The fields every screen reads; any type may be there.
            for (const char* key : {"gameplay", "minigame", "duration", "nbQuestions", "level", "scoring"})
                (void)entry->contains(key);
        }
        levels.finishLevel(i);
        levels.setCurrentLevel(i + 1);
        fuzz::check(levels.currentLevel() >= 0 && (count == 0 || levels.currentLevel() < count),
                    "the current level left the catalogue");
        fuzz::check(levels.lastUnlockedLevel() >= 0 && (count == 0 || levels.lastUnlockedLevel() < count),
                    "the unlocked level left the catalogue");
    }
    return 0;
}
