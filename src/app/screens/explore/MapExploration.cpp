/*
 * Puts a world map into a parent container and steers its zooms. A tap on a country, or a call to
 * showCountry, marks the country as waiting to blink and starts a zoom; the zoom-complete event
 * then plays the blink. With a full-stage frame the map frames the country itself, otherwise
 * zoomFramed works out a rectangle for the zoomer. Boxes and points are stage coordinates of the
 * current view, so they hold only until the map moves.
 */
#include "app/screens/explore/MapExploration.h"

#include "app/events/MapTouchEvent.h"
#include "app/game/GameContext.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Zoom.h"

#include "framework/events/WheelHandler.h"

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// A place is shown at this share of the largest zoom.
constexpr float PLACE_ZOOM = 1.0f;

engine::Point centreOf(const engine::Rectangle& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace

MapExploration::MapExploration(engine::DisplayObjectContainer& parent) {
    _map = std::make_shared<Map>();
    parent.addChildAt(_map, 0);
    _map->setTouchable(true);
    _map->setZoomable(true);
    if (_map->wheelHandler()) _map->wheelHandler()->setEnabled(true);
    _map->addEventListener(
        Map::GAME_MAP_TOUCHED, [this](engine::Event& e) { onMapTouched(e); }, _lifetime.token());
    if (Zoom* z = _map->zoomer())
        z->addEventListener(
            Zoom::ZOOM_COMPLETE, [this](engine::Event&) { onZoomComplete(); }, _lifetime.token());
}

MapExploration::~MapExploration() {
    // The listeners capture this, and the map is shared with its parent and may outlive this
    // object, so their lifetime has to end here.
    _lifetime.end();
}

bool MapExploration::zooming() const {
    return _map && _map->zoomer() && _map->zoomer()->zooming() != Zoom::IDLE;
}

engine::Rectangle MapExploration::frameRect() const {
    const auto& stage = GameContext::stage();
    const engine::Rectangle whole{0, 0, static_cast<float>(stage.width), static_cast<float>(stage.height)};
    if (!_frame || _frame->isEmpty()) return whole;
    return _frame->intersection(whole);
}

bool MapExploration::fullStageFrame() const {
    const auto& stage = GameContext::stage();
    const engine::Rectangle f = frameRect();
    return f.x <= 0 && f.y <= 0 && f.width >= static_cast<float>(stage.width) &&
           f.height >= static_cast<float>(stage.height);
}

void MapExploration::onMapTouched(engine::Event& e) {
    auto* touch = dynamic_cast<MapTouchEvent*>(&e);
    if (!touch || !touch->country()) return;
    _lastCountry = touch->country();
    _lastPosition = touch->position();
    // A copy, so that the name stays intact should the callback change _lastCountry.
    const std::string country = *_lastCountry;
    if (_onCountry) _onCountry(country, touch->position());
    showCountry(country);
}

void MapExploration::showCountry(const std::string& country) {
    if (!_map || !_map->zoomer()) return;
    _lastCountry = country;
    _pendingBlink = country;
    if (fullStageFrame()) {
        _map->zoomToCountry(country);
        return;
    }
    const engine::Rectangle box = _map->getCountryMCBounds(country);
    if (box.isEmpty()) {
        engine::Log::warning("Map exploration: no shape for " + country);
        // No zoom follows, so a name left waiting would blink at the end of some later, unrelated
        // zoom.
        _pendingBlink.reset();
        return;
    }
    Zoom& z = *_map->zoomer();
    // The lower limit is the base scale, not the current one: going from a small country to a
    // large one may therefore zoom out.
    if (!zoomFramed(box, COUNTRY_FILL, z.baseScale().value_or(_map->scaleX()))) {
        // As large as the view at the base scale: the whole world frames it best.
        if (z.zoomed() || std::abs(_map->scaleX() - z.baseScale().value_or(_map->scaleX())) > 1e-3f)
            zoomOutToBase();
        else
            onZoomComplete();
    }
}

void MapExploration::zoomToPlace(double longitude, double latitude) {
    if (!_map || !_map->zoomer()) return;
    Zoom& z = *_map->zoomer();
    // Checked before the blink is dropped, so a refused call leaves the running zoom's blink in
    // place.
    if (z.zooming() != Zoom::IDLE) return;
    _pendingBlink.reset();
    const engine::Point p = _map->getPlanar(longitude, latitude);
    const float s = _map->scaleX();
    // A box around the place whose framing scale is the zoom wanted.
    const engine::Rectangle f = frameRect();
    const float target = std::max(s, z.maxScale() * PLACE_ZOOM);
    // With a frame 600 on its shorter side, scale 1 and target 4, the side is 150; zoomFramed then
    // gets 600 / 150 * 1 = 4 back. Passing the current scale as the lower limit means that this
    // never zooms out.
    const float side = std::min(f.width, f.height) * s / target;
    zoomFramed({p.x - side / 2, p.y - side / 2, side, side}, 1.0f, s);
}

bool MapExploration::zoomFramed(const engine::Rectangle& box, float fill, float minScale) {
    Zoom& z = *_map->zoomer();
    const auto& stage = GameContext::stage();
    const float W = static_cast<float>(stage.width), H = static_cast<float>(stage.height);
    const engine::Rectangle f = frameRect();
    const float s = _map->scaleX();
    const float base = z.baseScale().value_or(s);
    // The tighter of the two directions decides. For a 1000x600 frame, a 200x100 box, scale 1 and
    // fill 0.8 this is min(5, 6) * 0.8 = 4. The 1e-3 floor avoids dividing by zero for a flat box.
    const float wanted =
        s * std::min(f.width / std::max(box.width, 1e-3f), f.height / std::max(box.height, 1e-3f)) * fill;
    const float target = std::clamp(wanted, std::max(base, minScale), z.maxScale());
    // Both values are tested: a wish for a much closer view still zooms when only the map's
    // largest scale holds the target down.
    if (target < base * MIN_ZOOM_GAIN && wanted < base * MIN_ZOOM_GAIN) return false;
    // The zoom brings the rectangle's centre to the stage's centre at scale target; the box's centre
    // then lies at the frame's centre.
    const float k = target / s;
    const engine::Point c = centreOf(box);
    const engine::Point fc = centreOf(f);
    // Frame offsets are stage pixels after the zoom, hence the division by k. With a stage 1000
    // wide, a frame centred at 600, k = 2 and the box at 300, rc.x is 250, and the box lands at
    // 500 + (300 - 250) * 2 = 600.
    engine::Point rc{c.x - (fc.x - W / 2) / k, c.y - (fc.y - H / 2) / k};
    // The picture keeps covering the stage: near its edges the place lies off the frame's centre.
    const engine::Point topLeft = _map->localToGlobal({0, 0});
    const engine::Point bottomRight =
        _map->localToGlobal({static_cast<float>(Map::MAP_WIDTH), static_cast<float>(Map::MAP_HEIGHT)});
    // std::clamp needs lo <= hi; the limits cross when the scaled picture is smaller than the
    // stage, and the value is then left alone.
    const auto keep = [](float v, float lo, float hi) { return lo <= hi ? std::clamp(v, lo, hi) : v; };
    rc.x = keep(rc.x, topLeft.x + (W / 2) / k, bottomRight.x - (W / 2) / k);
    rc.y = keep(rc.y, topLeft.y + (H / 2) / k, bottomRight.y - (H / 2) / k);
    const float rw = W / k, rh = H / k;
    // Taken before zoomTo, while c still matches the view on stage.
    const engine::Point baseCentre = _map->getOriginalPosInGlobal(c);
    z.zoomTo(std::nullopt, engine::Rectangle{rc.x - rw / 2, rc.y - rh / 2, rw, rh});
    // The next zoom-out (the wheel's) goes back to the base view about the place.
    z.setPreviousScale(base);
    z.setLastZoomInPositionGlobal(baseCentre);
    return true;
}

void MapExploration::zoomOutToWorld() {
    if (zooming()) return;
    _pendingBlink.reset();
    zoomOutToBase();
}

// Leaves _pendingBlink alone, because showCountry relies on it surviving this zoom; zoomOutToWorld
// clears it first.
void MapExploration::zoomOutToBase() {
    if (!_map || !_map->zoomer()) return;
    Zoom& z = *_map->zoomer();
    if (z.zooming() != Zoom::IDLE) return;
    const engine::Point centre{static_cast<float>(GameContext::stage().width) / 2,
                               static_cast<float>(GameContext::stage().height) / 2};
    // Whatever the player did since, the zoom-out ends at the base view.
    z.setPreviousScale(z.baseScale());
    z.setLastZoomInPositionGlobal(_map->getOriginalPosInGlobal(centre));
    _map->zoomOut(centre);
}

void MapExploration::onZoomComplete() {
    if (!_map) return;
    if (_pendingBlink) {
        // Copied out, since the reset destroys the stored string.
        const std::string name = *_pendingBlink;
        _pendingBlink.reset();
        _map->showCountry(name, MapCountries::instance().getCountryImage(name));
        // Only country records blink; a territory is only framed.
        engine::Log::info("Map explorer: " + name +
                          (_map->highlight(name) ? " blinks" : " is shown (no blink)"));
    }
}

void MapExploration::addState(nlohmann::json& s) const {
    if (!_map) return;
    s["map"] = {{"scale", _map->scaleX()},  {"x", _map->x()},           {"y", _map->y()},
                {"pivotX", _map->pivotX()}, {"pivotY", _map->pivotY()}, {"touchable", _map->touchable()}};
    if (const Zoom* z = _map->zoomer()) {
        s["zoom"] = {
            {"zooming", z->zooming()},
            {"zoomed", z->zoomed()},
            {"fingers", z->fingers()},
            {"zoomScale", z->zoomScale()},
            {"maxScale", z->maxScale()},
            {"baseScale", z->baseScale() ? nlohmann::json(*z->baseScale()) : nlohmann::json(nullptr)},
            {"firstZoom", z->firstZoom()},
            {"enabled", z->enabled()}};
    }
    // The entry is left out unless the last country has a highlight now; alpha is rounded to three
    // decimals, so 0.70711 is reported as 0.707.
    if (_lastCountry)
        if (const engine::Image* h = _map->highlight(*_lastCountry))
            s["highlight"] = {{"country", *_lastCountry}, {"alpha", std::round(h->alpha() * 1000) / 1000.0}};
    const MapCountries& art = MapCountries::instance();
    s["mapCountries"] = {{"visible", art.visible()},
                         {"x", art.x()},
                         {"y", art.y()},
                         {"scale", art.scale()},
                         {"showOutlines", art.showOutlines()}};
}

}  // namespace app
