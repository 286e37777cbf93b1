/*
 * Shows the card of a chosen country over an explorable world map and turns taps on the card into
 * zooms of that map. A country arrives either by a tap reported from the exploration or through
 * showCountry(); both paths meet in presentCard(), which settles the card's content and side, then
 * the frame for zooms, then the markers. Capital and element positions are kept as longitude and
 * latitude and projected to the stage again on each frame, so the markers follow the map. Framing
 * has to be updated before a zoom is requested, because zooms fit their target into that frame.
 */
#include "app/screens/atlas/ScreenAtlas.h"

#include "app/display/ButtonRoundBack.h"
#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"
#include "app/game/GameFlow.h"
#include "app/game/display/Map.h"
#include "app/game/geography/Geography.h"
#include "app/screens/atlas/AtlasCard.h"
#include "app/screens/explore/MapExploration.h"
#include "app/speech/SpeakButton.h"
#include "app/utils/StateParts.h"

#include "framework/display/KelvoButton.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/T.h"

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace app {

namespace {

// Set by initialize() and cleared only by the instance it points to, so destroying an older atlas
// does not unregister a newer one.
ScreenAtlas* g_current = nullptr;

constexpr const char* WORLD_TEXTURE = "atlas_world_button";
constexpr const char* CAPITAL_MARKER = "atlas_capital_marker";
constexpr const char* PLACE_MARKER = "atlas_place_marker";
constexpr const char* CLICK = "clic";
constexpr const char* MUSIC = "title_music";
constexpr double MUSIC_VOLUME = 0.4;
constexpr float CARD_MARGIN = 24;
// Below this zoom (over the base view) beside a card on the right, a country on the right half gets
// its card on the left.
constexpr float LEFT_CARD_GAIN = 2;

// "[lon,lat]" as a point (x longitude, y latitude); nothing when the text is not such a pair.
std::optional<engine::Point> longLat(const std::string& position) {
    // With exceptions turned off, malformed text gives a discarded value, which fails the array
    // test below. "[2.35,48.86]" gives x 2.35 and y 48.86; "[2.35]" gives nothing.
    const auto j = nlohmann::json::parse(position, nullptr, false);
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return std::nullopt;
    return engine::Point{j[0].get<float>(), j[1].get<float>()};
}

// Keeps two decimals for the state report: 12.3456 becomes 1234.56, rounds to 1235 and comes back
// as 12.35.
double rounded(double v) {
    return std::round(v * 100) / 100;
}

void click() {
    auto& sound = GameContext::sound();
    if (sound.hasSoundRegistered(CLICK)) sound.playSound(CLICK);
}

}  // namespace

ScreenAtlas::ScreenAtlas() {
    setName(ID);
}

ScreenAtlas::~ScreenAtlas() {
    if (g_current == this) g_current = nullptr;
}

ScreenAtlas* ScreenAtlas::current() {
    return g_current;
}

Map* ScreenAtlas::map() const {
    return _exploration ? _exploration->map() : nullptr;
}

void ScreenAtlas::initialize() {
    g_current = this;
    _exploration = std::make_unique<MapExploration>(*this);
    // A tap only presents the card from here; no zoom is requested in this callback, whereas
    // showCountry() has to ask the exploration for one itself.
    _exploration->setOnCountryTapped([this](const std::string& country, engine::Point) {
        click();
        presentCard(country);
    });
    _pausableElements.push_back(_exploration->mapPtr());

    // Markers above the map, kept at their places' stage points as the map moves.
    _markers = std::make_shared<engine::Sprite>();
    _markers->setName("atlasMarkers");
    // The markers lie over the map and must not take the taps meant for the countries under them.
    _markers->setTouchable(false);
    addChild(_markers);
    _placeMarker = std::make_shared<engine::Image>(uiTexture(PLACE_MARKER));
    _placeMarker->setName("atlasPlaceMarker");
    // Pivot at the picture's centre, so that setting the marker's position puts its middle on the
    // place.
    _placeMarker->setPivotX(_placeMarker->width() / 2);
    _placeMarker->setPivotY(_placeMarker->height() / 2);
    _placeMarker->setVisible(false);
    _markers->addChild(_placeMarker);
    _capitalMarker = std::make_shared<engine::Image>(uiTexture(CAPITAL_MARKER));
    _capitalMarker->setName("atlasCapitalMarker");
    // Its tip on the capital.
    _capitalMarker->setPivotX(_capitalMarker->width() / 2);
    // The tip lies 66/70 of the way down the picture: at a height of 70 the pivot is at 66, at 140
    // it is at 132.
    _capitalMarker->setPivotY(_capitalMarker->height() * 66.0f / 70.0f);
    _capitalMarker->setVisible(false);
    _markers->addChild(_capitalMarker);

    _card = std::make_shared<AtlasCard>();
    _card->setVisible(false);
    _card->addEventListener(
        AtlasCard::ELEMENT_TAPPED,
        [this](engine::Event& e) {
            if (const auto* name = e.dataAs<std::string>()) zoomToElement(*name);
        },
        lifetime());
    _card->addEventListener(
        AtlasCard::CAPITAL_TAPPED,
        [this](engine::Event&) {
            // Ignored when the capital has no usable position or a zoom is still running. The
            // element's marker and tile mark are dropped first, since the map is leaving that
            // element for the capital.
            if (_capitalLongLat && !_exploration->zooming()) {
                _placeLongLat.reset();
                _place.reset();
                _card->setSelected(std::nullopt);
                placeMarkers();
                _exploration->zoomToPlace(_capitalLongLat->x, _capitalLongLat->y);
            }
        },
        lifetime());
    _card->addEventListener(
        AtlasCard::CLOSE_TAPPED, [this](engine::Event&) { closeCard(); }, lifetime());
    addChild(_card);
    // The speaker beside the name says the country shown; the card holds it.
    auto speaker = std::make_shared<SpeakButton>();
    _card->setSpeakerSlot(speaker);
    // The listener keeps only a weak pointer, so it does not prolong the speaker's life beyond its
    // owners'. A missing or empty key clears the speaker's list instead of leaving the previous
    // country's name in it.
    _card->addEventListener(
        AtlasCard::COUNTRY_SHOWN,
        [weak = std::weak_ptr<SpeakButton>(speaker)](engine::Event& e) {
            const auto* key = e.dataAs<std::string>();
            if (auto s = weak.lock()) s->setKeys(key && !key->empty() ? std::vector<std::string>{*key}
                                                                      : std::vector<std::string>{});
        },
        lifetime());

    buildButtons();
    addEventListener(
        engine::Event::ENTER_FRAME, [this](engine::Event&) { placeMarkers(); }, lifetime());
    setBackBtnHandler([this] { back(); });
    // Read once: a script's wait-for reads the state every frame.
    if (Geography::hasInstance())
        for (const GeographyElement& c : Geography::instance().countries())
            if (const auto at = longLat(c.position)) _countryPlaces.emplace_back(c.name, *at);
    StateParts::add(
        "atlas", [this] { return state(); }, lifetime());

    // The title's music plays on (it came with the atlas's assets; the same music is not restarted).
    auto& sound = GameContext::sound();
    if (sound.hasSoundRegistered(MUSIC)) sound.playMusic(MUSIC, MUSIC_VOLUME);
}

void ScreenAtlas::buildButtons() {
    _backButton = std::make_shared<ButtonRoundBack>();
    _backButton->setName("atlasBackButton");
    _backButton->setScale(BUTTON_SCALE);
    _backButton->setPosition(MARGIN, MARGIN);
    _backButton->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { back(); }, lifetime());
    addChild(_backButton);

    _worldButton = std::make_shared<framework::KelvoButton>(uiTexture(WORLD_TEXTURE));
    _worldButton->setName("atlasWorldButton");
    _worldButton->setScale(BUTTON_SCALE);
    // Stacks the globe under the back button with a gap of 12: if the back button's height() is
    // 60, y is 24 + 60 + 12 = 96. The back button must therefore be built first.
    _worldButton->setPosition(MARGIN, MARGIN + _backButton->height() + 12);
    _worldButton->addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event&) {
            click();
            showWorld();
        },
        lifetime());
    addChild(_worldButton);
}

// The right-hand position depends on the stage width, so it is computed again here rather than
// kept from presentCard().
void ScreenAtlas::draw() {
    placeCard();
}

// On a stage 1920 wide, the right-hand card starts at 1920 - 24 - 404 = 1492. The height follows
// the card's current content.
engine::Rectangle ScreenAtlas::cardRect(bool left) const {
    const float W = static_cast<float>(GameContext::stage().width);
    // On the left, the card stands beside the column of round buttons.
    const float x = left ? leftCardX() : W - CARD_MARGIN - AtlasCard::WIDTH;
    return {x, CARD_MARGIN, AtlasCard::WIDTH, _card ? _card->cardHeight() : 0};
}

float ScreenAtlas::leftCardX() const {
    const float buttons = _backButton ? _backButton->width() : 0;
    return MARGIN + buttons + CARD_MARGIN;
}

// Takes the full stage height even when the card is shorter, so targets are framed beside the
// card, never below it. With the card on the right of a 1920 wide stage, the free width is 1920 -
// 404 - 48 = 1468.
engine::Rectangle ScreenAtlas::freeFrame(bool cardOnLeft) const {
    const float W = static_cast<float>(GameContext::stage().width);
    const float H = static_cast<float>(GameContext::stage().height);
    if (cardOnLeft) {
        const float left = leftCardX() + AtlasCard::WIDTH + CARD_MARGIN;
        return {left, 0, W - left, H};
    }
    return {0, 0, W - AtlasCard::WIDTH - 2 * CARD_MARGIN, H};
}

void ScreenAtlas::placeCard() {
    if (!_card) return;
    const engine::Rectangle r = cardRect(_cardOnLeft);
    _card->setPosition(r.x, r.y);
}

// Both tests count: the card can hold a name while hidden, and can exist before any country was
// given to it.
bool ScreenAtlas::cardShown() const {
    return _card && _card->visible() && !_card->nameKey().empty();
}

void ScreenAtlas::updateFrame() {
    if (!_exploration) return;
    if (!cardShown()) {
        _exploration->setFrame(std::nullopt);
        return;
    }
    // Zooms frame their target in the part of the stage the card leaves free.
    _exploration->setFrame(freeFrame(_cardOnLeft));
}

// The right side is the default, kept when there is no map or the country has no bounds; the empty
// test also protects the divisions below.
void ScreenAtlas::chooseCardSide(const std::string& country) {
    _cardOnLeft = false;
    Map* m = map();
    if (!m || !m->zoomer()) return;
    // A country too large to be framed much closer than the whole world (Russia) cannot be brought
    // beside a card on the right, the picture's edge holding it back: when it lies on the right
    // half, the card takes the left side.
    const engine::Rectangle box = m->getCountryMCBounds(country, true);
    if (box.isEmpty()) return;
    const engine::Rectangle free = freeFrame(false);
    // The tighter of the two directions limits the zoom. With 1468 x 1080 free and a box of 800 x
    // 400, the ratios are 1.835 and 2.7, so 1.835 is multiplied by COUNTRY_FILL and compared with
    // LEFT_CARD_GAIN.
    const float gain =
        std::min(free.width / box.width, free.height / box.height) * MapExploration::COUNTRY_FILL;
    const float W = static_cast<float>(GameContext::stage().width);
    _cardOnLeft = gain < LEFT_CARD_GAIN && box.x + box.width / 2 > W / 2;
}

// Refused during a zoom, so the card cannot change to a country the map is not heading for. The
// card comes first because it sets the frame this zoom uses.
void ScreenAtlas::showCountry(const std::string& country) {
    if (!_exploration || _exploration->zooming()) return;
    presentCard(country);
    _exploration->showCountry(country);
}

// The order matters: the card must hold the country before its height and capital are read, the
// side must be chosen before the card is placed, and the card must be visible before
// updateFrame(), which otherwise clears the frame. The element place is reset so the previous
// country's marker does not linger.
void ScreenAtlas::presentCard(const std::string& country) {
    _card->showCountry(country);
    chooseCardSide(country);
    placeCard();
    _card->setVisible(true);
    updateFrame();
    // The capital's marker goes to the new country (none for a territory).
    _capitalLongLat = longLat(_card->capitalPosition());
    _placeLongLat.reset();
    _place.reset();
    placeMarkers();
}

// Accepts only names on the current card. The selection changes once both the element and its
// position are found, so a failed request leaves the earlier marker and marked tile alone.
void ScreenAtlas::zoomToElement(const std::string& name) {
    if (!_card || !_exploration || _exploration->zooming()) return;
    const AtlasCard::Element* e = _card->element(name);
    if (!e) return;
    const auto place = longLat(e->position);
    if (!place) {
        engine::Log::warning("Atlas: " + name + " has no position");
        return;
    }
    _place = name;
    _placeLongLat = place;
    _card->setSelected(name);
    placeMarkers();
    engine::Log::info("Atlas: zoom to " + name);
    _exploration->zoomToPlace(place->x, place->y);
}

// Hiding the card before updateFrame() makes cardShown() false, which gives the whole stage back
// to later zooms. The slot accepts any display object, hence the cast before the keys are cleared.
void ScreenAtlas::closeCard() {
    if (!_card) return;
    _card->setVisible(false);
    _card->clear();
    // The name stops with its card, and its recordings go.
    if (auto* speaker = dynamic_cast<SpeakButton*>(_card->speaker())) speaker->setKeys({});
    _capitalLongLat.reset();
    _placeLongLat.reset();
    _place.reset();
    placeMarkers();
    updateFrame();
}

// The card is closed first so that the zoom out is no longer framed beside it.
void ScreenAtlas::showWorld() {
    if (!_exploration || _exploration->zooming()) return;
    closeCard();
    _exploration->zoomOutToWorld();
}

void ScreenAtlas::placeMarkers() {
    Map* m = map();
    // Hides the marker when there is no map or no position. Visibility and position are written
    // only when they differ, as this runs every frame and mostly changes nothing while the map
    // rests.
    const auto place = [m](engine::Image* marker, const std::optional<engine::Point>& at) {
        if (!marker) return;
        const bool shown = m && at.has_value();
        if (marker->visible() != shown) marker->setVisible(shown);
        if (!shown) return;
        const engine::Point p = m->getPlanar(at->x, at->y);
        if (marker->x() != p.x || marker->y() != p.y) marker->setPosition(p.x, p.y);
    };
    place(_capitalMarker.get(), _capitalLongLat);
    place(_placeMarker.get(), _placeLongLat);
}

// The round button and the back key both end here; the flag is never lowered again, so a second
// press during the departure neither clicks nor dispatches.
void ScreenAtlas::back() {
    if (_leaving) return;
    _leaving = true;
    click();
    dispatchEventWith(GameFlow::BACK_TO_TITLE, true);
}

// Values with nothing to show are reported as null rather than left out, so a script can test the
// same keys at any time. Without a map, countryPoints is an empty object.
nlohmann::json ScreenAtlas::state() const {
    nlohmann::json s;
    s["country"] = cardShown() ? nlohmann::json(_card->nameKey()) : nlohmann::json(nullptr);
    s["card"] = cardShown() ? _card->state() : nlohmann::json(nullptr);
    s["place"] = _place ? nlohmann::json(*_place) : nlohmann::json(nullptr);
    s["cardSide"] = cardShown() ? nlohmann::json(_cardOnLeft ? "left" : "right") : nlohmann::json(nullptr);
    const auto marker = [](const engine::Image* m) -> nlohmann::json {
        if (!m || !m->visible()) return nullptr;
        return {{"x", rounded(m->x())}, {"y", rounded(m->y())}};
    };
    s["capitalMarker"] = marker(_capitalMarker.get());
    s["placeMarker"] = marker(_placeMarker.get());
    if (_exploration) _exploration->addState(s);
    // Where each country's reference point shows now, so a script can tap it.
    nlohmann::json points = nlohmann::json::object();
    if (const Map* m = map())
        for (const auto& [name, at] : _countryPlaces) {
            const engine::Point p = m->getPlanar(at.x, at.y);
            points[name] = {{"x", rounded(p.x)}, {"y", rounded(p.y)}};
        }
    s["countryPoints"] = points;
    return s;
}

// Once the exploration is gone, map() returns null, and placeMarkers() and updateFrame() cope with
// that. The base class's own teardown comes last, after this screen has dropped its references.
void ScreenAtlas::_destroy() {
    if (g_current == this) g_current = nullptr;
    _exploration.reset();
    _card.reset();
    _markers.reset();
    _capitalMarker.reset();
    _placeMarker.reset();
    _backButton.reset();
    _worldButton.reset();
    framework::KelvoScreen::_destroy();
}

}  // namespace app
