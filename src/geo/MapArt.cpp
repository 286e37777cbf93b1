/*
 * Converts country shapes to and from a little-endian binary form and answers which shape lies at
 * a point. Reader and Writer handle the primitive values, while parse and serialize walk the same
 * nested layout of shapes, discs, polygons, rings and points, so a change to one needs the
 * matching change in the other. parse checks counts and values as it goes and throws at the first
 * bad one, so a caller gets a complete MapArt or none.
 */
#include "geo/MapArt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace geo {

namespace {

constexpr char MAGIC[8] = {'M', 'N', 'D', 'M', 'A', 'P', '0', '1'};
// Sanity limits: a file that claims more than this is corrupt, not big.
constexpr std::uint32_t MAX_SHAPES = 10000;
constexpr std::uint32_t MAX_NAME = 200;

// Appends values to a growing byte buffer, lowest byte first whatever the host's byte order, to
// match Reader.
class Writer {
public:
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        _out.insert(_out.end(), p, p + n);
    }
    void u16(std::uint16_t v) {
        // 0x0102 is written as the bytes 02 01.
        for (int i = 0; i < 2; ++i) _out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) _out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f32(double v) {
        // Coordinates are doubles in memory but four-byte floats in the file, so saving rounds
        // them to float precision.
        const float f = static_cast<float>(v);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void box(const Box& b) {
        f32(b.x);
        f32(b.y);
        f32(b.w);
        f32(b.h);
    }
    // Moves the buffer out, so it is the last call on a Writer.
    std::vector<std::uint8_t> take() { return std::move(_out); }

private:
    std::vector<std::uint8_t> _out;
};

// Cursor over bytes it does not own. Both the data and the source name are held by reference and
// must outlive the Reader. _pos never passes the end, because each read checks the remaining
// length before it advances.
class Reader {
public:
    Reader(std::span<const std::uint8_t> data, const std::string& source) : _data(data), _source(source) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(_source + ": " + what + " (byte " + std::to_string(_pos) + ")");
    }
    void need(std::size_t n) const {
        // Compares with what is left instead of adding n to _pos, which could overflow; the
        // subtraction cannot wrap because _pos is at most the size.
        if (_data.size() - _pos < n) fail("truncated country map art");
    }
    std::uint16_t u16() {
        need(2);
        const std::uint16_t v = static_cast<std::uint16_t>(_data[_pos] | (_data[_pos + 1] << 8));
        _pos += 2;
        return v;
    }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(_data[_pos + i]) << (8 * i);
        _pos += 4;
        return v;
    }
    double f32() {
        const std::uint32_t bits = u32();
        float f;
        std::memcpy(&f, &bits, 4);
        // NaN would slip through later range checks such as width <= 0, since its comparisons are
        // false.
        if (!std::isfinite(f)) fail("a coordinate is not a finite number");
        return f;
    }
    Box box() {
        Box b;
        b.x = f32();
        b.y = f32();
        b.w = f32();
        b.h = f32();
        return b;
    }
    /// A count of items of itemSize bytes each, checked against what is left.
    std::uint32_t count(std::size_t itemSize) {
        const std::uint32_t n = u32();
        // The product is taken in 64 bits so that a huge count cannot wrap to a small one. With
        // 100 bytes left, a count of 9 twelve-byte items (108) fails before anything is allocated
        // for them.
        if (static_cast<std::uint64_t>(n) * itemSize > _data.size() - _pos) fail("truncated country map art");
        return n;
    }
    std::string text(std::size_t n) {
        need(n);
        std::string s(reinterpret_cast<const char*>(_data.data() + _pos), n);
        _pos += n;
        return s;
    }
    bool atEnd() const { return _pos == _data.size(); }

private:
    std::span<const std::uint8_t> _data;
    const std::string& _source;
    std::size_t _pos = 0;
};

// Compares character ranges directly, so the answer does not depend on the locale as std::isalnum
// would. An empty name is refused.
bool validName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

MapArt MapArt::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error(path + ": cannot be read");
    return parse(bytes, path);
}

MapArt MapArt::parse(std::span<const std::uint8_t> bytes, const std::string& sourceName) {
    Reader r(bytes, sourceName);
    // Input shorter than the magic fails inside text() as truncated; the explicit length keeps the
    // comparison on exactly the array's bytes, which have no terminator.
    if (r.text(sizeof MAGIC) != std::string(MAGIC, sizeof MAGIC)) r.fail("not a country map art file");
    const double width = r.f32();
    const double height = r.f32();
    if (width <= 0 || height <= 0) r.fail("bad map size");
    MapArt art(width, height);
    const std::uint32_t shapeCount = r.u32();
    if (shapeCount > MAX_SHAPES) r.fail("too many shapes");
    for (std::uint32_t s = 0; s < shapeCount; ++s) {
        CountryShape shape;
        const std::uint16_t nameLength = r.u16();
        if (nameLength > MAX_NAME) r.fail("bad shape name");
        shape.name = r.text(nameLength);
        if (!validName(shape.name)) r.fail("bad shape name \"" + shape.name + "\"");
        // find returns the first match, so a second shape of the same name could never be reached
        // by name. The scan over earlier shapes makes loading quadratic in their number, which
        // MAX_SHAPES bounds.
        if (art.find(shape.name)) r.fail("shape \"" + shape.name + "\" appears twice");
        shape.bounds = r.box();
        shape.focusBounds = r.box();
        // A disc takes 12 bytes: three floats of four bytes each.
        const std::uint32_t discs = r.count(12);
        for (std::uint32_t d = 0; d < discs; ++d) {
            Disc disc;
            disc.center.x = r.f32();
            disc.center.y = r.f32();
            disc.radius = r.f32();
            if (disc.radius <= 0) r.fail("shape \"" + shape.name + "\": bad hitbox radius");
            shape.hitbox.push_back(disc);
        }
        // Polygons vary in length, so the check uses the least each one takes, its four-byte ring
        // count. Rings below are checked the same way by their point count.
        const std::uint32_t polygons = r.count(4);
        if (polygons == 0) r.fail("shape \"" + shape.name + "\" has no polygon");
        for (std::uint32_t p = 0; p < polygons; ++p) {
            Polygon polygon;
            const std::uint32_t rings = r.count(4);
            if (rings == 0) r.fail("shape \"" + shape.name + "\": polygon without rings");
            for (std::uint32_t k = 0; k < rings; ++k) {
                // Each point is two floats, 8 bytes. The check must come before the ring is sized,
                // as that allocates room for all its points at once.
                const std::uint32_t points = r.count(8);
                if (points < 3) r.fail("shape \"" + shape.name + "\": ring of fewer than 3 points");
                Ring ring(points);
                for (Vec2& v : ring) {
                    v.x = r.f32();
                    v.y = r.f32();
                }
                // Polygon bounds are not in the file; they are rebuilt from ring 0, the outer one,
                // and polygonContains relies on them for its early exit.
                if (k == 0) {
                    for (const Vec2& v : ring) polygon.bounds.include(v);
                }
                polygon.rings.push_back(std::move(ring));
            }
            shape.polygons.push_back(std::move(polygon));
        }
        art._shapes.push_back(std::move(shape));
    }
    if (!r.atEnd()) r.fail("unexpected data after the last shape");
    return art;
}

// Writes fields in exactly the order parse reads them, each list preceded by its count. The name
// length takes two bytes, the other counts four.
std::vector<std::uint8_t> MapArt::serialize() const {
    Writer w;
    w.bytes(MAGIC, sizeof MAGIC);
    w.f32(_width);
    w.f32(_height);
    w.u32(static_cast<std::uint32_t>(_shapes.size()));
    for (const CountryShape& shape : _shapes) {
        w.u16(static_cast<std::uint16_t>(shape.name.size()));
        w.bytes(shape.name.data(), shape.name.size());
        w.box(shape.bounds);
        w.box(shape.focusBounds);
        w.u32(static_cast<std::uint32_t>(shape.hitbox.size()));
        for (const Disc& d : shape.hitbox) {
            w.f32(d.center.x);
            w.f32(d.center.y);
            w.f32(d.radius);
        }
        w.u32(static_cast<std::uint32_t>(shape.polygons.size()));
        for (const Polygon& polygon : shape.polygons) {
            w.u32(static_cast<std::uint32_t>(polygon.rings.size()));
            for (const Ring& ring : polygon.rings) {
                w.u32(static_cast<std::uint32_t>(ring.size()));
                for (const Vec2& v : ring) {
                    w.f32(v.x);
                    w.f32(v.y);
                }
            }
        }
    }
    return w.take();
}

void MapArt::save(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = serialize();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the stream has to be tested afterwards to notice a
    // write that fails only then.
    out.close();
    if (!out) throw std::runtime_error(path + ": cannot be written");
}

void MapArt::add(CountryShape shape) {
    if (find(shape.name)) throw std::invalid_argument("shape \"" + shape.name + "\" added twice");
    _shapes.push_back(std::move(shape));
}

// The pointer refers into _shapes, so a later add may invalidate it when the vector grows.
const CountryShape* MapArt::find(std::string_view name) const {
    for (const CountryShape& shape : _shapes) {
        if (shape.name == name) return &shape;
    }
    return nullptr;
}

// Polygons are tried for every shape before any hitbox, so a small country's enlarged touch area
// never takes a tap that lands inside a neighbour's outline. Where outlines overlap, the shape
// stored first wins.
const CountryShape* MapArt::shapeAt(Vec2 p) const {
    for (const CountryShape& shape : _shapes) {
        if (shape.contains(p)) return &shape;
    }
    const CountryShape* best = nullptr;
    // hitboxReach gives at most 1, so starting at 2 lets the first hit replace it.
    double bestReach = 2;
    for (const CountryShape& shape : _shapes) {
        const double reach = shape.hitboxReach(p, _width);
        // Reach is relative to the radius: 5 units from a disc of radius 10 (0.5) beats 4 units
        // from one of radius 5 (0.8). On a tie the earlier shape stays.
        if (reach >= 0 && reach < bestReach) {
            bestReach = reach;
            best = &shape;
        }
    }
    return best;
}

}  // namespace geo
