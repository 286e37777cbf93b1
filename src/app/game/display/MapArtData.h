#pragma once

#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace geo {
class MapArt;
}

namespace app {

/// The country map art file (geography/map_countries.bin, read by the geography library in src/geo)
/// as the map view uses it: shapes by index and name in map-local units, the tap rule, and
/// silhouettes as pixels.
class MapArtData {
public:
    /// The embedded file's name.
    static constexpr const char* EMBEDDED_NAME = "geography/map_countries.bin";

    /// Decodes the file; throws std::runtime_error naming `sourceName` when it is not valid map art.
    static std::shared_ptr<const MapArtData> parse(std::span<const std::uint8_t> bytes,
                                                   const std::string& sourceName);
    ~MapArtData();

    struct Hit {
        /// Shape index, -1 for none.
        int shape = -1;
        /// True when only the shape's enlarged touch area holds the point.
        bool hitbox = false;
    };

    float width() const;
    float height() const;
    int count() const;
    const std::string& name(int shape) const;
    /// Index of a shape by name, -1 when there is none.
    int find(std::string_view name) const;
    /// Box of all polygons: where the drawing lies.
    engine::Rectangle bounds(int shape) const;
    /// Box of the main land: what a zoom frames.
    engine::Rectangle focusBounds(int shape) const;
    bool hasHitbox(int shape) const;
    /// The tap rule: land first, else the nearest enlarged touch area holding the point.
    Hit shapeAt(engine::Point local) const;

    /// The shape's rings (outer rings and holes), in map-local units.
    std::vector<std::vector<engine::Point>> rings(int shape) const;
    struct Disc {
        engine::Point centre;
        float radius = 0;
    };
    /// The shape's enlarged touch area.
    std::vector<Disc> discs(int shape) const;

    struct Pixels {
        int width = 0;
        int height = 0;
        /// RGBA8, straight alpha: white with the coverage as alpha.
        std::vector<std::uint8_t> rgba;
    };
    /// The shape's polygons over its bounds at `density` pixels per map-local unit, anti-aliased;
    /// what lies outside the bounds is left out. Empty (no pixels) for a density that is not
    /// positive or a picture of more than 8192 pixels a side.
    Pixels rasterize(int shape, float density) const;

private:
    explicit MapArtData(std::unique_ptr<geo::MapArt> art);
    std::unique_ptr<geo::MapArt> _art;
};

}  // namespace app
