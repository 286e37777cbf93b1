// The text chunks of PNG files (the packed skeletons' carrier) and the inflater behind zTXt/iTXt.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzSupport.h"
#include "engine/skeleton/Inflate.h"
#include "engine/skeleton/PngText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    try {
        const auto text = engine::PngText::find(data, size, "mundora-skeleton", "fuzz.png");
        if (text) fuzz::check(text->size() <= engine::PngText::MAX_TEXT, "a text above the bound");
    } catch (const std::runtime_error&) {
    }
    // The same bytes as a bare zlib stream.
    constexpr std::size_t LIMIT = 1u << 20;
    try {
        const auto out = engine::inflateZlib(data, size, LIMIT);
        fuzz::check(out.size() <= LIMIT, "inflated past the bound");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
