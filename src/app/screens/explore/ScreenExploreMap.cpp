#include "app/screens/explore/ScreenExploreMap.h"

#include "app/events/MapTouchEvent.h"
#include "app/game/GlobalContent.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Zoom.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/events/WheelHandler.h"
#include "framework/utils/T.h"

#include "engine/core/Log.h"
#include "engine/core/Rectangle.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/input/TouchEvent.h"
#include "engine/text/TextField.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace app {

namespace {

ScreenExploreMap* g_current = nullptr;

constexpr float BAR_HEIGHT = 64;
constexpr std::uint32_t BAR_COLOR = 0x1f3b57;
constexpr std::uint32_t TEXT_COLOR = 0xffffff;
constexpr float BUTTON_WIDTH = 200;

nlohmann::json point(engine::Point p) {
    return {{"x", p.x}, {"y", p.y}};
}

}  // namespace

ScreenExploreMap::ScreenExploreMap() {
    setName(ID);
}

ScreenExploreMap::~ScreenExploreMap() {
    if (g_current == this) g_current = nullptr;
}

ScreenExploreMap* ScreenExploreMap::current() {
    return g_current;
}

void ScreenExploreMap::initialize() {
    g_current = this;
    _map = std::make_shared<Map>();
    addChild(_map);
    _map->setTouchable(true);
    _map->setZoomable(true);
    if (_map->wheelHandler()) _map->wheelHandler()->setEnabled(true);
    _map->addEventListener(Map::GAME_MAP_TOUCHED, [this](engine::Event& e) { onMapTouched(e); });
    if (Zoom* z = _map->zoomer())
        listenTo(*z, Zoom::ZOOM_COMPLETE, [this](engine::Event&) { onZoomComplete(); });
    _pausableElements.push_back(_map);

    const float W = static_cast<float>(GlobalContent::STAGE_WIDTH);
    auto bar = std::make_shared<engine::Quad>(W, BAR_HEIGHT, BAR_COLOR);
    bar->setAlpha(0.85f);
    bar->setTouchable(false);
    bar->setName("explorerBar");
    addChild(bar);
    _label = makeText(W - BUTTON_WIDTH - 40, BAR_HEIGHT, framework::T::instance().trans("WORLD"),
                      Fonts::simplyfont_title, 34, TEXT_COLOR, "countryName");
    _label->setX(20);
    addChild(_label);

    _zoomOutButton = std::make_shared<engine::Sprite>();
    _zoomOutButton->setName("zoomOutButton");
    auto face = std::make_shared<engine::Quad>(BUTTON_WIDTH, BAR_HEIGHT - 16, 0xf2b33d);
    _zoomOutButton->addChild(face);
    _zoomOutButton->addChild(makeText(BUTTON_WIDTH, BAR_HEIGHT - 16, "-", Fonts::simplyfont_title, 40,
                                      TEXT_COLOR, "zoomOutLabel"));
    _zoomOutButton->setPosition(W - BUTTON_WIDTH - 12, 8);
    _zoomOutButton->addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& e) {
        auto* t = dynamic_cast<engine::TouchEvent*>(&e);
        if (t && t->getTouch(_zoomOutButton.get(), engine::TouchPhase::Ended)) zoomOutToWorld();
    });
    addChild(_zoomOutButton);

    // The shapes' outlines over the picture, on and off: an outlined square as its icon.
    _outlinesButton = std::make_shared<engine::Sprite>();
    _outlinesButton->setName("outlinesButton");
    constexpr float SIDE = BAR_HEIGHT - 16;
    _outlinesButton->addChild(std::make_shared<engine::Quad>(SIDE, SIDE, 0x6fb7e0));
    const float m = 12, t = 3, inner = SIDE - 2 * m;
    for (const engine::Rectangle& r :
         {engine::Rectangle{m, m, inner, t}, engine::Rectangle{m, SIDE - m - t, inner, t},
          engine::Rectangle{m, m, t, inner}, engine::Rectangle{SIDE - m - t, m, t, inner}}) {
        auto edge = std::make_shared<engine::Quad>(r.width, r.height, 0xd0102a);
        edge->setPosition(r.x, r.y);
        _outlinesButton->addChild(edge);
    }
    _outlinesButton->setPosition(W - BUTTON_WIDTH - 24 - SIDE, 8);
    _outlinesButton->addEventListener(engine::TouchEvent::TOUCH, [this](engine::Event& e) {
        auto* t = dynamic_cast<engine::TouchEvent*>(&e);
        if (!t || !t->getTouch(_outlinesButton.get(), engine::TouchPhase::Ended)) return;
        auto& art = MapCountries::instance();
        art.setShowOutlines(!art.showOutlines());
    });
    addChild(_outlinesButton);
    setBackBtnHandler([this] { zoomOutToWorld(); });
}

void ScreenExploreMap::draw() {}

void ScreenExploreMap::setLabel(const std::string& text) {
    if (auto* field = dynamic_cast<engine::TextField*>(_label.get())) field->setText(text);
}

void ScreenExploreMap::onMapTouched(engine::Event& e) {
    auto* touch = dynamic_cast<MapTouchEvent*>(&e);
    if (!touch || !touch->country()) return;
    _lastCountry = touch->country();
    _lastPosition = touch->position();
    setLabel(framework::T::instance().trans(*_lastCountry));
    _pendingBlink = _lastCountry;
    _map->zoomToCountry(*_lastCountry);
}

void ScreenExploreMap::onZoomComplete() {
    if (!_pendingBlink || !_map) return;
    const std::string name = *_pendingBlink;
    _pendingBlink.reset();
    _map->showCountry(name, MapCountries::instance().getCountryImage(name));
    engine::Log::info("Map explorer: " + name + " blinks");
}

void ScreenExploreMap::zoomOutToWorld() {
    if (!_map || !_map->zoomer()) return;
    Zoom& z = *_map->zoomer();
    if (z.zooming() != 0) return;
    _pendingBlink.reset();
    const engine::Point centre{static_cast<float>(GlobalContent::STAGE_WIDTH) / 2,
                               static_cast<float>(GlobalContent::STAGE_HEIGHT) / 2};
    // Whatever the player did since, the zoom-out ends at the base view.
    z.setPreviousScale(z.baseScale());
    z.setLastZoomInPositionGlobal(_map->getOriginalPosInGlobal(centre));
    _map->zoomOut(centre);
    setLabel(framework::T::instance().trans("WORLD"));
}

nlohmann::json ScreenExploreMap::state() const {
    nlohmann::json s;
    s["lastTappedCountry"] = _lastCountry ? nlohmann::json(*_lastCountry) : nlohmann::json(nullptr);
    s["lastTappedName"] = _lastCountry ? nlohmann::json(framework::T::instance().trans(*_lastCountry))
                                       : nlohmann::json(nullptr);
    s["lastTapPosition"] = _lastPosition ? point(*_lastPosition) : nlohmann::json(nullptr);
    if (!_map) return s;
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
    if (_lastCountry)
        if (const engine::Image* h = _map->highlight(*_lastCountry))
            s["highlight"] = {{"country", *_lastCountry}, {"alpha", std::round(h->alpha() * 1000) / 1000.0}};
    const MapCountries& art = MapCountries::instance();
    s["mapCountries"] = {{"visible", art.visible()},
                         {"x", art.x()},
                         {"y", art.y()},
                         {"scale", art.scale()},
                         {"showOutlines", art.showOutlines()}};
    return s;
}

void ScreenExploreMap::_destroy() {
    if (g_current == this) g_current = nullptr;
    _pendingBlink.reset();
    _map.reset();
    _label.reset();
    _zoomOutButton.reset();
    _outlinesButton.reset();
    if (MapCountries::hasInstance()) MapCountries::instance().setShowOutlines(false);
    framework::KelvoScreen::_destroy();
}

}  // namespace app
