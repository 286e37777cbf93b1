/*
 * Pairs each device pointer press on a country shape with its release and dispatches a tap event
 * naming the country. Shapes stay in map-local units; one placement, an offset and a scale,
 * converts to and from device pixels, so panning or zooming the map changes three numbers and no
 * geometry. The stage holds a small layer object that forwards input, drawing and viewport changes
 * here. For taps to reach the right country, the art must be loaded, the layer attached, the
 * placement set and visibility turned on, since the art starts hidden.
 */
#include "app/game/display/MapCountries.h"

#include "app/embedded/EmbeddedData.h"
#include "app/events/MapArtTouchEvent.h"
#include "app/game/GameContext.h"
#include "app/game/GlobalContent.h"
#include "app/game/display/MapArtData.h"

#include "engine/core/Redraw.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/NativeLayer.h"
#include "engine/display/RenderSupport.h"
#include "engine/display/Stage.h"
#include "engine/render/Texture.h"
#include "engine/render/Vertex.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace app {

/// The art's place among the stage's native layers; forwards the device pointer to the art while it lives.
class MapCountries::Layer : public engine::NativeLayer {
public:
    explicit Layer(MapCountries* owner) : owner(owner) {}
    void onDevicePointerDown(int id, float x, float y) override {
        if (owner) owner->onDevicePointerDown(id, x, y);
    }
    void onDevicePointerUp(int id, float x, float y) override {
        if (owner) owner->onDevicePointerUp(id, x, y);
    }
    void renderNative(engine::RenderSupport& support) override {
        if (owner) owner->renderNative(support);
    }
    void onViewportChanged(const engine::Rectangle& before, const engine::Rectangle& after) override {
        if (owner) owner->onViewportChanged(before, after);
    }
    // Not owning. The stage can share the layer beyond the life of the art, so ~MapCountries sets
    // this to null and each forwarder tests it first.
    MapCountries* owner;
};

namespace {

// Silhouettes are drawn sharp up to the largest zoom, within a texture size every renderer takes.
constexpr float SILHOUETTE_DENSITY = 2;
// Lies well under the 8192-pixel side limit of MapArtData::rasterize, so a large shape gets a
// lower density instead of an empty picture.
constexpr float SILHOUETTE_MAX_PIXELS = 2048;
constexpr float OUTLINE_WIDTH = 1.5f;  // device pixels
constexpr int DISC_SEGMENTS = 32;

// One segment as a thin quad of solid colour.
void addSegment(std::vector<engine::Vertex>& v, std::vector<int>& idx, engine::Point a, engine::Point b,
                std::uint32_t rgb, std::uint8_t alpha) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Two equal points have no direction, and the normal below would divide by zero.
    if (len <= 0) return;
    // The unit normal times half the width. From (0,0) to (10,0) it is (0, 0.75), so the quad
    // reaches from y = -0.75 to y = 0.75, 1.5 pixels across.
    const float nx = -dy / len * OUTLINE_WIDTH / 2, ny = dx / len * OUTLINE_WIDTH / 2;
    // Taken before the four vertices are pushed: indices count from the start of the shared array,
    // which already holds earlier segments.
    const int base = static_cast<int>(v.size());
    const auto vertex = [&](float x, float y) {
        engine::Vertex e;
        e.x = x;
        e.y = y;
        e.r = static_cast<std::uint8_t>(rgb >> 16);
        e.g = static_cast<std::uint8_t>(rgb >> 8);
        e.b = static_cast<std::uint8_t>(rgb);
        e.a = alpha;
        v.push_back(e);
    };
    vertex(a.x + nx, a.y + ny);
    vertex(b.x + nx, b.y + ny);
    vertex(a.x - nx, a.y - ny);
    vertex(b.x - nx, b.y - ny);
    // Two triangles that share the diagonal between the second and third vertex.
    idx.insert(idx.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
}

// Draws closed polylines given in local units at the art's placement, skipping what lies off the output
// and merging steps shorter than a pixel.
void drawRings(engine::RenderSupport& support, const MapCountries& art,
               const std::vector<std::vector<engine::Point>>& rings, std::uint32_t rgb, std::uint8_t alpha) {
    const engine::Rectangle output{0, 0, static_cast<float>(support.renderer().outputWidth()),
                                   static_cast<float>(support.renderer().outputHeight())};
    std::vector<engine::Vertex> v;
    std::vector<int> idx;
    for (const auto& ring : rings) {
        if (ring.size() < 2) continue;
        // Starting at the last point makes the first step the closing edge, so rings need not
        // repeat their first point.
        engine::Point from = art.localToDevice(ring.back());
        for (const engine::Point& p : ring) {
            const engine::Point to = art.localToDevice(p);
            // A skipped point leaves `from` where it was, so short steps add up: with steps of 0.4
            // pixel along a line, the third one, at 1.2, is drawn. The last point, recognised by
            // its address, is exempt so that the ring closes exactly where it began.
            if (std::abs(to.x - from.x) + std::abs(to.y - from.y) < 1 && &p != &ring.back()) continue;
            // The extra pixel gives level and upright segments a box with some area for the
            // intersection test.
            const engine::Rectangle box{std::min(from.x, to.x), std::min(from.y, to.y),
                                        std::abs(to.x - from.x) + 1, std::abs(to.y - from.y) + 1};
            if (box.intersects(output)) addSegment(v, idx, from, to, rgb, alpha);
            from = to;
        }
    }
    if (!v.empty())
        support.batchTriangles(v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()),
                               nullptr);
}

}  // namespace

MapCountries::MapCountries()
    : framework::SingleInstance<MapCountries>(
          "Instantiation failed: Use MapCountries.instance instead of new."),
      _layer(std::make_shared<Layer>(this)) {}

MapCountries::~MapCountries() {
    // Cleared before detaching, so a layer that someone still holds can no longer call into the
    // art being destroyed.
    _layer->owner = nullptr;
    detach();
}

// The first successful load wins; later calls return at once. Parsing finishes before setArt runs,
// so an exception leaves the art unloaded and a later call can try again.
void MapCountries::load(const framework::IDataSet& data) {
    if (_art) return;
    const auto* embedded = dynamic_cast<const EmbeddedData*>(&data);
    std::span<const unsigned char> bytes;
    // Embedded data is read in place. Other data sets, and embedded ones that give no bytes here,
    // go through text() below.
    if (embedded) bytes = embedded->bytes(MapArtData::EMBEDDED_NAME);
    if (bytes.empty()) {
        if (!data.has(MapArtData::EMBEDDED_NAME))
            throw std::runtime_error(std::string(MapArtData::EMBEDDED_NAME) +
                                     ": the country map art is missing");
        // The named string keeps the characters alive while parse reads them through the span.
        const std::string text = data.text(MapArtData::EMBEDDED_NAME);
        setArt(MapArtData::parse({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                 MapArtData::EMBEDDED_NAME));
        return;
    }
    setArt(MapArtData::parse({bytes.data(), bytes.size()}, MapArtData::EMBEDDED_NAME));
}

void MapCountries::ensureLoaded() {
    if (_art) return;
    load(GlobalContent::EMBEDDED_DATA ? *GlobalContent::EMBEDDED_DATA : EmbeddedData::builtIn());
}

// Replaces the shapes and rebuilds the name table. Earlier pointers from country() become invalid,
// and waiting presses are dropped because they were tested against the previous shapes. Null art
// leaves the table empty and loaded() false.
void MapCountries::setArt(std::shared_ptr<const MapArtData> art) {
    engine::Redraw::request();
    _art = std::move(art);
    _countries.clear();
    _presses.clear();
    if (!_art) return;
    for (int i = 0; i < _art->count(); ++i) {
        MapCountry c;
        c.name = _art->name(i);
        c.shape = i;
        c.bounds = _art->bounds(i);
        c.focusBounds = _art->focusBounds(i);
        c.hitbox = _art->hasHitbox(i);
        // The key is copied from c.name before the value is moved, because a pair builds its first
        // member first. If a name occurs twice, emplace keeps the shape with the lower index.
        _countries.emplace(c.name, std::move(c));
    }
}

// The map's transparent comparison looks the view up without building a string. The result points
// into the table and lasts until the next setArt.
const MapCountry* MapCountries::country(std::string_view name) const {
    auto it = _countries.find(name);
    return it == _countries.end() ? nullptr : &it->second;
}

// Attaching to the current stage again does nothing. Otherwise the old stage is left first, so the
// layer is never registered through here on two stages at once.
void MapCountries::attachTo(engine::Stage& stage) {
    if (auto current = _stage.lock(); current.get() == &stage) return;
    detach();
    stage.addNativeLayer(_layer);
    _stage = stage.sharedAs<engine::DisplayObject>();
}

void MapCountries::detach() {
    // The weak pointer lets the stage die first; then there is nothing to remove. It is stored as
    // a DisplayObject, hence the cast back.
    if (auto s = _stage.lock())
        if (auto* stage = dynamic_cast<engine::Stage*>(s.get())) stage->removeNativeLayer(_layer.get());
    _stage.reset();
}

bool MapCountries::attached() const {
    return !_stage.expired();
}

void MapCountries::setVisible(bool v) {
    // The native layer draws outside the display tree: its changes ask for the redraw themselves.
    if (v != _visible) engine::Redraw::request();
    _visible = v;
    // A press made before the art was hidden never pairs with a release made after.
    if (!v) _presses.clear();
}

void MapCountries::setPlacement(float x, float y, float scale) {
    // An unchanged placement asks for no redraw, so repeating the same call does not keep the
    // screen busy.
    if (x != _x || y != _y || scale != _scale) engine::Redraw::request();
    _x = x;
    _y = y;
    _scale = scale;
}

void MapCountries::setShowOutlines(bool v) {
    if (v != _showOutlines) engine::Redraw::request();
    _showOutlines = v;
}

void MapCountries::fitToMap(const engine::DisplayObject& map) {
    // The map's local origin and scale on the stage, then the stage's view port in device pixels.
    const engine::Matrix m = map.getTransformationMatrix(nullptr);
    // These values serve a map that is not on a stage: no offset and one device pixel per stage
    // unit.
    float vx = 0, vy = 0, csf = 1;
    auto* self = const_cast<engine::DisplayObject&>(map).stage();
    if (self) {
        vx = self->viewport().x;
        vy = self->viewport().y;
        csf = self->contentScaleFactor();
    }
    // With a viewport at x = 100, a content scale of 2, m.tx = 30 and m.a = 0.5, x becomes 160 and
    // the scale 1. Only m.a is read, so the map must be unrotated and scaled equally on both axes.
    setPlacement(vx + m.tx * csf, vy + m.ty * csf, m.a * csf);
}

void MapCountries::onViewportChanged(const engine::Rectangle& before, const engine::Rectangle& after) {
    // The art lies over the map, which lies on the stage: each device placement moves and scales with
    // the stage, the base view's too. Presses made before the change are forgotten.
    if (before.width <= 0 || before.height <= 0) return;
    // The width ratio serves both axes. If the viewport goes from x = 0, width 800 to x = 100,
    // width 1600, k is 2: a placement at x = 50 moves to 200 and a scale of 1.5 becomes 3.
    const float k = after.width / before.width;
    const auto move = [&](float& x, float& y, float& scale) {
        x = after.x + (x - before.x) * k;
        y = after.y + (y - before.y) * k;
        scale *= k;
    };
    move(_x, _y, _scale);
    move(originalX, originalY, originalScale);
    _presses.clear();
}

// Exact inverse of localToDevice; the scale must not be zero.
engine::Point MapCountries::deviceToLocal(engine::Point device) const {
    return {(device.x - _x) / _scale, (device.y - _y) / _scale};
}

engine::Point MapCountries::localToDevice(engine::Point local) const {
    return {_x + local.x * _scale, _y + local.y * _scale};
}

engine::Rectangle MapCountries::deviceBounds(std::string_view name) const {
    const MapCountry* c = country(name);
    if (!c) return {};
    // The main land, not the full drawing, so remote islands do not widen the box.
    const engine::Rectangle& b = c->focusBounds;
    return {_x + b.x * _scale, _y + b.y * _scale, b.width * _scale, b.height * _scale};
}

std::shared_ptr<engine::Image> MapCountries::getCountryImage(std::string_view name) const {
    const MapCountry* c = country(name);
    if (!c || !_art || c->bounds.isEmpty()) return nullptr;
    const float longest = std::max(c->bounds.width, c->bounds.height);
    // With a longest side of 1000 units and a scale factor of 2, the wish is 4 pixels per unit,
    // but the cap gives 2.048, which makes that side 2048 pixels.
    const float density = std::min(SILHOUETTE_DENSITY * static_cast<float>(GameContext::stage().scaleFactor),
                                   SILHOUETTE_MAX_PIXELS / longest);
    MapArtData::Pixels px = _art->rasterize(c->shape, density);
    if (px.rgba.empty()) return nullptr;
    engine::TextureOptions options;
    // Dividing the pixels by the same density brings the image back to its size in map-local
    // units, whichever limit was chosen above.
    options.scale = density;
    auto texture = engine::Texture::fromPixels(px.rgba.data(), px.width, px.height, options);
    // Rasterised white: what a +1 brightness filter makes of the drawing, without a pass every frame.
    auto image = std::make_shared<engine::Image>(texture);
    image->setName(std::string(name) + "_highlight");
    return image;
}

void MapCountries::renderNative(engine::RenderSupport& support) {
    if (!_showOutlines || !_visible || !_art) return;
    // Kept in local units, so a new placement needs no new geometry; drawRings converts the points
    // at each draw.
    if (_outlines.empty()) {
        for (int i = 0; i < _art->count(); ++i) {
            for (auto& ring : _art->rings(i)) _outlines.push_back(std::move(ring));
            for (const MapArtData::Disc& d : _art->discs(i)) {
                auto& circle = _touchAreas.emplace_back();
                // The circle becomes a 32-sided polygon. Step k = 8 is a quarter turn, which puts
                // the point one radius from the centre along y.
                for (int k = 0; k < DISC_SEGMENTS; ++k) {
                    const float a = static_cast<float>(k) * 6.2831853f / DISC_SEGMENTS;
                    circle.push_back(
                        {d.centre.x + d.radius * std::cos(a), d.centre.y + d.radius * std::sin(a)});
                }
            }
        }
    }
    // Touch areas go first so that the country outlines stay visible on top of them.
    drawRings(support, *this, _touchAreas, 0xff8c1a, 200);
    drawRings(support, *this, _outlines, 0xd0102a, 230);
}

void MapCountries::onDevicePointerDown(int id, float x, float y) {
    if (!_visible || !_art) return;
    const engine::Point local = deviceToLocal({x, y});
    // A press that misses land and touch areas also forgets an older press of the same pointer, so
    // its release cannot count as a tap.
    if (_art->shapeAt(local).shape < 0) {
        _presses.erase(id);
        return;
    }
    // Kept in map-local units, as the click distance is: at a scale of 2, the limit of 20 units
    // spans 40 device pixels.
    _presses[id] = local;
}

void MapCountries::onDevicePointerUp(int id, float x, float y) {
    if (!_visible || !_art) return;
    auto press = _presses.find(id);
    if (press == _presses.end()) return;
    const engine::Point pressed = press->second;
    // Removed before the tests below, so a press is used up even when its release is rejected.
    _presses.erase(press);
    const engine::Point local = deviceToLocal({x, y});
    // The shape under the release is the one reported, even if the press began on a neighbouring
    // shape.
    const MapArtData::Hit hit = _art->shapeAt(local);
    if (hit.shape < 0) return;
    // Each axis is tested alone: a move of (19, 19) is still a tap, while (20, 0) is not.
    if (std::abs(local.x - pressed.x) >= PX_MAX_DISTANCE_FOR_CLICK ||
        std::abs(local.y - pressed.y) >= PX_MAX_DISTANCE_FOR_CLICK)
        return;
    // The event carries the release point in device pixels, not in map units.
    MapArtTouchEvent e(TOUCH, _art->name(hit.shape), hit.hitbox, x, y);
    dispatchEvent(e);
}

}  // namespace app
