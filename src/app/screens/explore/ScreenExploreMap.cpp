#include "app/screens/explore/ScreenExploreMap.h"

#include "app/events/MapTouchEvent.h"
#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Zoom.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/Half.h"
#include "framework/display/KelvoButton.h"
#include "framework/events/WheelHandler.h"
#include "framework/utils/T.h"

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace app {

namespace {

ScreenExploreMap* g_current = nullptr;

// The controls sit at the top of the stage, in the game's own pictures.
constexpr const char* BAR_TEXTURE = "ingame_quizz_question";
constexpr const char* ZOOM_OUT_TEXTURE = "round_button_return";
constexpr const char* OUTLINES_TEXTURE = "info_button";
constexpr const char* OUTLINES_ON_TEXTURE = "correct_small";
constexpr float MARGIN = 12;
constexpr float BUTTON_SCALE = 0.75f;
constexpr float NAME_SIZE = 40;
// The pill's face, inside its outline and above its shadow.
constexpr float NAME_PADDING_X = 34;
constexpr float NAME_PADDING_TOP = 6;
constexpr float NAME_PADDING_BOTTOM = 14;
constexpr std::uint32_t TEXT_COLOR = 0xffffff;

// A texture of the loaded atlases, or null (logged) when the screen's asset list lacks its atlas.
std::shared_ptr<engine::Texture> controlTexture(const char* name) {
    std::shared_ptr<engine::Texture> texture;
    if (const auto& assets = GameContext::assets()) texture = assets->getTexture(name);
    if (!texture)
        engine::Log::warning(std::string("Map explorer: texture \"") + name +
                             "\" is not loaded (its atlas is missing from the explorer's asset list)");
    return texture;
}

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
    _map->addEventListener(
        Map::GAME_MAP_TOUCHED, [this](engine::Event& e) { onMapTouched(e); }, lifetime());
    if (Zoom* z = _map->zoomer())
        listenTo(*z, Zoom::ZOOM_COMPLETE, [this](engine::Event&) { onZoomComplete(); });
    _pausableElements.push_back(_map);

    buildControls();
    setBackBtnHandler([this] { zoomOutToWorld(); });
}

void ScreenExploreMap::buildControls() {
    const float W = static_cast<float>(GameContext::stage().width);

    // The name of the last country tapped on the game's question pill, centred at the top.
    float pillW = 460, pillH = 92, pillX = static_cast<float>(framework::half(W - pillW));
    if (auto texture = controlTexture(BAR_TEXTURE)) {
        auto bar = std::make_shared<engine::Image>(texture);
        pillW = bar->width();
        pillH = bar->height();
        pillX = static_cast<float>(framework::half(W - pillW));
        bar->setPosition(pillX, MARGIN);
        bar->setTouchable(false);
        bar->setName("explorerBar");
        addChild(bar);
    }
    _label = makeText(pillW - 2 * NAME_PADDING_X, pillH - NAME_PADDING_TOP - NAME_PADDING_BOTTOM,
                      framework::T::instance().trans("WORLD"), Fonts::simplyfont_title, NAME_SIZE, TEXT_COLOR,
                      "countryName");
    // Long names ("Central African Republic") shrink to the pill instead of leaving it.
    if (auto* field = dynamic_cast<engine::TextField*>(_label.get())) field->setAutoScale(true);
    _label->setPosition(pillX + NAME_PADDING_X, MARGIN + NAME_PADDING_TOP);
    addChild(_label);

    // Round buttons at the top right: back to the whole world, and the shapes' outlines on and off.
    auto zoomOutTexture = controlTexture(ZOOM_OUT_TEXTURE);
    auto outlinesTexture = controlTexture(OUTLINES_TEXTURE);
    if (!zoomOutTexture || !outlinesTexture) return;  // the back key still zooms out
    float right = W - MARGIN;
    _zoomOutButton = std::make_shared<framework::KelvoButton>(zoomOutTexture);
    _zoomOutButton->setName("zoomOutButton");
    _zoomOutButton->setScale(BUTTON_SCALE);
    right -= _zoomOutButton->width();
    _zoomOutButton->setPosition(right, MARGIN);
    _zoomOutButton->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { zoomOutToWorld(); }, lifetime());
    addChild(_zoomOutButton);

    _outlinesButton = std::make_shared<framework::KelvoButton>(outlinesTexture);
    _outlinesButton->setName("outlinesButton");
    _outlinesButton->setScale(BUTTON_SCALE);
    right -= MARGIN + _outlinesButton->width();
    _outlinesButton->setPosition(right, MARGIN);
    // A tick in its corner while the outlines are drawn.
    if (auto tick = controlTexture(OUTLINES_ON_TEXTURE)) {
        auto badge = std::make_shared<engine::Image>(tick);
        const float side = _outlinesButton->width() / BUTTON_SCALE;
        badge->setPosition(side - badge->width() * 0.8f, -badge->height() * 0.2f);
        badge->setTouchable(false);
        badge->setName("outlinesOnBadge");
        _outlinesOn = badge;
        _outlinesButton->addChild(badge);
    }
    _outlinesButton->addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event&) {
            auto& art = MapCountries::instance();
            art.setShowOutlines(!art.showOutlines());
            showOutlinesState();
        },
        lifetime());
    addChild(_outlinesButton);
    showOutlinesState();
}

void ScreenExploreMap::showOutlinesState() {
    if (auto badge = _outlinesOn.lock()) badge->setVisible(MapCountries::instance().showOutlines());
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
    const engine::Point centre{static_cast<float>(GameContext::stage().width) / 2,
                               static_cast<float>(GameContext::stage().height) / 2};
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
    _outlinesOn.reset();
    if (MapCountries::hasInstance()) MapCountries::instance().setShowOutlines(false);
    framework::KelvoScreen::_destroy();
}

}  // namespace app
