// The translation tables (assets/i18n and the geography names merged into them), read as the
// translation service reads its table.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/core/Utf8.h"
#include "framework/utils/TranslationTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto table = framework::parseTranslationTable(text, "fuzz");
        // A text is laid out letter by letter: it must be whole UTF-8 (the reader refuses any other).
        for (const auto& [key, value] : table)
            fuzz::check(engine::utf8Encode(engine::utf8Decode(value)) == value, "a text is not valid UTF-8");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
