/*
 * Asks for one country after another and scores how far each touch lies from it. The front of
 * `_queue` is the question in play and leaves it only when the next one is prepared or the level
 * closes. A touch takes the perfect path (zoom to the country, pin, sign, blink) or the measured
 * one (frame both places, two pins, line, distance), and both meet in `_endQuestion`. The steps
 * are chained by events and delayed calls held by `_play` (the whole play), `_zoomWait` (one zoom)
 * and `_feedback` (pins and blink). `_pending` holds an answer until it is scored, so `_end` can
 * still count it.
 */
#include "app/game/levels/precision_level/PrecisionLevel.h"

#include "app/events/MapTouchEvent.h"
#include "app/game/GameContext.h"
#include "app/game/display/DottedLine.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapArtData.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Pin.h"
#include "app/game/display/Sign.h"
#include "app/game/display/Zoom.h"
#include "app/game/geography/Geography.h"
#include "app/game/geography/RandomPick.h"
#include "app/game/levels/precision_level/PrecisionLevelEndPanelTop.h"
#include "app/game/levels/precision_level/PrecisionLevelScore.h"
#include "app/game/levels/precision_level/PrecisionQuestionBubble.h"
#include "app/game/ui/AnimatedBlimbo.h"
#include "app/game/ui/GameHUD.h"
#include "app/game/ui/TimeBar.h"
#include "app/game/ui/TurnCount.h"
#include "app/tuto/Tuto.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/display/SkeletonClip.h"
#include "framework/events/WheelHandler.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Matrix.h"
#include "engine/display/Image.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

float stageWidth() {
    return static_cast<float>(framework::StageDescription::current().width);
}
float stageHeight() {
    return static_cast<float>(framework::StageDescription::current().height);
}

// Reads a JSON array of exactly two numbers, longitude first: "[2.5, 48]" gives longitude 2.5 and
// latitude 48. Text that is not JSON does not throw here; it parses to a discarded value, which is
// no array, and the result is false. Callers may use the two outputs only after true.
bool parsePosition(const std::string& text, double& longitude, double& latitude) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    longitude = j[0].get<double>();
    latitude = j[1].get<double>();
    return std::isfinite(longitude) && std::isfinite(latitude);
}

// Even-odd over every ring: holes (lakes, enclaves) are not the country.
bool insideRings(const std::vector<std::vector<engine::Point>>& rings, engine::Point p) {
    bool inside = false;
    for (const auto& ring : rings) {
        const std::size_t n = ring.size();
        // For an empty ring `n - 1` wraps round, but the loop body does not run then.
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const engine::Point a = ring[i], b = ring[j];
            // Counts the edges crossed by a ray going right from `p`. The first test also ensures
            // that `a.y` and `b.y` differ, so the division is never by zero. In a square from (0,
            // 0) to (10, 10), the point (5, 5) crosses the side at x = 10 but not the one at x =
            // 0: one flip, hence inside.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    }
    return inside;
}

// No distance means a perfect answer. A distance of 0 km is not the same thing: it is rated
// through `ratingKey`.
const char* ratingOf(const std::optional<int>& km) {
    return km ? Sign::ratingKey(*km) : Sign::PERFECT_KEY;
}

}  // namespace

PrecisionLevel::PrecisionLevel(std::shared_ptr<Map> map, nlohmann::json& configuration)
    : Level(std::move(map), configuration) {
    // Built once, reused by every question.
    _guessPin = std::make_shared<Pin>(Pin::GUESS);
    _answerPin = std::make_shared<Pin>(Pin::ANSWER);
    _line = std::make_shared<DottedLine>();
    _sign = std::make_shared<Sign>();
    // `_atBaseView` compares with this scale, so the first question can start without a zoom if
    // the map has not moved.
    if (_map && _map->zoomer()) _map->zoomer()->setPreviousScale(_map->scaleX());
}

PrecisionLevel::~PrecisionLevel() = default;

// A missing, negative or non-integer count gives 0, and 10.0 is not an integer here. With 0 no
// country is chosen and the level ends as soon as it starts.
int PrecisionLevel::nbQuestions() const {
    const auto& c = configuration();
    if (!c.is_object()) return 0;
    auto it = c.find("nbQuestions");
    if (it == c.end() || !it->is_number_integer()) return 0;
    return std::max(0, it->get<int>());
}

// The HUD gets the configured total first; `_chooseCountries` lowers it if fewer countries can be
// asked.
void PrecisionLevel::launch(bool showTuto) {
    if (GameHUD* hud = _hud()) hud->turnCount().setTotalTurns(nbQuestions());
    _showTuto = showTuto;
    Level::launch(showTuto);
}

const GeographyElement* PrecisionLevel::country() const {
    return _queue.empty() ? nullptr : _queue.front();
}

// The asked country's reference position in stage units, in the map's present view, so it changes
// with zoom and pan. Empty when no question is left or the position cannot be read.
std::optional<engine::Point> PrecisionLevel::target() const {
    const GeographyElement* c = country();
    double longitude, latitude;
    if (!c || !_map || !parsePosition(c->position, longitude, latitude)) return std::nullopt;
    return _map->getPlanar(longitude, latitude);
}

// Without a HUD there is no time limit.
bool PrecisionLevel::_timeUp() const {
    GameHUD* hud = _hud();
    return hud && hud->timebar().timeUp();
}

engine::Point PrecisionLevel::_stageCentre() const {
    return {static_cast<float>(framework::half(stageWidth())),
            static_cast<float>(framework::half(stageHeight()))};
}

// The area the HUD leaves free, or the whole stage when there is no HUD or its rectangle is still
// empty.
engine::Rectangle PrecisionLevel::_visibleArea() const {
    if (GameHUD* hud = _hud()) {
        const engine::Rectangle& v = hud->visibleRectangle();
        if (v.width > 0 && v.height > 0) return v;
    }
    return {0, 0, stageWidth(), stageHeight()};
}

void PrecisionLevel::_playSound(const std::string& tag) const {
    auto& sound = framework::SoundEngine::instance();
    if (sound.hasSoundRegistered(tag)) sound.playSound(tag);
}

// `local` is in the map's own units, not the stage's. The outline is tried first, then the touch
// discs; an unknown name or missing art gives false.
bool PrecisionLevel::insideCountry(const std::string& name, engine::Point local) {
    auto& art = MapCountries::instance();
    art.ensureLoaded();
    const MapArtData* data = art.art();
    if (!data) return false;
    const int shape = data->find(name);
    if (shape < 0) return false;
    if (insideRings(data->rings(shape), local)) return true;
    // The touch area of a small country, which may reach across the 180th meridian.
    const float width = data->width();
    for (const MapArtData::Disc& disc : data->discs(shape)) {
        float dx = std::abs(local.x - disc.centre.x);
        // Takes the shorter way round the world: on a map 2000 wide, x = 1990 and a disc centred
        // at 10 are 20 apart, not 1980.
        dx = std::min(dx, width - dx);
        const float dy = local.y - disc.centre.y;
        if (dx * dx + dy * dy <= disc.radius * disc.radius) return true;
    }
    return false;
}

// --- the play ---

void PrecisionLevel::_startLevel() {
    // 1.
    Level::_startLevel();
    // The first number of `scoring` replaces this default. It is clamped so that the cast to int
    // cannot overflow, and loses its fraction: 1500.7 becomes 1500.
    int threshold = DEFAULT_THRESHOLD_KM;
    const auto& c = configuration();
    if (auto it = c.find("scoring"); it != c.end() && it->is_array() && !it->empty() && (*it)[0].is_number())
        threshold = static_cast<int>(std::clamp((*it)[0].get<double>(), 0.0, 2e9));
    else
        engine::Log::warning("Level " + std::to_string(index()) + ": no distance threshold in `scoring`, " +
                             std::to_string(threshold) + " km then");
    _score = std::make_unique<PrecisionLevelScore>(threshold);
    _endPanelTop = std::make_shared<PrecisionLevelEndPanelTop>(*this);
    if (_map)
        _map->addEventListener(
            Map::GAME_MAP_TOUCHED,
            [this](engine::Event& e) {
                if (auto* touch = dynamic_cast<MapTouchEvent*>(&e)) _onMapTouched(*touch);
            },
            _play.token());

    // 2. Rising from the bottom edge.
    _bubble = std::make_shared<PrecisionQuestionBubble>();
    _bubble->setPosition(static_cast<float>(framework::half(stageWidth())), stageHeight() - BUBBLE_BOTTOM);
    // Mirrors the background alone, not the whole bubble.
    _bubble->bg().setScaleY(-1);
    _bubble->setAlpha(0);
    addChild(_bubble);
    framework::GameClock::get().tween(*_bubble, BUBBLE_FADE_DURATION, {.alpha = 1.0f});

    // 3, 4.
    _chooseCountries();
    if (_queue.empty()) {
        engine::Log::warning("Level " + std::to_string(index()) + ": no country to ask, the level ends");
        _end();
        return;
    }
    _showQuestion();
}

// Picks one list of names at random from the first region's `elements`, then draws names from it
// until enough can be asked or none is left. With 10 wanted and 8 usable names, 8 questions are
// asked and the HUD's total becomes 8.
void PrecisionLevel::_chooseCountries() {
    _queue.clear();
    const auto& c = configuration();
    const nlohmann::json* lists = nullptr;
    if (auto r = c.find("regions"); r != c.end() && r->is_array() && !r->empty() && (*r)[0].is_object())
        if (auto e = (*r)[0].find("elements"); e != (*r)[0].end() && e->is_array() && !e->empty())
            lists = &*e;
    const int wanted = nbQuestions();
    if (lists) {
        // `lists` is set only for an array that is not empty, and the loop below checks `names`
        // likewise, so both picks have something to choose from.
        const auto pick = randomPickIndex(lists->size());
        const nlohmann::json& chosen = (*lists)[*pick];
        std::vector<std::string> names;
        if (chosen.is_array())
            for (const auto& n : chosen)
                if (n.is_string()) names.push_back(n.get<std::string>());
        auto& art = MapCountries::instance();
        art.ensureLoaded();
        while (static_cast<int>(_queue.size()) < wanted && !names.empty()) {
            const std::size_t i = *randomPickIndex(names.size());
            const std::string name = names[i];
            // Removed before it is checked, so a refused name is not drawn again and the loop
            // comes to an end.
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
            const GeographyElement* record = Geography::instance().getCountry(name);
            double longitude, latitude;
            // A country the player could not be asked: no record, no reference position or no shape.
            if (!record || !parsePosition(record->position, longitude, latitude) || !art.country(name)) {
                engine::Log::warning("Level " + std::to_string(index()) + ": \"" + name +
                                     "\" is not a country of the map, not asked");
                continue;
            }
            // The queue holds pointers to Geography's records, not copies.
            _queue.push_back(record);
        }
    }
    _questions = static_cast<int>(_queue.size());
    if (_questions < wanted) {
        engine::Log::warning("Level " + std::to_string(index()) + ": " + std::to_string(_questions) + " of " +
                             std::to_string(wanted) + " questions can be asked");
        if (GameHUD* hud = _hud()) hud->turnCount().setTotalTurns(_questions);
    }
}

// True when the map is idle, at exactly the remembered scale, and its origin lies less than half a
// stage unit from the base position on both axes: an offset of 0.4 passes, 0.5 does not. If
// neither a previous nor a base scale is known, the scale is compared with itself and passes.
// Without a zoomer there is no other view to return from.
bool PrecisionLevel::_atBaseView() const {
    Zoom* z = _map ? _map->zoomer() : nullptr;
    if (!z) return true;
    const float s = _map->scaleX();
    const engine::Point origin = _map->localToGlobal({0, 0});
    const engine::Point base = z->basePosition();
    return s == z->previousScale().value_or(z->baseScale().value_or(s)) && z->zooming() == Zoom::IDLE &&
           std::abs(origin.x - base.x) < 0.5f && std::abs(origin.y - base.y) < 0.5f;
}

// Runs `then` once the base view is reached, or at once when there is no zoomer.
void PrecisionLevel::_zoomOutToBaseView(std::function<void()> then) {
    Zoom* z = _map ? _map->zoomer() : nullptr;
    if (!z) {
        then();
        return;
    }
    // What lies at the stage centre goes back to where the base view shows it, at the base scale: the
    // whole world again, whatever pinch, pan or zoom came before.
    const engine::Point centre = _stageCentre();
    z->setPreviousScale(z->baseScale());
    z->setZoomScale(z->defaultZoomScale());
    z->setLastZoomInPositionGlobal(_map->getOriginalPosInGlobal(centre));
    // Drops the wait for an earlier zoom, whose next step would otherwise be set off by this one's
    // completion too.
    _zoomWait.end();
    z->addEventListener(
        Zoom::ZOOM_OUT_COMPLETE,
        [this, then = std::move(then)](engine::Event&) {
            _zoomWait.end();
            then();
        },
        _zoomWait.token());
    _map->zoomOut(centre);
}

void PrecisionLevel::_showQuestion() {
    if (_atBaseView()) {
        _startQuestion();
        return;
    }
    _zoomOutToBaseView([this] { _startQuestion(); });
}

// The time and the queue are checked here as well, since a zoom out may have run between
// `_showQuestion` and this call.
void PrecisionLevel::_startQuestion() {
    // 1.
    if (_timeUp() || _ending || _queue.empty()) return;
    const GeographyElement& asked = *_queue.front();
    // 2.
    if (_bubble) _bubble->setCountry(asked);
    // 3.
    if (Zoom* z = _map ? _map->zoomer() : nullptr) {
        const engine::Rectangle b = _map->getCountryMCBounds(asked.name, true);
        z->setLastZoomInPositionGlobal({b.x + b.width / 2, b.y + b.height / 2});
    }
    // 4. Pinch, pan, wheel and taps.
    if (_map) {
        _map->setTouchable(true);
        _map->setZoomable(true);
        if (auto* wheel = _map->wheelHandler()) wheel->setEnabled(true);
    }
    // From here `_onMapTouched` accepts a touch. The clock is read at the same moment, so the zoom
    // before the question does not count in the answer time.
    _waiting = true;
    _questionStartedAt = framework::GameClock::get().elapsedTime();
    // 5.
    if (_tuto) _tuto->init(*this);
}

// Closes what `_startQuestion` opened: on an answer, when the time is up and at the end. The flag
// is cleared even when there is no map.
void PrecisionLevel::_stopAnswering() {
    _waiting = false;
    if (!_map) return;
    _map->setTouchable(false);
    // A finger still down from before must not move the map under the pins.
    _map->setZoomable(false);
    if (auto* wheel = _map->wheelHandler()) wheel->setEnabled(false);
}

void PrecisionLevel::_onMapTouched(const MapTouchEvent& e) {
    if (!_waiting || _ending || _queue.empty() || !_map) return;
    const engine::Point local = _map->globalToLocal(e.position());
    // Above the top or below the bottom of the world (or beside it) there is nothing to answer.
    if (!(local.x >= 0 && local.x <= Map::MAP_WIDTH && local.y >= 0 && local.y <= Map::MAP_HEIGHT)) return;

    // 1, 2.
    _stopAnswering();
    _playSound(CLICK_SOUND);
    // Kept in map units because the zoom that follows moves the touched place on the stage; the
    // pins are set from this point afterwards.
    _touchLocal = local;
    _timeCounts.push_back(framework::GameClock::get().elapsedTime() - _questionStartedAt);

    const GeographyElement& asked = *_queue.front();
    // The country named by the event is enough. Failing that, the asked country's own outline and
    // discs decide, so a touch credited to a neighbour can still be right.
    const bool perfect = (e.country() && *e.country() == asked.name) || insideCountry(asked.name, local);
    GameHUD* hud = _hud();
    if (perfect) {
        // 3.
        _pending = PendingAnswer{.perfect = true};
        // The answer is already pending, so it still counts if the level ends during the zoom or
        // the pin's arrival.
        _perfectAnswer();
        if (hud) hud->blimbo().blimboClip().playOnceAndGoToIdle(AnimatedBlimbo::LAUGHING);
        _playSound(AnimatedBlimbo::randomSound(AnimatedBlimbo::HAPPY_SOUND));
    } else {
        // 4.
        _measuredAnswer(e.position());
        if (hud) hud->blimbo().blimboClip().playOnceAndGoToIdle(AnimatedBlimbo::SHOCKED);
        _playSound(AnimatedBlimbo::randomSound(AnimatedBlimbo::UNHAPPY_SOUND));
    }
}

// --- perfect ---

void PrecisionLevel::_perfectAnswer() {
    // The perfect path runs on events: ZOOM_COMPLETE sets the pin, PINNED scores the answer and
    // shows the sign and the blink, and the end of the blink leads to `_endQuestion` after a
    // delay. Without a zoomer or a map shape it starts at the pin, in the view as it stands.
    const std::string name = _queue.front()->name;
    Zoom* z = _map->zoomer();
    if (!z || !MapCountries::instance().country(name)) {
        _onPerfectZoomed();
        return;
    }
    // 1. Listening first: a zoom with nothing to do ends within the call.
    _zoomWait.end();
    z->addEventListener(
        Zoom::ZOOM_COMPLETE, [this](engine::Event&) { _onPerfectZoomed(); }, _zoomWait.token());
    _map->zoomToCountry(name);
}

void PrecisionLevel::_onPerfectZoomed() {
    // 2. The touch as the new view shows it.
    _zoomWait.end();
    _answerPin->placeAtPoint(_map->localToGlobal(_touchLocal));
    addChild(_answerPin);
    _feedback.end();
    _answerPin->addEventListener(
        Pin::PINNED, [this](engine::Event&) { _onPerfectPinned(); }, _feedback.token());
    _answerPin->fadeIn();
}

void PrecisionLevel::_onPerfectPinned() {
    // 3.
    _feedback.end();
    _scorePending();
    const std::string name = _queue.front()->name;
    // No distance is passed, unlike in the measured case.
    _sign->setData({});
    const engine::Point pin = _answerPin->position();
    _sign->placeAt(_sign->keptInside({pin.x - SIGN_OFFSET_X, pin.y}, _visibleArea()));
    addChild(_sign);
    // The sign's tip lies under the pin's needle: the pin holds it, in front.
    addChild(_answerPin);
    // 4. The blink ends the question; another country's blink ending meanwhile does not.
    auto image = MapCountries::instance().getCountryImage(name);
    // No blink can be started here, and waiting for its end would stall the level, so the delay
    // alone ends the question. The constant is in milliseconds and the clock takes seconds, hence
    // the division.
    if (!image || !Geography::instance().getCountry(name)) {
        framework::GameClock::get().delayCall([this] { _endQuestion(); }, SIGN_DISPLAY_DURATION / 1000.0,
                                              _play.token());
        return;
    }
    _map->addEventListener(
        Map::COUNTRY_BLINK_COMPLETE,
        [this, name](engine::Event&) {
            // A highlight still on this country means that its own blink is not over.
            if (_map->highlight(name)) return;
            _feedback.end();
            framework::GameClock::get().delayCall([this] { _endQuestion(); }, SIGN_DISPLAY_DURATION / 1000.0,
                                                  _play.token());
        },
        _feedback.token());
    _map->showCountry(name, std::move(image));
}

// --- measured ---

void PrecisionLevel::_measuredAnswer(engine::Point touched) {
    const GeographyElement& asked = *_queue.front();
    double longitude = 0, latitude = 0;
    // The result needs no check: `_chooseCountries` let in only records whose position can be
    // read.
    parsePosition(asked.position, longitude, latitude);
    // 1. The rectangle spanned by the right place and the touch.
    const engine::Point a = _map->getPlanar(longitude, latitude);
    const engine::Point g = touched;
    // Whole kilometres, rounded down: 812.9 gives 812. This value serves if the level ends during
    // the zoom; otherwise `_onMeasuredZoomed` measures again and replaces it.
    _pending = PendingAnswer{.perfect = false, .km = static_cast<int>(std::floor(_map->getDistanceKm(g, a)))};
    float left = std::min(a.x, g.x), right = std::max(a.x, g.x);
    float top = std::min(a.y, g.y), bottom = std::max(a.y, g.y);
    // 2. Room for the HUD's pieces and the pins once it fills the stage.
    const float W = stageWidth(), H = stageHeight();
    const engine::Rectangle v = _visibleArea();
    const float p = _guessPin->height();
    // Each side grows by what the HUD covers there, top and bottom also by a pin's height. On a
    // stage of 1000 x 768 with a visible area at (50, 80) of 900 x 600 and pins 60 high, the frame
    // grows by 50 on the left and right, 140 at the top and 148 at the bottom.
    left -= v.x;
    top -= v.y + p;
    right += W - v.right();
    bottom += H - v.bottom() + p;
    const engine::Rectangle rect = _keptOnPicture({left, top, right - left, bottom - top});
    // 3.
    engine::Point baseCentre = _map->getOriginalCenterInGlobal(rect);

    Zoom* z = _map->zoomer();
    if (!z) {
        _onMeasuredZoomed(baseCentre);
        return;
    }
    _zoomWait.end();
    // 4. Both sizes in stage units.
    if (rect.width > W || rect.height > H) {
        const float s = _map->scaleX();
        // The scale at which the tighter side just fills the stage. On a stage of 1000 x 768, a
        // frame of 2000 x 600 at scale 2 is limited by its width: 1000 / (2000 / 2) gives scale 1.
        const float fit = rect.width / rect.height > W / H ? W / (rect.width / s) : H / (rect.height / s);
        if (z->baseScale() && fit <= *z->baseScale()) {
            // Even the base view cannot frame it: the base view itself, not a base-scale view shifted
            // off the world's edges.
            const engine::Point centre = _stageCentre();
            baseCentre = _map->getOriginalPosInGlobal(centre);
            z->setPreviousScale(z->baseScale());
            z->setZoomScale(z->defaultZoomScale());
            z->setLastZoomInPositionGlobal(baseCentre);
            z->addEventListener(
                Zoom::ZOOM_COMPLETE, [this, baseCentre](engine::Event&) { _onMeasuredZoomed(baseCentre); },
                _zoomWait.token());
            _map->zoomOut(centre);
            return;
        }
        z->setLastZoomInPositionGlobal(_stageCentre());
        z->addEventListener(
            Zoom::ZOOM_COMPLETE, [this, baseCentre](engine::Event&) { _onMeasuredZoomed(baseCentre); },
            _zoomWait.token());
        z->zoomOut(std::nullopt, rect);
        return;
    }
    // The frame is no larger than the stage in either direction, so the map can go closer to it.
    z->addEventListener(
        Zoom::ZOOM_COMPLETE, [this, baseCentre](engine::Event&) { _onMeasuredZoomed(baseCentre); },
        _zoomWait.token());
    z->zoomTo(std::nullopt, rect);
    // `_atBaseView` then compares with the base scale, so a map left zoomed in is recognised as
    // such and zooms out before the next question.
    z->setPreviousScale(z->baseScale());
}

engine::Rectangle PrecisionLevel::_keptOnPicture(engine::Rectangle rect) const {
    // Like the map's own zooms: a frame reaching past the world's edge is moved back over it, so that
    // the view never shows what lies beyond the picture (the pan limits forbid it too).
    const engine::Rectangle picture = _map->getTransformationMatrix(nullptr).transformRect(
        {0, 0, float(Map::MAP_WIDTH), float(Map::MAP_HEIGHT)});
    // Moves one axis without changing its size. On a picture from 0 to 1000, a frame 300 long
    // starting at 850 is moved to 700, and one starting at -40 to 0. A frame as long as the
    // picture or longer is left alone; this also keeps the clamp's limits in order, which
    // `std::clamp` requires.
    const auto keep = [](float& low, float size, float pictureLow, float pictureSize) {
        if (size >= pictureSize) return;
        low = std::clamp(low, pictureLow, pictureLow + pictureSize - size);
    };
    keep(rect.x, rect.width, picture.x, picture.width);
    keep(rect.y, rect.height, picture.y, picture.height);
    return rect;
}

void PrecisionLevel::_onMeasuredZoomed(engine::Point baseCentre) {
    // 5. The next zoom-out returns to the base view.
    _zoomWait.end();
    if (Zoom* z = _map->zoomer()) z->setLastZoomInPositionGlobal(baseCentre);
    const GeographyElement& asked = *_queue.front();
    double longitude = 0, latitude = 0;
    parsePosition(asked.position, longitude, latitude);
    // 5.1.
    const engine::Point a = _map->getPlanar(longitude, latitude);
    // The stage point of the touch is out of date after the zoom, so it is worked out again from
    // the map point.
    const engine::Point g = _map->localToGlobal(_touchLocal);
    // 5.2.
    _guessPin->placeAtPoint(g);
    addChild(_guessPin);
    _guessPin->fadeIn(true);
    _answerPin->placeAtPoint(a);
    addChild(_answerPin);
    _feedback.end();
    const std::string name = asked.name;
    _answerPin->addEventListener(
        Pin::PINNED,
        [this, name](engine::Event&) {
            // The country lights up once the answer pin has landed. Nothing waits for this blink:
            // the measured question ends by the delay set below.
            _feedback.end();
            if (auto image = MapCountries::instance().getCountryImage(name))
                _map->showCountry(name, std::move(image));
        },
        _feedback.token());
    _answerPin->fadeIn(false);
    // 5.3. The lower pin in front.
    if (a.y < g.y) swapChildren(_guessPin.get(), _answerPin.get());
    // 5.4.
    const int km = static_cast<int>(std::floor(_map->getDistanceKm(g, a)));
    // Replaces the value taken before the zoom, so the score and the sign use the same number.
    _pending = PendingAnswer{.perfect = false, .km = km};
    _scorePending();
    // 5.5. The line beneath both pins.
    _sign->setData({.distance = static_cast<double>(km)});
    _line->place(_guessPin->position(), _answerPin->position());
    // Taking the lower of the two indices puts the line under both pins: with the pins at 4 and 5,
    // the line goes in at 4 and they move up to 5 and 6.
    addChildAt(_line, std::min(getChildIndex(_guessPin.get()), getChildIndex(_answerPin.get())));
    // 5.6.
    const engine::Point r = _guessPin->position(), gr = _answerPin->position();
    // The sign is placed from the midpoint between the pins, shifted left by its offset: pins at
    // (100, 200) and (300, 400) give (200, 300) before the shift.
    _sign->placeAt(_sign->keptInside({(r.x + gr.x) / 2 - SIGN_OFFSET_X, (r.y + gr.y) / 2}, _visibleArea()));
    addChild(_sign);
    // 5.7.
    framework::GameClock::get().delayCall([this] { _endQuestion(); }, SIGN_DISPLAY_DURATION / 1000.0,
                                          _play.token());
}

void PrecisionLevel::_scorePending() {
    if (!_pending || !_score) return;
    // Copied and cleared before scoring, so a second call, such as the one in `_end`, finds
    // nothing and no answer counts twice.
    const PendingAnswer answer = *_pending;
    _pending.reset();
    if (answer.perfect) {
        _score->addAnswerPerfect();
        _lastDistanceKm.reset();
    } else {
        _score->addAnswer(answer.km);
        _lastDistanceKm = answer.km;
    }
    _lastRating = ratingOf(_lastDistanceKm);
}

// --- between questions ---

void PrecisionLevel::_endQuestion() {
    // A listener may end the level during this event, which is why `_ending` is tested right after
    // it.
    dispatchEventWith(QUESTION_FINISHED);
    if (_ending) return;
    // The finished question is still in the queue, so more than one entry means that another
    // follows. With three questions the sizes 3 and 2 go on, and 1 ends the level.
    if (_queue.size() > 1) {
        framework::GameClock::get().delayCall([this] { _nextQuestion(); }, TIME_BETWEEN_QUESTIONS / 1000.0,
                                              _play.token());
        return;
    }
    _end();
}

void PrecisionLevel::_nextQuestion() {
    if (_timeUp() || _ending) return;
    auto& clock = framework::GameClock::get();
    clock.tween(*_sign, SIGN_FADE_OUT_DURATION, {.alpha = 0.0f});
    // The rest of the change hangs on this fade, even after a perfect answer, when no line was
    // placed.
    clock.tween(*_line, LINE_FADE_OUT_DURATION, {.alpha = 0.0f, .onComplete = [this] {
                                                     // The tween is not tied to `_play`, so ending the
                                                     // play does not stop it. By then `_end` has already
                                                     // released the sign and the line used below.
                                                     if (_ending) return;
                                                     _guessPin->removeFromParent();
                                                     _answerPin->removeFromParent();
                                                     _sign->removeFromParent();
                                                     _line->removeFromParent();
                                                     if (GameHUD* hud = _hud()) hud->nextTurn();
                                                     // Removed only now, so `country()` and `state()`
                                                     // keep naming the answered country until the fade is
                                                     // over.
                                                     if (!_queue.empty()) _queue.pop_front();
                                                     ++_question;
                                                     _showQuestion();
                                                 }});
}

// --- time up, end ---

void PrecisionLevel::_onTimeUp() {
    _stopAnswering();
    setTouchable(false);
    if (_bubble) {
        framework::GameClock::get().tween(*_bubble, BUBBLE_FADE_DURATION,
                                          {.alpha = 0.0f, .onComplete = [this] {
                                               // `_end` may have removed the bubble during the
                                               // fade. Otherwise it is moved out of the member
                                               // first, so nothing finds it there while it is being
                                               // disposed.
                                               if (!_bubble) return;
                                               const auto bubble = std::move(_bubble);
                                               bubble->removeFromParent(true);
                                           }});
    }
    Level::_onTimeUp();
}

void PrecisionLevel::_end() {
    // Several paths can ask for the end; the first one gets through.
    if (_ending || phase() == Phase::Ended || isDisposed()) return;
    _ending = true;
    _beginClosing();
    _stopAnswering();
    // The play is over: its time no longer runs.
    if (GameHUD* hud = _hud()) hud->timebar().pause();
    // Also drops the map's touch listener and the delayed calls that would lead to `_endQuestion`
    // or `_nextQuestion`.
    _play.end();
    _feedback.end();
    _zoomWait.end();
    // An answer given but not yet shown still counts.
    _scorePending();

    // The pins are taken off but kept, as `dispose` uses them without a null check. The sign and
    // the line are released, hence the checks there.
    _guessPin->removeFromParent();
    _answerPin->removeFromParent();
    if (_sign) {
        _sign->removeFromParent(true);
        _sign.reset();
    }
    if (_line) {
        _line->removeFromParent(true);
        _line.reset();
    }
    if (_bubble) {
        _bubble->removeFromParent(true);
        _bubble.reset();
    }
    _queue.clear();
    // Compared with the questions that could be asked, not with the configured number: 8 right out
    // of 8 earns the bonus even if 10 were wanted.
    if (_score && _questions > 0 && _score->rightAnswers() == _questions) _score->addSuccessAll();
    // The closing delay is tied to the level's own lifetime, since `_play` has already ended.
    _zoomOutToBaseView(
        [this] { framework::GameClock::get().delayCall([this] { Level::_end(); }, END_DELAY, lifetime()); });
}

// --- pause ---

void PrecisionLevel::pause() {
    // `_waiting` is left as it is, so `resume` can tell whether a question was open.
    Level::pause();
    if (!_map) return;
    _map->setTouchable(false);
    // The wheel turns outside the pause menu's reach.
    if (auto* wheel = _map->wheelHandler()) wheel->setEnabled(false);
}

void PrecisionLevel::resume() {
    Level::resume();
    // The map takes touches again only while a question waits for its answer.
    if (!_map || !_waiting || _ending || _timeUp()) return;
    _map->setTouchable(true);
    if (auto* wheel = _map->wheelHandler()) wheel->setEnabled(true);
}

nlohmann::json PrecisionLevel::state() const {
    nlohmann::json j = Level::state();
    j["question"] = _question;
    // Before the play starts this is the configured number, afterwards the number of countries
    // chosen.
    j["questions"] = _score ? _questions : nbQuestions();
    const GeographyElement* c = country();
    j["country"] = c ? nlohmann::json(c->name) : nlohmann::json(nullptr);
    if (const auto t = target())
        j["target"] = {{"x", t->x}, {"y", t->y}};
    else
        j["target"] = nullptr;
    j["lastDistanceKm"] = _lastDistanceKm ? nlohmann::json(*_lastDistanceKm) : nlohmann::json(nullptr);
    j["lastRating"] = _lastRating.empty() ? nlohmann::json(nullptr) : nlohmann::json(_lastRating);
    j["perfect"] = _score ? _score->rightAnswers() : 0;
    j["distanceSum"] = _score ? _score->distanceSum() : 0;
    j["answered"] = _score ? _score->answers() : 0;
    j["waiting"] = _waiting;
    return j;
}

void PrecisionLevel::dispose() {
    // A second call does nothing. The listeners and delayed calls are ended before the pins, the
    // sign and the line are disposed, so none of them can reach a disposed object.
    if (isDisposed()) return;
    _play.end();
    _feedback.end();
    _zoomWait.end();
    _queue.clear();
    // The pins, the sign and the line may be off the display tree now.
    _guessPin->dispose();
    _answerPin->dispose();
    if (_sign) _sign->dispose();
    if (_line) _line->dispose();
    Level::dispose();
}

}  // namespace app
