#pragma once

#include "geo/CountryShape.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace geo {

/// The country map art: every country shape in map-local units, with a compact binary form that
/// the game embeds (format in docs/geography.md). No dependency beyond the standard library.
class MapArt {
public:
    MapArt(double width, double height) : _width(width), _height(height) {}

    /// Reads a map art file; throws std::runtime_error naming the file when it cannot be read or
    /// is not a valid map art file.
    static MapArt load(const std::string& path);
    /// Decodes map art bytes; sourceName names them in error messages.
    static MapArt parse(std::span<const std::uint8_t> bytes, const std::string& sourceName);

    std::vector<std::uint8_t> serialize() const;
    /// Writes the file; throws std::runtime_error naming it on failure.
    void save(const std::string& path) const;

    void add(CountryShape shape);
    const std::vector<CountryShape>& shapes() const { return _shapes; }
    const CountryShape* find(std::string_view name) const;

    /// The shape a tap at local point p touches: a shape whose polygons hold p; else, among the
    /// shapes whose hitbox holds p, the one whose disc centre is relatively nearest; else none.
    const CountryShape* shapeAt(Vec2 p) const;

    double width() const { return _width; }
    double height() const { return _height; }

private:
    double _width;
    double _height;
    std::vector<CountryShape> _shapes;
};

}  // namespace geo
