// Atlas XML descriptors (textures/*.xml): every region the reader accepts has finite coordinates
// and no negative size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "engine/assets/TextureAtlasData.h"

namespace {
// The finite tests are needed beside the sign tests, since positive infinity passes >= 0. Zero
// width or height is accepted.
bool sound(const engine::Rectangle& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           r.width >= 0 && r.height >= 0;
}
}  // namespace

// A std::runtime_error is the reader refusing the input and counts as a normal result; an
// exception of another type escapes and stops the fuzzer, as a failed check does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto atlas = engine::TextureAtlasData::parse(text, "fuzz.xml");
        for (const auto& region : atlas.regions) {
            fuzz::check(sound(region.region), "a region with a negative or non-finite size");
            // The frame is optional, and only its finiteness is checked: negative values pass
            // here.
            if (region.frame)
                fuzz::check(std::isfinite(region.frame->x) && std::isfinite(region.frame->y) &&
                                std::isfinite(region.frame->width) && std::isfinite(region.frame->height),
                            "a frame that is not finite");
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
