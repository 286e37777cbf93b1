/*
 * Shows the explorer screen: the map at the bottom, a name pill and two round buttons above it.
 * Taps reach the screen through the exploration object's callback, which sets the label before the
 * zoom starts. The back key and the zoom-out button share one path that resets both map and label.
 * The outline setting lives in the shared MapCountries instance, so the tick is drawn from there
 * and teardown switches it off. A plain pointer to the current screen lets outside code ask for
 * its state.
 */
#include "app/screens/explore/ScreenExploreMap.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Zoom.h"
#include "app/screens/explore/MapExploration.h"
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

// Does not own the screen: set in initialize, cleared in _destroy and again in the destructor in
// case _destroy did not run.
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
    // Cleared only if it still points here, since a newer explorer may have taken the place.
    if (g_current == this) g_current = nullptr;
}

ScreenExploreMap* ScreenExploreMap::current() {
    return g_current;
}

void ScreenExploreMap::initialize() {
    g_current = this;
    // Created before the controls, which are added later and so lie above the map.
    _exploration = std::make_unique<MapExploration>(*this);
    _exploration->setOnCountryTapped([this](const std::string& country, engine::Point) {
        // The country's name doubles as its translation key.
        setLabel(framework::T::instance().trans(country));
    });
    _pausableElements.push_back(_exploration->mapPtr());

    buildControls();
    setBackBtnHandler([this] { zoomOutToWorld(); });
}

Map* ScreenExploreMap::map() const {
    return _exploration ? _exploration->map() : nullptr;
}

const std::optional<std::string>& ScreenExploreMap::lastTappedCountry() const {
    // Static, because the caller gets a reference that must stay valid after the function returns.
    static const std::optional<std::string> none;
    return _exploration ? _exploration->lastCountry() : none;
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
    // The paddings come off both sides: the fallback pill of 460x92 leaves 392x72 for the text.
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
    // One missing texture leaves out both buttons, and their members stay null.
    if (!zoomOutTexture || !outlinesTexture) return;  // the back key still zooms out
    // Buttons are laid out from the right edge inwards, each scaled before its width is read. For
    // W = 1000 and buttons 80 wide, the first sits at 1000 - 12 - 80 = 908 and the second at 908 -
    // 12 - 80 = 816.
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
        // The badge is placed in the button's own unscaled coordinates, so the scale is divided
        // out: a width of 75 gives 100. A badge of 40x40 then sits at (68, -8), a fifth of it past
        // the top right corner.
        const float side = _outlinesButton->width() / BUTTON_SCALE;
        badge->setPosition(side - badge->width() * 0.8f, -badge->height() * 0.2f);
        badge->setTouchable(false);
        badge->setName("outlinesOnBadge");
        // Held weakly: the button owns the badge, and the pointer simply expires with it.
        _outlinesOn = badge;
        _outlinesButton->addChild(badge);
    }
    _outlinesButton->addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event&) {
            auto& art = MapCountries::instance();
            // The setting is flipped first, as showOutlinesState reads it back to show or hide the
            // tick.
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

void ScreenExploreMap::setLabel(const std::string& text) {
    // The cast of a null label is null too, so a call without a label does nothing.
    if (auto* field = dynamic_cast<engine::TextField*>(_label.get())) field->setText(text);
}

void ScreenExploreMap::zoomOutToWorld() {
    // Tested here as well as in the exploration: otherwise the label would say "WORLD" while the
    // map ignored the request.
    if (!_exploration || _exploration->zooming()) return;
    _exploration->zoomOutToWorld();
    setLabel(framework::T::instance().trans("WORLD"));
}

nlohmann::json ScreenExploreMap::state() const {
    nlohmann::json s;
    const std::optional<std::string> none;
    const auto& country = _exploration ? _exploration->lastCountry() : none;
    s["lastTappedCountry"] = country ? nlohmann::json(*country) : nlohmann::json(nullptr);
    s["lastTappedName"] =
        country ? nlohmann::json(framework::T::instance().trans(*country)) : nlohmann::json(nullptr);
    // One branch is a temporary, so this binds to a copy that lives to the end of the function.
    const auto& position = _exploration ? _exploration->lastPosition() : std::optional<engine::Point>();
    s["lastTapPosition"] = position ? point(*position) : nlohmann::json(nullptr);
    if (_exploration) _exploration->addState(s);
    return s;
}

// The exploration goes before the base class tears down the children, because its listeners sit on
// the map. The pointer to the current screen is cleared first, so state requests no longer find
// this one.
void ScreenExploreMap::_destroy() {
    if (g_current == this) g_current = nullptr;
    _exploration.reset();
    _label.reset();
    _zoomOutButton.reset();
    _outlinesButton.reset();
    _outlinesOn.reset();
    // Outlines would otherwise stay on after the explorer closes; hasInstance avoids asking for an
    // instance during teardown when there is none.
    if (MapCountries::hasInstance()) MapCountries::instance().setShowOutlines(false);
    framework::KelvoScreen::_destroy();
}

}  // namespace app
