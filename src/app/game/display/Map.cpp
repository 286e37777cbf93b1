/*
 * Converts between longitude/latitude and stage points through the map's own transform, and builds
 * zooms, country blinks and taps on that. The zoom controller is made on the first arrival on the
 * stage, so zoom calls before then return without effect. Listeners are installed at each arrival
 * and end together on removal. A tap takes two steps: the map art's event stores a point and a
 * country, then the map's own ended touch is paired with them and raises GAME_MAP_TOUCHED. The
 * shared MapCountries art is a separate object, so it is hidden while a zoom runs and refitted to
 * the map when the zoom completes.
 */
#include "app/game/display/Map.h"

#include "geo/MercatorProjection.h"

#include "app/events/MapArtTouchEvent.h"
#include "app/events/MapTouchEvent.h"
#include "app/game/GameContext.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Zoom.h"
#include "app/game/geography/Geography.h"
#include "app/utils/DisplayUtils.h"

#include "framework/events/WheelEvent.h"
#include "framework/events/WheelHandler.h"

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/input/TouchEvent.h"
#include "engine/runtime/Timer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app {

namespace {

// One tick lasts COUNTRY_BLINK_TIME / 5 = 100 ms and flips the alpha. The count is odd, so a blink
// that starts at 0.6 goes 0, 0.6, 0, 0.6, 0 and is already invisible when the image is removed.
constexpr int BLINK_TICKS = 5;
constexpr float BLINK_ALPHA = 0.6f;
/// A map art tap and the map's own touch belong together when they end this close (stage units).
constexpr float TAP_PAIRING_DISTANCE = 1;

float halfAsInteger(double v) {
    return static_cast<float>(static_cast<int>(v) >> 1);
}

// Expects a JSON array of exactly two numbers, longitude first, such as [10, 50]. On false the two
// outputs are left unwritten, so callers must not read them.
bool parsePosition(const std::string& text, double& longitude, double& latitude) {
    const auto j = engine::parseJsonOrDiscard(text);
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    longitude = j[0].get<double>();
    latitude = j[1].get<double>();
    return true;
}

}  // namespace

// Both stage listeners compare the target with the map, so an event that arrives here on behalf of
// another object, such as a child, does not run the set-up or the tear-down again.
Map::Map(EarthMap::Tiles tiles) : _earthMap(std::make_shared<EarthMap>(std::move(tiles))) {
    setName("map");
    addChild(_earthMap);
    setTouchable(false);
    addEventListener(
        engine::Event::ADDED_TO_STAGE,
        [this](engine::Event& e) {
            if (e.target() == this) onAddedToStage();
        },
        lifetime());
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE,
        [this](engine::Event& e) {
            if (e.target() == this) onRemovedFromStage();
        },
        lifetime());
}

// Defined here because the header only forward-declares WheelHandler, and destroying the
// unique_ptr to it needs the complete type.
Map::~Map() = default;

float Map::stageWidth() {
    return static_cast<float>(GameContext::stage().width);
}
float Map::stageHeight() {
    return static_cast<float>(GameContext::stage().height);
}

float Map::currentScale() const {
    return scaleX();
}

// --- projection ---

// One projection for the picture, the map art and the map: the geography library's, on the same square.
static_assert(Map::MAP_WIDTH == geo::MercatorProjection::MAP_SIZE && Map::MAP_HEIGHT == Map::MAP_WIDTH);
static_assert(Map::Y_OFFSET == geo::MercatorProjection::Y_OFFSET);

engine::Point Map::projectLocal(double longitude, double latitude) {
    const geo::Vec2 p = geo::MercatorProjection(MAP_WIDTH, MAP_HEIGHT).toLocal(longitude, latitude);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

void Map::unprojectLocal(double x, double y, double& longitude, double& latitude) {
    const geo::Vec2 ll = geo::MercatorProjection(MAP_WIDTH, MAP_HEIGHT).toLongLat({x, y});
    longitude = ll.x;
    latitude = ll.y;
}

// The result holds for the current position and scale only; a stage point kept across a zoom or
// pan no longer marks the same place.
engine::Point Map::getPlanar(double longitude, double latitude) const {
    return localToGlobal(projectLocal(longitude, latitude));
}

// Mercator x depends on longitude alone, so any latitude would do. This, like getPlanarY, relies
// on the map not being rotated.
float Map::getPlanarX(double longitude) const {
    return getPlanar(longitude, 0).x;
}
float Map::getPlanarY(double latitude) const {
    return getPlanar(0, latitude).y;
}

// The degrees are narrowed to float here; getLong and getLat keep them in double.
engine::Point Map::getLongLat(float x, float y) const {
    const engine::Point local = globalToLocal({x, y});
    double longitude, latitude;
    unprojectLocal(local.x, local.y, longitude, latitude);
    return {static_cast<float>(longitude), static_cast<float>(latitude)};
}

double Map::getLong(float x) const {
    const engine::Point local = globalToLocal({x, 0});
    double longitude, latitude;
    unprojectLocal(local.x, local.y, longitude, latitude);
    return longitude;
}

double Map::getLat(float y) const {
    const engine::Point local = globalToLocal({0, y});
    double longitude, latitude;
    unprojectLocal(local.x, local.y, longitude, latitude);
    return latitude;
}

// Unprojects both points in double instead of going through getLongLat, whose float degrees would
// cost precision between close points.
double Map::getDistanceKm(engine::Point pos1, engine::Point pos2) const {
    const engine::Point a = globalToLocal(pos1), b = globalToLocal(pos2);
    double longitude1, latitude1, longitude2, latitude2;
    unprojectLocal(a.x, a.y, longitude1, latitude1);
    unprojectLocal(b.x, b.y, longitude2, latitude2);
    return greatCircleKm(longitude1, latitude1, longitude2, latitude2);
}

double Map::greatCircleKm(double longitude1, double latitude1, double longitude2, double latitude2) {
    // The haversine formula: well conditioned for the short distances a near miss gives.
    constexpr double radians = std::numbers::pi / 180;
    // About 6367.45 km, so a full great circle measures exactly EARTH_CIRCUMFERENCE.
    const double radius = EARTH_CIRCUMFERENCE / (2 * std::numbers::pi);
    const double phi1 = latitude1 * radians, phi2 = latitude2 * radians;
    const double dPhi = phi2 - phi1, dLambda = (longitude2 - longitude1) * radians;
    const double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
                     std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    // Rounding can push h just above 1 for opposite points, and asin would then return NaN. For
    // longitudes 0 and 180 on the equator h is 1, which gives half the circumference, 20003.932
    // km.
    return 2 * radius * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

float Map::getDistancePx(engine::Point longLat1, engine::Point longLat2) const {
    return DisplayUtils::distance(getPlanar(longLat1.x, longLat1.y), getPlanar(longLat2.x, longLat2.y));
}

bool Map::isPointVisible(double longitude, double latitude) const {
    if (!_zoomer || !_zoomer->zoomed()) return true;
    const float s = currentScale();
    // A padding side that is absent or 0 falls back to the default margin, so 0 cannot ask for no
    // margin. Dividing by the scale turns stage units into local ones: 105 at scale 0.5 is 210
    // local units.
    const auto margin = [s](const std::optional<double>& side, float fallback) {
        return static_cast<float>((side && *side != 0) ? *side : fallback) / s;
    };
    const engine::Point topLeft = globalToLocal({0, 0});
    const engine::Point bottomRight = globalToLocal({stageWidth(), stageHeight()});
    const engine::Point p = projectLocal(longitude, latitude);
    return p.x >= topLeft.x + margin(_visibilityPadding.left, VISIBILITY_PADDING_LEFT) &&
           p.x <= bottomRight.x - margin(_visibilityPadding.right, VISIBILITY_PADDING_RIGHT) &&
           p.y >= topLeft.y + margin(_visibilityPadding.top, VISIBILITY_PADDING_TOP) &&
           p.y <= bottomRight.y - margin(_visibilityPadding.bottom, VISIBILITY_PADDING_BOTTOM);
}

engine::Rectangle Map::getCountryMCBounds(std::string_view countryName, bool asZoomedOut) const {
    auto& art = MapCountries::instance();
    art.ensureLoaded();
    const float x = art.x(), y = art.y(), scale = art.scale();
    // The base-view box is measured by moving the shared art to its base placement for a moment.
    // The old placement has to be back before any return below, or the art would stay out of line
    // with the map.
    if (asZoomedOut) art.setPlacement(art.originalX, art.originalY, art.originalScale);
    const engine::Rectangle device = art.deviceBounds(countryName);
    if (asZoomedOut) art.setPlacement(x, y, scale);
    if (device.isEmpty()) return {};
    auto* s = const_cast<Map*>(this)->stage();
    // Without a stage the device box cannot be converted, so the caller gets the same empty
    // rectangle as for a country with no shape.
    if (!s) return {};
    const engine::Point a = DisplayUtils::deviceToStagePoint(*s, device.x, device.y);
    const engine::Point b = DisplayUtils::deviceToStagePoint(*s, device.right(), device.bottom());
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

engine::Point Map::getOriginalPosInGlobal(engine::Point pos) {
    // Read in the current view, before the transform changes below; afterwards the same stage
    // point would lie over another place.
    const engine::Point ll = getLongLat(pos.x, pos.y);
    if (!_zoomer) return getPlanar(ll.x, ll.y);
    // Position, scale and pivot together make up the transform, so all of them are set aside and
    // put back. Leaving one out would shift the map after what is meant as a mere query.
    const float x0 = x(), y0 = y(), sx = scaleX(), sy = scaleY(), px = pivotX(), py = pivotY();
    const engine::Point base = _zoomer->basePosition();
    setPosition(base.x, base.y);
    setScale(_zoomer->baseScale().value_or(sx));
    setPivotX(0);
    setPivotY(0);
    const engine::Point result = getPlanar(ll.x, ll.y);
    setPosition(x0, y0);
    setScaleX(sx);
    setScaleY(sy);
    setPivotX(px);
    setPivotY(py);
    return result;
}

engine::Point Map::getOriginalCenterInGlobal(const engine::Rectangle& rect) {
    return getOriginalPosInGlobal({rect.x + rect.width / 2, rect.y + rect.height / 2});
}

// --- highlights ---

void Map::showCountry(const std::string& name, std::shared_ptr<engine::Image> img) {
    if (!img || !Geography::instance().getCountry(name)) return;
    // A second call for the same country replaces the first image. The first timer keeps running,
    // and endBlink tells the two apart by their image.
    if (auto old = _highlights.find(name); old != _highlights.end()) {
        old->second.image->removeFromParent(true);
        _highlights.erase(old);
    }
    auto& art = MapCountries::instance();
    art.ensureLoaded();
    // The art and the picture share the same local square, so the shape's top-left corner can be
    // used directly as the position of a child of the map.
    if (const MapCountry* c = art.country(name)) img->setPosition(c->bounds.x, c->bounds.y);
    img->setAlpha(BLINK_ALPHA);
    img->setTouchable(false);
    addChild(img);
    // The wall clock, not the game clock: a blink ends even while the game is paused.
    auto timer = std::make_shared<engine::Timer>(COUNTRY_BLINK_TIME / BLINK_TICKS, BLINK_TICKS);
    std::weak_ptr<engine::Image> weakImage = img;
    timer->addEventListener(
        engine::Event::TIMER,
        [weakImage](engine::Event&) {
            auto image = weakImage.lock();
            if (image) image->setAlpha(image->alpha() > 0 ? 0.0f : BLINK_ALPHA);
        },
        lifetime());
    // A strong pointer in the timer's own listener would make the timer own itself, and it would
    // never be freed.
    std::weak_ptr<engine::Timer> weakTimer = timer;
    timer->addEventListener(
        engine::Event::TIMER_COMPLETE,
        [this, name, weakImage, weakTimer](engine::Event&) {
            // The local pointer keeps the timer alive while its entry is erased from the list.
            if (auto t = weakTimer.lock()) std::erase(_blinkTimers, t);
            endBlink(name, weakImage.lock());
        },
        lifetime());
    // Both records are in place before the timer starts, so its completion can find them.
    _highlights[name] = {img, timer};
    _blinkTimers.push_back(timer);
    timer->start();
}

void Map::endBlink(const std::string& name, const std::shared_ptr<engine::Image>& image) {
    auto it = _highlights.find(name);
    // Only the blink that owns the shown image may remove it. When a newer showCountry has
    // replaced the image, or hideCountry has dropped it, nothing is removed here but the event
    // below still goes out.
    if (it != _highlights.end() && it->second.image == image) {
        auto shown = std::move(it->second.image);
        _highlights.erase(it);
        shown->removeFromParent(true);
    }
    dispatchEventWith(COUNTRY_BLINK_COMPLETE);
}

// Erasing the entry drops one owner of the timer; _blinkTimers holds the other, which lets the
// blink run on to its completion event.
void Map::hideCountry(const std::string& name) {
    auto it = _highlights.find(name);
    if (it == _highlights.end()) return;
    auto image = std::move(it->second.image);
    _highlights.erase(it);
    image->removeFromParent(true);
}

engine::Image* Map::highlight(const std::string& name) const {
    auto it = _highlights.find(name);
    return it == _highlights.end() ? nullptr : it->second.image.get();
}

// --- zooms ---

engine::Rectangle Map::pictureBoundsOnStage() const {
    return getTransformationMatrix(nullptr).transformRect({0, 0, float(MAP_WIDTH), float(MAP_HEIGHT)});
}

void Map::zoomTo(engine::Point position, double longitudeWidth, std::optional<RegionPadding> padding) {
    if (!_zoomer) return;
    if (longitudeWidth == -1) longitudeWidth = ZOOM_LONGITUDE_WIDTH;
    // Leaving the padding out does not keep the earlier margins: it clears them, and
    // isPointVisible goes back to the defaults.
    _visibilityPadding = padding.value_or(RegionPadding{});
    // The stage width of 2 x longitudeWidth degrees at the current scale. If the default 90
    // degrees now take 1024 units, the frame is 1024 wide and starts 512 left of the position.
    const float wr = std::abs(getPlanarX(getLong(position.x) + 2 * longitudeWidth) - position.x);
    const engine::Rectangle picture = pictureBoundsOnStage();
    float left = position.x - halfAsInteger(wr);
    // Slides the frame back inside the picture without resizing it. With a picture from 0 to 1000,
    // a width of 400 and a position at 900, left goes from 700 to 600. The right edge is tested
    // last, so it wins if the frame is wider than the picture.
    if (left < picture.x) left = picture.x;
    if (left + wr > picture.right()) left = picture.right() - wr;
    // Gives the frame the stage's proportions: a width of 1024 on an 800 x 600 stage makes a
    // height of 768.
    const float hr = wr / (stageWidth() / stageHeight());
    float top = position.y - halfAsInteger(hr);
    if (top < picture.y) top = picture.y;
    if (top + hr > picture.bottom()) top = picture.bottom() - hr;
    _zoomer->zoomTo(position, engine::Rectangle{left, top, wr, hr});
}

void Map::zoomOut(engine::Point position) {
    if (_zoomer) _zoomer->zoomOut(position);
}

void Map::zoomToRegion(const std::string& regionName, std::optional<RegionFrame> frame) {
    if (!_zoomer) return;
    const GeographyElement* region = Geography::instance().getElement(regionName, Geography::TYPE_REGION);
    double longitude, latitude;
    // The position is stored as text. The order of the two tests matters, since the second
    // dereferences the region.
    if (!region || !parsePosition(region->position, longitude, latitude)) {
        engine::Log::warning("Map.zoomToRegion: no region " + regionName + " with a position");
        return;
    }
    // Set only once the region has proved usable, so a failed call leaves the earlier margins
    // alone.
    _visibilityPadding = region->padding;
    double halfWidth = region->longitudeWidth != 0 ? region->longitudeWidth : ZOOM_LONGITUDE_WIDTH;
    // The region's own position: the next zoom-out returns about it, however the view is framed.
    const engine::Point home = getPlanar(longitude, latitude);
    engine::Point c = home;
    if (frame && frame->longitudeWidth > 0) {
        c = getPlanar(frame->longitude, frame->latitude);
        longitude = frame->longitude;
        halfWidth = frame->longitudeWidth;
    }
    // The width is a half-width: the distance from the left edge to the centre is doubled, so 45
    // degrees frame 90. Unlike zoomTo, the frame is not slid back inside the picture.
    const float left = getPlanarX(longitude - halfWidth);
    const float width = (c.x - left) * 2;
    const float height = width / (stageWidth() / stageHeight());
    const float top = c.y - height / 2;
    _zoomer->zoomTo(std::nullopt, engine::Rectangle{left, top, width, height});
    // Set after zoomTo, so that these values stand whatever that call itself recorded.
    _zoomer->setPreviousScale(_zoomer->baseScale());
    _zoomer->setLastZoomInPositionGlobal(home);
}

void Map::zoomToCountry(const std::string& countryName) {
    if (!_zoomer) return;
    // The current box decides whether and how to frame the country; the base-view box only
    // supplies the point the next zoom-out returns about.
    const engine::Rectangle b = getCountryMCBounds(countryName);
    const engine::Rectangle bz = getCountryMCBounds(countryName, true);
    if (b.isEmpty()) {
        engine::Log::warning("Map.zoomToCountry: no shape for " + countryName);
        return;
    }
    const engine::Point c{bz.x + bz.width / 2, bz.y + bz.height / 2};
    // Both sizes in stage units: a country as large as the stage cannot be framed by zooming in.
    if (b.width >= stageWidth() || b.height >= stageHeight()) {
        // This zoom-out runs about the middle of the stage; the country's own centre is put in
        // place once it has finished.
        _zoomer->setLastZoomInPositionGlobal({stageWidth() / 2, stageHeight() / 2});
        std::weak_ptr<Zoom> weakZoomer = _zoomer;
        // Registered before zoomOut starts, so the completion cannot be missed. The weak pointer
        // keeps the controller from owning itself through its own listener.
        _zoomer->once(
            Zoom::ZOOM_OUT_COMPLETE,
            [weakZoomer, c](engine::Event&) {
                if (auto z = weakZoomer.lock()) z->setLastZoomInPositionGlobal(c);
            },
            lifetime());
        _zoomer->zoomOut(std::nullopt, b);
        return;
    }
    _zoomer->zoomTo(std::nullopt, b);
    _zoomer->setPreviousScale(_zoomer->baseScale());
    _zoomer->setLastZoomInPositionGlobal(c);
}

bool Map::zoomable() const {
    return _zoomer && _zoomer->enabled();
}

// Does nothing before the zoom controller exists, and the value is not remembered for later.
void Map::setZoomable(bool v) {
    if (_zoomer) _zoomer->setEnabled(v);
}

// --- life on the stage ---

void Map::onAddedToStage() {
    // The base view is worked out once; a map that comes back to the stage keeps the view it had.
    // It has to precede installListeners, which uses the zoom controller without a null check.
    if (!_initialised) {
        _initialised = true;
        initialScaling();
    }
    installListeners();
}

void Map::initialScaling() {
    auto& art = MapCountries::instance();
    art.ensureLoaded();
    const float W = stageWidth(), H = stageHeight();

    // The whole picture fits in the stage.
    DisplayUtils::fitScreenDisplayObject(*this, W, H, false);
    // Then it grows by the height of the picture below latitude -83 over the height above it; the
    // game adds that to the scale rather than multiplying by it.
    const float y83 = getPlanarY(LATITUDE_VERTICAL_LIMIT);
    const float bottom = y() + static_cast<float>(MAP_HEIGHT) * currentScale();
    // For example, with y at 0, a scale of 0.25 puts the bottom at 1024; if latitude -83 lies at
    // 960, the new scale is 0.25 + 64 / 960, about 0.317. Both heights are measured before
    // setScale changes them.
    const float s = currentScale() + (bottom - y83) / y83;
    setScale(s);
    // Centred horizontally again at the new scale.
    setX(halfAsInteger(W - static_cast<float>(MAP_WIDTH) * s));

    // The map art lies over the picture; its place at this base view is where zooms return to.
    if (engine::Stage* st = stage()) art.attachTo(*st);
    art.fitToMap(*this);
    // Recorded only after the final scale and x are set. getCountryMCBounds restores this
    // placement to measure a country in the base view.
    art.originalX = art.x();
    art.originalY = art.y();
    art.originalScale = art.scale();

    // The zoom controller never zooms out past this view nor pans beyond its edges.
    _zoomer = std::make_shared<Zoom>(sharedAs<engine::DisplayObject>(), false);
    _zoomer->minX = globalToLocal({0, 0}).x;
    _zoomer->maxX = globalToLocal({W, 0}).x;
    _zoomer->minY = y();
    _zoomer->maxY = globalToLocal({0, H}).y;
    const double leftLongitude = getLong(x());
    const float d = getPlanarX(leftLongitude + ZOOM_LONGITUDE_WIDTH) - getPlanarX(leftLongitude);
    // At this scale ZOOM_LONGITUDE_WIDTH degrees exactly fill the stage. If they take 153.6 units
    // at scale 0.3 on a stage 1024 wide, the limit is 0.3 x 1024 / 153.6 = 2.
    _zoomer->setMaxScale(s * W / d);

    // Mouse wheels zoom too.
    _wheelHandler = std::make_unique<framework::WheelHandler>(sharedAs<engine::DisplayObject>());
}

void Map::installListeners() {
    // Added after the zoom controller's own touch listener, so that it acts first on every touch.
    auto token = _listening.token();
    addEventListener(
        engine::TouchEvent::TOUCH,
        [this](engine::Event& e) {
            if (auto* t = dynamic_cast<engine::TouchEvent*>(&e)) onTouch(*t);
        },
        token);
    addEventListener(
        framework::WheelEvent::SCROLL,
        [this](engine::Event& e) {
            if (auto* w = dynamic_cast<framework::WheelEvent*>(&e)) onScroll(*w);
        },
        token);
    _zoomer->addEventListener(
        Zoom::ZOOM_IN, [this](engine::Event&) { onZoomStarted(); }, token);
    _zoomer->addEventListener(
        Zoom::ZOOM_OUT, [this](engine::Event&) { onZoomStarted(); }, token);
    _zoomer->addEventListener(
        Zoom::ZOOM_COMPLETE, [this](engine::Event&) { onZoomComplete(); }, token);
    auto& art = MapCountries::instance();
    if (engine::Stage* st = stage()) art.attachTo(*st);
    art.fitToMap(*this);
    art.setVisible(true);
    // The art is a shared instance that does not belong to the map, so the token is what cuts this
    // callback off once the map has left the stage.
    art.addEventListener(
        MapCountries::TOUCH, [this](engine::Event& e) { onMapArtTouch(e); }, token);
}

void Map::onRemovedFromStage() {
    _listening.end();
    if (_wheelHandler) _wheelHandler->setEnabled(false);
    if (MapCountries::hasInstance()) MapCountries::instance().setVisible(false);
    // A tap still waiting here must not pair with a touch made after the map comes back.
    _hasTap = false;
}

void Map::onZoomStarted() {
    MapCountries::instance().setVisible(false);
}

// The map's transform has changed since the art was hidden, so it is fitted again; otherwise its
// shapes would no longer lie over the picture.
void Map::onZoomComplete() {
    auto& art = MapCountries::instance();
    art.setVisible(true);
    art.fitToMap(*this);
}

// --- taps ---

void Map::onMapArtTouch(engine::Event& e) {
    auto* touch = dynamic_cast<MapArtTouchEvent*>(&e);
    engine::Stage* s = stage();
    if (!touch || !s || !_zoomer || _zoomer->zooming() != 0) return;
    // Converted to stage units so that onTouch can compare it with the end of its own touch.
    // Nothing is dispatched yet, because that touch has to confirm the tap.
    _tapPoint = DisplayUtils::deviceToStagePoint(*s, touch->deviceX(), touch->deviceY());
    // A release on a touch area ("hitbox") names the country it belongs to: the same shape here.
    _tapCountry = touch->shapeName();
    _hasTap = true;
}

void Map::onTouch(const engine::TouchEvent& e) {
    const auto ended = e.getTouch(this, engine::TouchPhase::Ended);
    if (!ended) return;
    // Each ended touch consumes the stored tap, paired or not, so a stale one never pairs later.
    const bool hadTap = _hasTap;
    _hasTap = false;
    if (!hadTap || !_zoomer || _zoomer->zooming() != 0 || !touchable()) return;
    const engine::Point end{ended->globalX, ended->globalY};
    // The limit itself is excluded: ends 0.5 apart make a tap, ends 1 apart do not. A touch that
    // ends elsewhere is dropped without an event.
    if (DisplayUtils::distance(end, _tapPoint) >= TAP_PAIRING_DISTANCE) return;
    MapTouchEvent touched(GAME_MAP_TOUCHED, end, _tapCountry);
    // Cleared before the event goes out, so a listener that asks for the pending country finds
    // none.
    _tapCountry.reset();
    dispatchEvent(touched);
}

void Map::onScroll(const framework::WheelEvent& e) {
    if (!_zoomer) return;
    Zoom& z = *_zoomer;
    // A positive delta zooms in. Steps are ignored during a zoom, and so is a step in when the map
    // already stands at the zoom scale.
    if (z.zooming() != 0 || (e.delta() > 0 && currentScale() == z.zoomScale())) return;
    const engine::Point p{e.stageX(), e.stageY()};
    // Untouchable until the zoom is over; then back to what it was.
    if (!_touchableBeforeWheel) {
        // Stored only while nothing is stored yet; otherwise a further step would record the false
        // set below, and the map would stay untouchable.
        _touchableBeforeWheel = touchable();
        z.once(
            Zoom::ZOOM_COMPLETE,
            [this](engine::Event&) {
                setTouchable(_touchableBeforeWheel.value_or(touchable()));
                _touchableBeforeWheel.reset();
            },
            _listening.token());
    }
    setTouchable(false);
    if (e.delta() > 0) {
        z.zoomTo(p);
        z.setPreviousScale(z.baseScale());
        // At the base scale the zoom scale is halved, for instance from 4 to 2, so a step in from
        // the base view uses a smaller one than a step from a closer view.
        if (z.baseScale() && currentScale() == *z.baseScale()) z.setZoomScale(z.zoomScale() / 2);
        z.setLastZoomInPositionGlobal(p);
        return;
    }
    // Has to be computed while the current view still holds, before zoomOut changes the transform.
    z.setLastZoomInPositionGlobal(getOriginalPosInGlobal(p));
    // Leaving the full zoom scale halves both remembered scales together: 4 and 2 become 2 and 1,
    // which keeps their ratio.
    if (currentScale() == z.zoomScale()) {
        z.setZoomScale(z.zoomScale() / 2);
        if (z.previousScale()) z.setPreviousScale(*z.previousScale() / 2);
    }
    std::weak_ptr<Zoom> weakZoomer = _zoomer;
    z.once(
        Zoom::ZOOM_OUT_COMPLETE,
        [weakZoomer, p](engine::Event&) {
            if (auto zz = weakZoomer.lock()) zz->setLastZoomInPositionGlobal(p);
        },
        _listening.token());
    z.zoomOut(p);
}

// --- pause ---

void Map::pause() {
    if (_zoomer) _zoomer->pause();
    if (MapCountries::hasInstance()) MapCountries::instance().setVisible(false);
}

void Map::resume() {
    if (_zoomer) _zoomer->resume();
    // Off the stage the art stays hidden, or it would show without the map beneath it.
    if (isOnStage()) MapCountries::instance().setVisible(true);
}

void Map::dispose() {
    // The timers go first because their completion callbacks use the map. Listeners end before the
    // zoom controller is released, and the base class is disposed of last.
    for (auto& t : _blinkTimers) t->stop();
    _blinkTimers.clear();
    _highlights.clear();
    _listening.end();
    if (_wheelHandler) _wheelHandler->setEnabled(false);
    _wheelHandler.reset();
    _zoomer.reset();
    engine::Sprite::dispose();
}

}  // namespace app
