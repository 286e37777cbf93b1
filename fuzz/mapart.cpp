// The country map art file (src/geo): read as the world map reads it, then hit-tested, outlined and
// drawn as the game does with every shape; what is read writes back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "FuzzSupport.h"
#include "app/game/display/MapArtData.h"
#include "geo/MapArt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const geo::MapArt art = geo::MapArt::parse(bytes, "fuzz.bin");
        const auto written = art.serialize();
        fuzz::check(std::equal(written.begin(), written.end(), bytes.begin(), bytes.end()),
                    "the map art does not write back to its own bytes");
    } catch (const std::runtime_error&) {
        return 0;
    }
    const auto map = app::MapArtData::parse(bytes, "fuzz.bin");
    const float w = map->width(), h = map->height();
    for (int i = 0; i < map->count(); ++i) {
        (void)map->rings(i);
        (void)map->discs(i);
        const engine::Rectangle b = map->bounds(i);
        (void)map->shapeAt({b.x + b.width / 2, b.y + b.height / 2});
        // The silhouette the world map draws, at the density it picks (at most 2048 pixels a side).
        const float longest = std::max(b.width, b.height);
        if (longest > 0) {
            const float density = std::min(2.0f, 2048.0f / longest);
            const auto px = map->rasterize(i, density);
            fuzz::check(px.rgba.size() == static_cast<std::size_t>(px.width) * px.height * 4,
                        "a silhouette of the wrong size");
        }
    }
    for (float x : {0.0f, w / 3, w / 2, w}) (void)map->shapeAt({x, h / 2});
    return 0;
}
