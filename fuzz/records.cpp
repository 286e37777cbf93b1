// The progress and achievements records as the store reads them: the strict reading with its depth
// bound, else the tolerant pass over the damaged text; whatever comes out is written back and must
// read back as the same value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/core/JsonRead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    nlohmann::json value;
    bool strict = false;
    try {
        value = engine::parseJson(text);
        strict = true;
    } catch (const engine::JsonError&) {
    }
    const std::string tolerant = engine::tolerantJsonText(text);
    if (strict)
        fuzz::check(tolerant == text, "the tolerant pass changed a text the strict reading accepts");
    else
        value = engine::parseJsonOrDiscard(tolerant);
    if (value.is_discarded()) return 0;

    // The store writes a record this way; a save must always read back.
    const std::string bytes = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const nlohmann::json again = engine::parseJsonOrDiscard(bytes);
    fuzz::check(!again.is_discarded(), "a written record does not read back");
    fuzz::check(again == value, "a written record reads back different");
    return 0;
}
