/*
 * Plays a drag level region by region: each turn, names or pictures from a tray are dragged onto
 * marks on the map, then judged and corrected. Control runs as a chain of delayed calls, tweens
 * and one-shot listeners: zoom, load, fill the tray, place, judge, correct, end the turn, and at
 * the region's end a panel leads to the next zoom or the level's end. `_step` records the current
 * link and guards loading and validation against running twice. Waits and animations hold a token
 * of `_play`, so ending `_play` cuts the chain, while hints, snap points and their listeners live
 * for one region.
 */
#include "app/game/levels/drag_level/DragLevel.h"

#include "app/display/ButtonRoundPause.h"
#include "app/display/ButtonTitle.h"
#include "app/display/GlobalAnimationManager.h"
#include "app/game/GameContext.h"
#include "app/game/display/Hint.h"
#include "app/game/display/HintLabel.h"
#include "app/game/display/HintsContainer.h"
#include "app/game/display/Map.h"
#include "app/game/display/SnapPoint.h"
#include "app/game/display/Zoom.h"
#include "app/game/geography/ElementRequest.h"
#include "app/game/geography/Geography.h"
#include "app/game/geography/RandomPick.h"
#include "app/game/levels/drag_level/DragLevelEndPanelTop.h"
#include "app/game/levels/drag_level/DragLevelScore.h"
#include "app/game/levels/drag_level/EndRegionPanel.h"
#include "app/game/ui/AnimatedBlimbo.h"
#include "app/game/ui/GameHUD.h"
#include "app/game/ui/TimeBar.h"
#include "app/game/ui/TurnCount.h"
#include "app/tuto/Tuto.h"
#include "app/utils/DisplayUtils.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/display/SkeletonClip.h"
#include "framework/events/DragEvent.h"
#include "framework/events/DragHandler.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/text/TextField.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace app {

namespace {

// Read from the current stage description at each call, so positions computed later follow a stage
// whose size has changed.
float stageWidth() {
    return static_cast<float>(framework::StageDescription::current().width);
}
float stageHeight() {
    return static_cast<float>(framework::StageDescription::current().height);
}

// A tag that is not registered is passed over in silence, so a missing sound does not hold up the
// game.
void playSound(const std::string& tag) {
    auto& sound = GameContext::sound();
    if (sound.hasSoundRegistered(tag)) sound.playSound(tag);
}

// Reads a JSON array with the longitude first: "[2.5, 48.0]" gives longitude 2.5 and latitude
// 48.0, and entries after the second are ignored. On failure both outputs keep the values they
// had, which is why callers set them to 0 first or test the result.
bool parseLongLat(const std::string& position, double& longitude, double& latitude) {
    // With exceptions turned off, malformed text gives a discarded value that is not an array, so
    // the next test refuses it like any other wrong shape.
    const auto j = nlohmann::json::parse(position, nullptr, false);
    if (!j.is_array() || j.size() < 2 || !j[0].is_number() || !j[1].is_number()) return false;
    longitude = j[0].get<double>();
    latitude = j[1].get<double>();
    return true;
}

// A hint shows a city's name, a monument or a mountain as such; anything else (a country) as its flag.
std::string hintTypeOf(const GeographyElement& element) {
    if (element.type == Geography::TYPE_CITY || element.type == Geography::TYPE_MONUMENT ||
        element.type == Geography::TYPE_MOUNTAIN)
        return element.type;
    return Geography::TYPE_FLAG;
}

// Compares addresses, not contents, so two hints with the same name stay distinct. The order of
// the rest is kept, and an absent item leaves the list as it was.
template <class T>
void eraseOne(std::vector<std::shared_ptr<T>>& list, const T* item) {
    std::erase_if(list, [&](const std::shared_ptr<T>& p) { return p.get() == item; });
}
template <class T>
bool holds(const std::vector<std::shared_ptr<T>>& list, const T* item) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::shared_ptr<T>& p) { return p.get() == item; });
}

// The displayed height of what a hint shows (its text or its picture), in its parent's units.
float shownHeight(const Hint& hint) {
    // The casts bring both branches to one pointer type, which the conditional operator needs
    // here.
    const engine::DisplayObject* shown = hint.showsText()
                                             ? static_cast<const engine::DisplayObject*>(hint.tf())
                                             : static_cast<const engine::DisplayObject*>(hint.image());
    // With nothing to show the height is 0, so a hint is then sent to the mark's own position.
    if (!shown) return 0;
    return shown->getBounds(hint.parent()).height;
}

// Returns a pointer into `region`, valid only while that JSON is left unchanged, or null when
// there is no "elements" array. _draw() dereferences it without a test because checkRecord() has
// refused such records before.
const nlohmann::json* listsOf(const nlohmann::json& region) {
    if (!region.is_object()) return nullptr;
    auto it = region.find("elements");
    return it != region.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

// --- the record ---

std::string DragLevel::checkRecord(const nlohmann::json& record) {
    // Returns an empty string for a playable record, otherwise the first fault found. The rest of
    // the class indexes the record and dereferences map elements without testing them again, so a
    // condition dropped here becomes a crash during play.
    if (!record.is_object()) return "the record is not an object";
    const auto nb = record.find("nbQuestions");
    // The value is read as a long long and bounded before it is narrowed to int. A count written
    // as 3.0 is refused, since it is not stored as an integer.
    if (nb == record.end() || !nb->is_number_integer() || nb->get<long long>() < 1 ||
        nb->get<long long>() > 1000)
        return "nbQuestions is not a number of regions";
    const int nbRegions = static_cast<int>(nb->get<long long>());
    const auto scoring = record.find("scoring");
    if (scoring == record.end() || !scoring->is_array() || scoring->size() < 2 ||
        !(*scoring)[0].is_number() || !(*scoring)[1].is_number())
        return "scoring is not two thresholds";
    const auto regions = record.find("regions");
    // More regions than nbQuestions are accepted; the surplus is neither checked nor played.
    if (regions == record.end() || !regions->is_array() || static_cast<int>(regions->size()) < nbRegions)
        return std::to_string(nbRegions) + " regions to play but fewer given";

    auto& geo = Geography::instance();
    // The length of the first list met, which every later list of every played region must match.
    // The constructor reads the size from the first list alone and uses it for them all.
    std::size_t length = 0;
    for (int r = 0; r < nbRegions; ++r) {
        const auto& region = (*regions)[static_cast<std::size_t>(r)];
        const std::string at = "region " + std::to_string(r) + ": ";
        if (!region.is_object() || !region.contains("name") || !region["name"].is_string())
            return at + "no name";
        const std::string name = region["name"].get<std::string>();
        const GeographyElement* record = geo.getElementByType(name, Geography::TYPE_REGION);
        double longitude, latitude;
        if (!record || !parseLongLat(record->position, longitude, latitude))
            return at + "\"" + name + "\" is not a region of the map";
        const nlohmann::json* lists = listsOf(region);
        if (!lists || lists->empty()) return at + "no element list";
        for (const auto& list : *lists) {
            if (!list.is_array()) return at + "an element list is not a list";
            if (length == 0) {
                length = list.size();
                if (length == 0 || length % NB_ELEMENTS_BY_TURN != 0)
                    return at + "lists of " + std::to_string(length) + " names, not a multiple of " +
                           std::to_string(NB_ELEMENTS_BY_TURN);
            }
            // For instance, after a first list of six names, a list of three is refused although
            // it would fill one whole turn.
            if (list.size() != length)
                return at + "a list of " + std::to_string(list.size()) + " names where the first holds " +
                       std::to_string(length);
            std::set<std::string> seen;
            for (const auto& element : list) {
                if (!element.is_string()) return at + "a name is not a text";
                const std::string n = element.get<std::string>();
                const GeographyElement* e = geo.getElement(n);
                // A name that resolves to a region is refused too: regions are what the map zooms
                // to, not what is placed on it.
                if (!e || e == geo.getElementByType(n, Geography::TYPE_REGION) ||
                    !parseLongLat(e->position, longitude, latitude))
                    return at + "\"" + n + "\" is no element with a place";
                // Snap points and answers are matched by element name, so a repeated name would
                // make two marks that getSnapByName() cannot tell apart. The same name in another
                // list is fine, as one list is drawn for each region.
                if (!seen.insert(n).second) return at + "\"" + n + "\" twice in a list";
            }
        }
    }
    return {};
}

// Throws std::invalid_argument before any member is filled from a record that fails the check. A
// good record gets two derived entries written back into it, nbRegions and nbElementsByRegions, so
// the caller's JSON changes.
DragLevel::DragLevel(std::shared_ptr<Map> map, nlohmann::json& record) : Level(std::move(map), record) {
    if (const std::string wrong = checkRecord(record); !wrong.empty())
        throw std::invalid_argument("a drag level cannot play it: " + wrong);
    _nbRegions = record["nbQuestions"].get<int>();
    // Valid for all regions because checkRecord() has made every list the same length.
    _nbElementsByRegions = static_cast<int>(record["regions"][0]["elements"][0].size());
    record["nbRegions"] = _nbRegions;
    record["nbElementsByRegions"] = _nbElementsByRegions;
    // The parameter `map` hides the method and has been moved from by now, hence `this->`. The
    // level drives the zoom itself, and marks are placed once for each region, so a zoom by the
    // player would leave them off their places.
    if (Map* m = this->map()) m->setZoomable(false);
}

DragLevel::~DragLevel() = default;

// --- launch and play ---

void DragLevel::launch(bool showTuto) {
    // A second launch, or one after disposal, does nothing.
    if (phase() != Phase::Waiting || isDisposed()) return;
    // The counter counts regions, from 1.
    if (GameHUD* hud = _hud()) hud->turnCount().setTotalTurns(_nbRegions);
    Level::launch(showTuto);
    // Comes after the base launch, and only if a tutorial exists for this level.
    if (showTuto && tuto()) tuto()->init(*this);
}

// Builds what lasts for the whole play, then starts the first region. The tray must exist before
// the first zoom, because regionView() measures it as an obstacle for the marks.
void DragLevel::_startLevel() {
    Level::_startLevel();
    _tray = std::make_shared<HintsContainer>(NB_ELEMENTS_BY_TURN);
    _tray->setPosition(static_cast<float>(framework::half(stageWidth())), stageHeight());
    _tray->setVisible(false);
    addChild(_tray);

    const auto& scoring = configuration()["scoring"];
    // The record may give fractional thresholds; they are cut to whole numbers here, 2.9 becoming
    // 2.
    _score = std::make_unique<DragLevelScore>(scoring[0].get<int>(), scoring[1].get<int>());
    _endPanelTop = std::make_shared<DragLevelEndPanelTop>(*this);

    auto& geo = Geography::instance();
    // Kept in the order of the record, so that one index serves both `_regions` and the record's
    // "regions".
    _regions.clear();
    for (int r = 0; r < _nbRegions; ++r)
        _regions.push_back(geo.getElementByType(
            configuration()["regions"][static_cast<std::size_t>(r)]["name"].get<std::string>(),
            Geography::TYPE_REGION));
    _startRegion();
}

// `_currentRegion` counts from 1 while the record counts from 0: region 1 reads entry 0.
const nlohmann::json& DragLevel::_regionRecord() const {
    return configuration()["regions"][static_cast<std::size_t>(_currentRegion - 1)];
}

std::string DragLevel::_regionName() const {
    return _regionRecord()["name"].get<std::string>();
}

// A null region, or a position that cannot be read, falls back to longitude 0 and latitude 0;
// without a map the result is the default point.
engine::Point DragLevel::_regionPoint(const GeographyElement* region) const {
    double longitude = 0, latitude = 0;
    if (region) parseLongLat(region->position, longitude, latitude);
    return map() ? map()->getPlanar(longitude, latitude) : engine::Point{};
}

// False without a HUD or in an untimed level, so the checks made along the chain then let play
// continue.
bool DragLevel::_timeUp() const {
    GameHUD* hud = _hud();
    return hud && timed() && hud->timebar().timeUp();
}

// 1. A new region: its answers record, then the zoom after a short wait.
void DragLevel::_startRegion() {
    // One record for each region started. Judging writes to the last one and the end panel shows
    // it, so it has to be added before the region's first turn.
    _regionsAnswers.emplace_back();
    _step = Step::Zooming;
    // The token ties the wait to this play, which _endPlay() ends. The other waits of the chain
    // follow the same pattern.
    framework::GameClock::get().delayCall([this] { _zoomToRegion(); }, START_REGION_DELAY, _play.token());
}

// Draws without putting back, so no name comes twice. As the number drawn equals the list's
// length, the result is the whole list shuffled: with six names and three by turn, the first three
// drawn make turn 0 and the last three turn 1.
std::vector<DragLevel::Drawn> DragLevel::_draw() {
    // One list of the region, then its names one after another, each by the game's random pick.
    const nlohmann::json& lists = *listsOf(_regionRecord());
    // The fallback index 0 exists because the record check refuses a region without lists.
    const std::size_t listIndex = randomPickIndex(lists.size()).value_or(0);
    std::vector<std::string> left;
    for (const auto& name : lists[listIndex]) left.push_back(name.get<std::string>());
    std::vector<Drawn> drawn;
    auto& geo = Geography::instance();
    for (int i = 0; i < _nbElementsByRegions && !left.empty(); ++i) {
        const std::size_t k = randomPickIndex(left.size()).value_or(0);
        // A copy, not a reference, because the entry is erased on the next line.
        const std::string name = left[k];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
        const GeographyElement* element = geo.getElement(name);
        Drawn d;
        d.name = name;
        d.type = element ? hintTypeOf(*element) : Geography::TYPE_FLAG;
        if (element) parseLongLat(element->position, d.longitude, d.latitude);
        drawn.push_back(std::move(d));
    }
    return drawn;
}

void DragLevel::_zoomToRegion() {
    _currentTurn = 0;
    // The elements are drawn before the zoom, so that the view can frame their marks.
    _drawn = _draw();
    const GeographyElement* region = _regions[static_cast<std::size_t>(_currentRegion - 1)];
    std::vector<DragRegionView::Place> places;
    for (const auto& d : _drawn) places.push_back({d.name, d.longitude, d.latitude});
    // The view decides three things used later: whether the region's own framing will do, which
    // frame to use otherwise, and how much the marks shrink.
    _view = regionView().frame(*region, places);
    if (!_view.fits)
        engine::Log::warning("DragLevel: the marks of region " + region->name + " do not all fit the stage");

    Map* m = map();
    // Without a map or a zoomer no completion event would come, so the chain moves on at once.
    if (!m || !m->zoomer()) {
        _loadRegion();
        return;
    }
    // Drops an earlier zoom listener, so that one completion does not load the region twice. The
    // new listener is set before the zoom is asked for, which also covers a zoom that completes
    // immediately.
    _zoomListening.end();
    m->zoomer()->addEventListener(
        Zoom::ZOOM_COMPLETE, [this](engine::Event&) { _loadRegion(); }, _zoomListening.token());
    if (_view.regionOwn)
        m->zoomToRegion(region->name);
    else
        m->zoomToRegion(region->name, _view.frame);
}

// 2. The pictures of the drawn elements, then their hints and snap points.
void DragLevel::_loadRegion() {
    // This step is entered once for each zoom; a later zoom event must not load the region again.
    _zoomListening.end();
    _step = Step::Loading;
    // The request keeps the order of `_drawn`, but nothing depends on the answer's order: the
    // hints are built from `_drawn` itself.
    auto request = std::make_shared<ElementRequestList>();
    for (const auto& d : _drawn)
        request->push_back(
            {d.name, d.type, engine::Point{static_cast<float>(d.longitude), static_cast<float>(d.latitude)}});
    const ElementRequestListPtr list = request;
    auto& geo = Geography::instance();
    _loadListening.end();
    geo.addEventListener(
        Geography::ELEMENT_LOADING_COMPLETE,
        [this, list](engine::Event& e) {
            const auto* loaded = e.dataAs<ElementRequestListPtr>();
            // The geography service is shared, so a completion that carries another request's list
            // is ignored. The lists are compared by pointer, not by content, and an event without
            // a list is taken as ours.
            if (loaded && *loaded != list) return;
            _onRegionLoaded();
        },
        _loadListening.token());
    // A refused request is not fatal. The region is built at once, since waiting for a completion
    // could leave the level stuck in loading.
    if (!geo.loadElementsAssets(list)) {
        // The record was checked: only a picture rule the service lacks gets here; names show instead.
        engine::Log::warning("DragLevel: the pictures of region " + _regionName() + " were refused");
        _onRegionLoaded();
    }
}

void DragLevel::_onRegionLoaded() {
    _loadListening.end();
    // The region can be reached both by the event and by a refused request. Whichever comes first
    // moves `_step` on through _startTurn(), and the second is stopped here; otherwise the hints
    // and marks would be built twice.
    if (_step != Step::Loading) return;
    // Hints and marks are created in step, for all the region's turns at once. With six elements
    // and three by turn, the player sees six marks from the first turn on, while the tray takes
    // three hints at a time.
    for (const auto& d : _drawn) {
        auto hint = std::make_shared<Hint>(d.name, d.type);
        _hints.push_back(hint);
        auto snap = std::make_shared<SnapPoint>(d.name);
        const engine::Point at = map() ? map()->getPlanar(d.longitude, d.latitude) : engine::Point{};
        // The projected point is in stage units and the mark is a child of the level, hence the
        // conversion. It is right only for the present view, so the zoom must have ended before.
        snap->placeAtPoint(globalToLocal(at));
        // A crowded view draws its marks a little smaller.
        snap->setScale(_view.markScale);
        _listenToSnap(snap);
        _snapPoints.push_back(snap);
        addChild(snap);
    }
    _tray->setVisible(true);
    _startTurn();
    // _onValidate() pauses the bar on a region's last turn, and it runs again only here, so the
    // panel, the zoom and the loading cost the player no time.
    if (GameHUD* hud = _hud(); hud && timed() && !hud->timebar().timeUp()) hud->timebar().resume();
}

// 3. The tray slides up, then the turn's hints come in.
void DragLevel::_startTurn() {
    // When time has run out no further step is scheduled, and the chain rests in Stopped.
    if (_timeUp()) {
        _step = Step::Stopped;
        return;
    }
    _step = Step::Filling;
    _tray->showContainer();
    framework::GameClock::get().delayCall([this] { _fillTray(); }, TRAY_FILL_DELAY, _play.token());
}

void DragLevel::_fillTray() {
    // Tested again because the time can run out during the wait that leads here.
    if (_timeUp()) {
        _step = Step::Stopped;
        return;
    }
    _tray->clearSpots();
    auto& clock = framework::GameClock::get();
    for (int k = 0; k < NB_ELEMENTS_BY_TURN; ++k) {
        // Turns take consecutive slices of the hints: with three by turn, turn 1 and k = 2 give
        // hint 3 * 1 + 2 = 5.
        const std::size_t i = static_cast<std::size_t>(NB_ELEMENTS_BY_TURN * _currentTurn + k);
        if (i >= _hints.size()) break;
        const auto& hint = _hints[i];
        hint->setAlpha(0);
        clock.tween(*hint, HINT_FADE_DURATION, {.alpha = 1.0f});
        _addDraggableHint(hint);
    }
    // Called once all the turn's hints are in the tray, so that they are laid out together.
    _tray->placeHints();
    // Set before the event, so that a listener to TURN_STARTED finds a turn that already accepts
    // validation.
    _step = Step::Placing;
    dispatchEventWith(TURN_STARTED);
}

// 4.
void DragLevel::_addDraggableHint(const std::shared_ptr<Hint>& hint) {
    hint->fitSize(Hint::HINT_MAX_SIZE);
    _tray->addHint(hint);
    // Must come before the handler is used below: the handler is dereferenced without a test
    // there, while the code that meets hints of later turns allows for a missing one.
    hint->setDraggable(true);
    // Marks solved in earlier turns are disabled and do not become targets again.
    for (const auto& snap : _snapPoints)
        if (snap->enabled()) hint->dragHandler()->addTarget(snap);
    // The listener is stored in the hint, so a shared pointer to that hint inside it would form a
    // cycle and keep the hint alive. The weak pointer avoids this.
    const std::weak_ptr<Hint> weak = hint;
    const auto token = _hintListening[hint.get()].token();
    const auto on = [&](const char* type, void (DragLevel::*handler)(const std::shared_ptr<Hint>&)) {
        hint->addEventListener(
            type,
            [this, weak, handler](engine::Event&) {
                if (auto h = weak.lock()) (this->*handler)(h);
            },
            token);
    };
    on(framework::DragEvent::DRAG_START, &DragLevel::_onDragStart);
    on(framework::DragEvent::DRAG_ENTER, &DragLevel::_onDragOver);
    on(framework::DragEvent::DRAG_EXIT, &DragLevel::_onDragOver);
    on(framework::DragEvent::DRAG_MOVED, &DragLevel::_onDragMoved);
    on(framework::DragEvent::DRAG_END, &DragLevel::_onDragEnd);
    _turnHints.push_back(hint);
    addChild(hint);
}

// The listeners are held in a map keyed by the mark's address, so _disableSnap() can silence one
// mark without touching the others. The capture is weak for the same reason as for hints.
void DragLevel::_listenToSnap(const std::shared_ptr<SnapPoint>& snap) {
    const std::weak_ptr<SnapPoint> weak = snap;
    const auto token = _snapListening[snap.get()].token();
    snap->addEventListener(
        framework::DragEvent::DROP_ENTER,
        [this, weak](engine::Event& e) {
            if (auto s = weak.lock()) _onDropEnter(s, static_cast<framework::DragEvent&>(e).dragged());
        },
        token);
    snap->addEventListener(
        framework::DragEvent::DROP_EXIT,
        [this, weak](engine::Event& e) {
            if (auto s = weak.lock()) _onDropExit(s, static_cast<framework::DragEvent&>(e).dragged());
        },
        token);
}

// --- dragging ---

// 5.
void DragLevel::_onDragStart(const std::shared_ptr<Hint>& hint) {
    _dragged = hint;
    addChild(hint);
    // The validate button belongs to the tray, so the answers cannot be validated while one of
    // them is in the air.
    _tray->setTouchable(false);
    // Only one hint moves at a time. This goes through the whole region's hints, but _onDragEnd()
    // gives dragging back to the current turn's alone.
    for (const auto& other : _hints)
        if (other != hint) other->setDraggable(false);
    // A lifted hint no longer counts as placed, but it keeps its link to the snap point. That link
    // lets a drop on empty map bring it back there, and lets _swap() know where it came from.
    if (hint->snap()) eraseOne(_placedHints, hint.get());
    if (!hint->showsText()) {
        addChild(hint->label());
        hint->showLabel();
    }
}

// 6.
void DragLevel::_onDragMoved(const std::shared_ptr<Hint>& hint) {
    if (hint->showsText()) return;
    hint->showLabel();
    addChild(hint->label());
}

// 7.
void DragLevel::_onDragOver(const std::shared_ptr<Hint>& hint) {
    // All marks go idle first, so that at most one is highlighted even when the hint overlaps
    // several.
    for (const auto& snap : _snapPoints) snap->setState(SnapPoint::STATE_IDLE);
    if (auto nearest = _nearestSnap(*hint)) nearest->setState(SnapPoint::STATE_HOVERED);
}

// 8. The overlapped snap point closest to the hint; the first entered wins a tie.
std::shared_ptr<SnapPoint> DragLevel::_nearestSnap(const Hint& hint) const {
    if (!hint.dragHandler()) return nullptr;
    std::shared_ptr<SnapPoint> best;
    float bestDistance = 0;
    const engine::Point at{hint.x(), hint.y()};
    // The handler's targets are plain display objects, so each is looked up among the region's
    // marks to get the snap point back; a target that is not one of them is skipped. The strict
    // comparison below keeps the earlier of two equally near marks.
    for (const auto& target : hint.dragHandler()->collidingTargets()) {
        auto it = std::find_if(_snapPoints.begin(), _snapPoints.end(),
                               [&](const std::shared_ptr<SnapPoint>& s) { return s.get() == target.get(); });
        if (it == _snapPoints.end()) continue;
        const float d = DisplayUtils::powDistance((*it)->position(), at);
        if (!best || d < bestDistance) {
            best = *it;
            bestDistance = d;
        }
    }
    return best;
}

// 9. The occupant of a hovered snap point steps aside, and back.
void DragLevel::_onDropEnter(const std::shared_ptr<SnapPoint>& snap, const engine::DisplayObject* dragged) {
    auto occupant = snap->hint();
    // The dragged hint may still be linked to this mark, having just been lifted from it, and must
    // not be pushed aside by itself.
    if (!occupant || occupant.get() == dragged) return;
    occupant->setState(Hint::STATE_HOVERED);
    // Half a width to the right and half a height up. _onDropExit() applies the exact opposite, so
    // the two must change together, or the occupant would drift with each pass of a dragged hint.
    occupant->setPosition(occupant->x() + static_cast<float>(framework::half(occupant->width())),
                          occupant->y() - static_cast<float>(framework::half(occupant->height())));
}

void DragLevel::_onDropExit(const std::shared_ptr<SnapPoint>& snap, const engine::DisplayObject* dragged) {
    auto occupant = snap->hint();
    if (!occupant || occupant.get() == dragged) return;
    occupant->setState(Hint::STATE_DROPPED);
    occupant->setPosition(occupant->x() - static_cast<float>(framework::half(occupant->width())),
                          occupant->y() + static_cast<float>(framework::half(occupant->height())));
}

// 10.
void DragLevel::_onDragEnd(const std::shared_ptr<Hint>& hint) {
    // Settles a drop in four ways: on a free mark or its own, the hint is glued; on a taken mark,
    // the two hints swap; on empty map, it returns to the mark it came from, or else to where the
    // drag began.
    for (const auto& snap : _snapPoints) snap->setState(SnapPoint::STATE_IDLE);
    _dragged.reset();
    if (hint->hasLabel()) hint->label()->setVisible(false);
    hint->flatten();

    // A copy, so the loop does not depend on `_turnHints` staying unchanged while other hints are
    // handled.
    const auto turn = _turnHints;
    for (const auto& other : turn) {
        if (other == hint) continue;
        // A hint on its way somewhere becomes draggable when it arrives.
        if (!other->moving()) other->setDraggable(true);
        // An occupant still pushed aside is glued back to its mark, since the drop ends the drag
        // while it is displaced. It also has to be in place before a swap moves it.
        if (other->state() == Hint::STATE_HOVERED && other->snap()) {
            other->setState(Hint::STATE_DROPPED);
            _glue(other, other->snap());
        }
    }
    // Dragging is given back by _onHintArrived(), so the hint cannot be caught during its flight.
    hint->setDraggable(false);

    if (auto target = _nearestSnap(*hint)) {
        auto occupant = target->hint();
        if (!occupant || occupant == hint)
            _glue(hint, target);
        else
            _swap(hint, occupant);
        return;
    }
    hint->dispatchEventWith(Hint::DROPPED_ON_VOID);
    // A listener to the event just sent may have disposed of the level or the hint, so neither is
    // used before this test.
    if (isDisposed() || hint->isDisposed()) return;
    if (auto snap = hint->snap()) {
        _glue(hint, snap);
        return;
    }
    const engine::Point back =
        hint->dragHandler() ? hint->dragHandler()->originalPosition() : engine::Point{hint->x(), hint->y()};
    // The move belongs to the hint and may finish after the play has ended. The token is captured
    // by value and tested first, so that `this` is not used in that case.
    const auto alive = _play.token();
    hint->moveTo(back, HINT_MOVE_BACK_DURATION, [this, alive](Hint& h) {
        if (alive.alive()) _onHintArrived(h);
    });
    hint->fitSize(Hint::HINT_MAX_SIZE);
}

// A hint's y is the bottom of what it shows: for a mark at y = 200 and a picture 60 high, the
// result is 230, so the picture spans 170 to 230 with its middle on the mark.
engine::Point DragLevel::_onSnapTarget(const Hint& hint, const SnapPoint& snap) const {
    // The picture (or the name) stands centred on the mark.
    return {snap.x(), snap.y() + static_cast<float>(framework::half(shownHeight(hint)))};
}

// 11.
void DragLevel::_glue(const std::shared_ptr<Hint>& hint, const std::shared_ptr<SnapPoint>& snap,
                      double duration) {
    // Links hint and mark both ways, takes the hint out of the tray and counts it as placed. When
    // this completes the turn's set, the validate button is offered.
    hint->setState(Hint::STATE_DROPPED);
    const auto alive = _play.token();
    hint->moveTo(_onSnapTarget(*hint, *snap), duration, [this, alive](Hint& h) {
        if (alive.alive()) _onHintArrived(h);
    });
    // The old mark is cleared only if it still points to this hint. In a swap between two marks it
    // has already been given to the other hint, and clearing it would lose that link.
    if (auto old = hint->snap(); old && old != snap && old->hint() == hint) old->setHint(nullptr);
    hint->setSnap(snap);
    snap->setHint(hint);
    _tray->removeHint(hint.get());
    // An occupant put back after being pushed aside is already counted; adding it again would show
    // the button with a mark still missing.
    if (!holds(_placedHints, hint.get())) _placedHints.push_back(hint);
    if (static_cast<int>(_placedHints.size()) == NB_ELEMENTS_BY_TURN && !_judging && !_timeUp()) {
        // A hint can be lifted and placed again several times before validation, so the earlier
        // listener is dropped first and one touch gives one validation.
        _validateListening.end();
        _tray->addEventListener(
            HintsContainer::VALIDATE_ANSWER, [this](engine::Event&) { _onValidate(); },
            _validateListening.token());
        _tray->showValidateButton();
        addChild(_tray);
    }
}

// 12.
void DragLevel::_glueToSpot(const std::shared_ptr<Hint>& hint, int slot, double duration) {
    // The inverse of _glue(): the hint takes a tray slot, loses its mark and no longer counts as
    // placed. Spots are relative to the tray, so the tray's position is added to get the level's
    // units. If the slot has no spot, the hint stays where it is.
    const auto spot = _tray->spotOfSlot(slot);
    _tray->setHintAt(slot, hint);
    if (auto old = hint->snap(); old && old->hint() == hint) old->setHint(nullptr);
    hint->setSnap(nullptr);
    const engine::Point target = spot ? engine::Point{_tray->x() + spot->x, _tray->y() + spot->y}
                                      : engine::Point{hint->x(), hint->y()};
    const auto alive = _play.token();
    hint->moveTo(target, duration, [this, alive](Hint& h) {
        if (alive.alive()) _onHintArrived(h);
    });
    hint->setState(Hint::STATE_NORMAL);
    hint->fitSize(Hint::HINT_MAX_SIZE);
    eraseOne(_placedHints, hint.get());
    // Fewer than three on the map: no validating, and the tray is back under its hints.
    if (_tray->validateButtonShown()) {
        _validateListening.end();
        _tray->hideValidateButton();
        _tray->showContainer();
    }
}

// 13.
void DragLevel::_swap(const std::shared_ptr<Hint>& dragged, const std::shared_ptr<Hint>& occupant) {
    dragged->setDraggable(false);
    occupant->setDraggable(false);
    // Both links are read before anything moves, because gluing the first hint overwrites them.
    // Example: X is dragged from mark 1 onto mark 2, held by Y. Mark 1 is emptied and Y glued
    // there, then mark 2 is emptied and X glued there.
    const auto from = dragged->snap();
    const auto to = occupant->snap();
    if (from) {
        from->setHint(nullptr);
        _glue(occupant, from, HINT_MOVE_BACK_DURATION);
    } else {
        // The dragged hint came from the tray, so the occupant takes its slot. The slot must be
        // read before the dragged hint is glued, as _glue() removes that hint from the tray.
        _glueToSpot(occupant, _tray->slotOf(dragged.get()), HINT_MOVE_BACK_DURATION);
    }
    if (to) {
        to->setHint(nullptr);
        _glue(dragged, to, HINT_MOVE_BACK_DURATION);
    }
}

void DragLevel::_onHintArrived(Hint& hint) {
    // A hint that lands during judging, after its turn or once time is up stays fixed.
    if (_isTurnHint(&hint) && !_judging && !_timeUp()) hint.setDraggable(true);
    // A hint sent back to the tray has no snap point by now, so it does not announce a placement.
    if (hint.snap()) hint.dispatchEventWith(Hint::PLACED_ON_SNAP);
}

bool DragLevel::_isTurnHint(const Hint* hint) const {
    return holds(_turnHints, hint);
}

// 16.
void DragLevel::_disableSnap(const std::shared_ptr<SnapPoint>& snap) {
    // Takes a solved mark out of play: no occupant, no listeners, and no longer a target for any
    // hint of the region, later turns included. The hint's own link to the mark is left for the
    // caller to set.
    snap->setEnabled(false);
    snap->setHint(nullptr);
    if (auto it = _snapListening.find(snap.get()); it != _snapListening.end()) it->second.end();
    for (const auto& hint : _hints)
        if (auto* handler = hint->dragHandler()) handler->removeTarget(snap.get());
}

// --- judging ---

// 14 to 18.
void DragLevel::_onValidate() {
    _validateListening.end();
    // Accepts one validation for each turn, and only while hints are being placed.
    if (_judging || _step != Step::Placing) return;
    _tray->hideValidateButton();
    _judging = true;
    _step = Step::Judging;
    // On the region's last turn the clock stops as soon as the player validates. On earlier turns
    // it keeps running through the marks and the correction.
    if (GameHUD* hud = _hud(); hud && timed() && _currentTurn == turnsPerRegion() - 1) hud->timebar().pause();

    // A copy of the placed hints, with `verdicts` filled in the same order, so index i means the
    // same hint in every loop below.
    const std::vector<std::shared_ptr<Hint>> placed = _placedHints;
    std::vector<bool> verdicts;
    for (const auto& hint : placed) {
        hint->fitSize(Hint::HINT_MAX_SIZE_ON_MAP);
        const auto snap = hint->snap();
        // Must be read before _disableSnap(). A right hint then loses its link to the mark, while
        // a wrong one keeps it, because _correct() needs it to free the mark it holds.
        const bool right = snap && snap->elementName() == hint->elementName();
        verdicts.push_back(right);
        if (!right) continue;
        _validHints.push_back(hint);
        _disableSnap(snap);
        hint->setSnap(nullptr);
        _score->addHintSuccess();
    }
    RegionAnswers& answers = _regionsAnswers.back();
    _wrongHints.clear();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        placed[i]->setDraggable(false);
        // No drag event of a judged hint reaches the level from here on, though the hint stays
        // visible until the region is released.
        if (auto it = _hintListening.find(placed[i].get()); it != _hintListening.end()) it->second.end();
        answers.set(placed[i]->elementName(), verdicts[i]);
        if (!verdicts[i]) _wrongHints.push_back(placed[i]);
    }

    auto& marks = GlobalAnimationManager::instance();
    _marks.clear();
    _marksPopped = 0;
    _marksListening.end();
    marks.addEventListener(
        GlobalAnimationManager::TICK_ANIMATION_COMPLETE, [this](engine::Event& e) { _onMarkPopped(e); },
        _marksListening.token());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        engine::Point at = placed[i]->parent()->localToGlobal({placed[i]->x(), placed[i]->y()});
        at.y += MARK_OFFSET_Y;
        auto image = verdicts[i] ? marks.displayTick(at, map()) : marks.displayCross(at, map());
        if (image) _marks.push_back(image);
    }
    // Counts the marks actually made, so an image that could not be created is not waited for.
    _marksExpected = static_cast<int>(_marks.size());
    if (static_cast<int>(_validHints.size()) == NB_ELEMENTS_BY_TURN) playSound(TURN_SUCCESS_SOUND);
    // With no image there is no completion event, so the next step is scheduled directly, with the
    // same choice and delay as in _onMarkPopped().
    if (_marksExpected == 0) {
        _marksListening.end();
        framework::GameClock::get().delayCall(
            [this] { static_cast<int>(_validHints.size()) == NB_ELEMENTS_BY_TURN ? _endTurn() : _correct(); },
            DELAY_AFTER_ANSWER_CHECK, _play.token());
    }
}

// 19.
void DragLevel::_onMarkPopped(engine::Event& e) {
    const auto* image = e.dataAs<std::shared_ptr<engine::Image>>();
    // The animation manager is shared, so completions for images that are not this turn's are
    // ignored.
    if (!image || !holds(_marks, image->get())) return;
    // With three marks, the first two completions return here and the third goes on.
    if (++_marksPopped < _marksExpected) return;
    // Ended now because _endTurn() waits for the same event type when the marks fade out.
    _marksListening.end();
    framework::GameClock::get().delayCall(
        [this] { static_cast<int>(_validHints.size()) == NB_ELEMENTS_BY_TURN ? _endTurn() : _correct(); },
        DELAY_AFTER_ANSWER_CHECK, _play.token());
}

// 20.
void DragLevel::_correct() {
    // Sends each wrong hint to its own mark and ends the turn after the last has arrived.
    _step = Step::Correcting;
    const auto wrong = _wrongHints;
    _arrivals = 0;
    // The total is captured by value and every copy of this callback adds to the same `_arrivals`,
    // so it does not matter in which order the hints land.
    const auto arrived = [this, total = wrong.size()] {
        if (++_arrivals < static_cast<int>(total)) return;
        framework::GameClock::get().delayCall([this] { _endTurn(); }, DELAY_AFTER_CORRECTION, _play.token());
    };
    // With nothing to move, no arrival would ever end the turn.
    if (wrong.empty()) {
        _endTurn();
        return;
    }
    const auto alive = _play.token();
    for (const auto& hint : wrong) {
        _score->addHintFail();
        // The occupant test matters when two hints hold each other's marks. If A is on B's mark
        // and B on A's, A's pass frees B's mark and disables A's own, emptying it. On B's pass
        // that mark no longer points to B, so it is not enabled again. A mark that belongs to a
        // later turn is freed and stays available.
        if (auto on = hint->snap(); on && on->hint() == hint) {
            on->setEnabled(true);
            on->setHint(nullptr);
        }
        auto home = getSnapByName(hint->elementName());
        if (!home) {
            // Counted as arrived, or the total would not be reached and the level would stay in
            // this step.
            arrived();
            continue;
        }
        _disableSnap(home);
        hint->moveTo(_onSnapTarget(*hint, *home), HINT_MOVE_CORRECTION_DURATION, [alive, arrived](Hint&) {
            if (alive.alive()) arrived();
        });
        hint->setSnap(home);
    }
}

// 21.
void DragLevel::_endTurn() {
    _step = Step::TurnEnd;
    // Read before the lists are cleared just below; it decides how the turn ends.
    const int right = static_cast<int>(_validHints.size());
    _placedHints.clear();
    _turnHints.clear();
    _validHints.clear();
    _wrongHints.clear();
    _judging = false;
    auto& marks = GlobalAnimationManager::instance();
    const auto alive = _play.token();

    if (right == NB_ELEMENTS_BY_TURN) {
        // Keeps the level alive through the event, so that asking isDisposed() afterwards is valid
        // even if a listener let go of it.
        const auto self = sharedAs<DragLevel>();
        dispatchEventWith(RIGHT_ANSWER, true);
        if (isDisposed()) return;
        std::vector<std::shared_ptr<engine::Image>> flying;
        // Only images still on display can fly to the corner; one without a parent has no units to
        // convert the corner into.
        for (const auto& image : _marks)
            if (!image->isDisposed() && image->parent()) flying.push_back(image);
        _marks.clear();
        if (flying.empty()) {
            _score->addTurnSuccess();
            _goOn();
            return;
        }
        // Shared by the tweens' callbacks, which outlive this call. With three images, the third
        // landing scores the turn and goes on.
        auto landed = std::make_shared<int>(0);
        const int total = static_cast<int>(flying.size());
        for (const auto& image : flying) {
            // The top-right corner of the screen, in the marks' parent's units.
            const engine::Point corner = image->parent()->globalToLocal({stageWidth(), 0});
            const std::weak_ptr<engine::Image> weak = image;
            framework::GameClock::get().tween(
                *image, TURN_SUCCESS_ANIMATION_DURATION,
                {.transition = engine::Transitions::EASE_IN,
                 .x = corner.x,
                 .y = corner.y,
                 .onComplete = [this, alive, weak, landed, total] {
                     // Done before the token is tested: the image belongs to the shared manager
                     // and must go even if this play has ended meanwhile.
                     if (auto shown = weak.lock()) GlobalAnimationManager::instance().removeTick(shown.get());
                     if (!alive.alive() || ++*landed < total) return;
                     _score->addTurnSuccess();
                     _goOn();
                 }});
        }
        return;
    }

    _marks.clear();
    // Nothing to fade means no completion event, so the chain continues directly.
    if (marks.ticks().empty()) {
        _goOn();
        return;
    }
    _marksListening.end();
    marks.addEventListener(
        GlobalAnimationManager::TICK_ANIMATION_COMPLETE,
        [this](engine::Event&) {
            _marksListening.end();
            _goOn();
        },
        _marksListening.token());
    marks.fadeOutTicks();
}

void DragLevel::_goOn() {
    // Turns count from 0: in a region of two turns, the region ends when `_currentTurn` is 1.
    if (_currentTurn >= turnsPerRegion() - 1) {
        _endRegion();
        return;
    }
    ++_currentTurn;
    _startTurn();
}

// --- regions' ends ---

// 22.
void DragLevel::_endRegion() {
    _step = Step::Panel;
    // A region of two turns needs a combo of at least 2 to count as a success.
    const bool success = _score->turnCombo() >= turnsPerRegion();
    if (GameHUD* hud = _hud()) {
        hud->blimbo().blimboClip().playOnceAndGoToIdle(success ? AnimatedBlimbo::LAUGHING
                                                               : AnimatedBlimbo::SHOCKED);
    }
    playSound(
        AnimatedBlimbo::randomSound(success ? AnimatedBlimbo::HAPPY_SOUND : AnimatedBlimbo::UNHAPPY_SOUND));

    _panel = std::make_shared<EndRegionPanel>(_regionName(), _regionsAnswers.back());
    _panel->setPosition(static_cast<float>(framework::half(stageWidth())),
                        static_cast<float>(framework::half(stageHeight())));
    _panelListening.end();
    _panel->addEventListener(
        EndRegionPanel::PANEL_BUTTON_NEXT_TOUCHED, [this](engine::Event&) { _onPanelNext(); },
        _panelListening.token());
    addChild(_panel);
    _panel->fadeIn();
}

// 23.
void DragLevel::_onPanelNext() {
    _panelListening.end();
    if (_panel) {
        // Moving the pointer to a local empties `_panel` and keeps the panel alive until its
        // removal is done.
        const auto panel = std::move(_panel);
        removeChild(panel.get(), true);
    }
    // The hints and marks go before any zoom out, since they were placed for the zoomed view and
    // would not follow the map.
    _finishRegion();
    if (_currentRegion >= _nbRegions) {
        _step = Step::Leaving;
        Map* m = map();
        if (!m || !m->zoomer()) {
            _end();
            return;
        }
        _zoomListening.end();
        m->zoomer()->addEventListener(
            Zoom::ZOOM_OUT_COMPLETE,
            [this](engine::Event&) {
                _zoomListening.end();
                _end();
            },
            _zoomListening.token());
        m->zoomOut(_regionPoint(_regions[static_cast<std::size_t>(_currentRegion - 1)]));
        return;
    }
    _nextRegion();
}

void DragLevel::_finishRegion() {
    _dragged.reset();
    _releaseRegion();
    // The tray is only hidden, not destroyed: it serves every region and shows again once the next
    // one is loaded.
    _drawn.clear();
    if (_tray) _tray->setVisible(false);
}

void DragLevel::_releaseRegion() {
    // The region's pictures leave the asset store with its hints.
    for (const auto& hint : _hints) {
        hint->destroy(true);
        if (hint->parent() == this) removeChild(hint.get(), true);
    }
    for (const auto& snap : _snapPoints)
        if (snap->parent() == this) removeChild(snap.get(), true);
    // All lists are emptied together with the listener maps. Those maps are keyed by address, and
    // a hint or mark of the next region could be created at an address used before. On empty lists
    // the whole method does nothing, so the closing paths can call it again.
    _hints.clear();
    _snapPoints.clear();
    _turnHints.clear();
    _placedHints.clear();
    _validHints.clear();
    _wrongHints.clear();
    _hintListening.clear();
    _snapListening.clear();
}

// 24.
void DragLevel::_nextRegion() {
    if (_timeUp()) {
        _step = Step::Stopped;
        return;
    }
    // Taken before the counter moves, as the zoom out starts from the region just played.
    const GeographyElement* played = _regions[static_cast<std::size_t>(_currentRegion - 1)];
    ++_currentRegion;
    if (GameHUD* hud = _hud()) hud->nextTurn();
    Map* m = map();
    // After the world region, or without a zoomer, the next region starts without a zoom out.
    if ((played && played->name == WORLD) || !m || !m->zoomer()) {
        _startRegion();
        return;
    }
    _step = Step::Leaving;
    _zoomListening.end();
    m->zoomer()->addEventListener(
        Zoom::ZOOM_OUT_COMPLETE,
        [this](engine::Event&) {
            _zoomListening.end();
            _startRegion();
        },
        _zoomListening.token());
    m->zoomOut(_regionPoint(played));
}

// --- time up, pause, end ---

void DragLevel::_onTimeUp() {
    // Touch is cut first, so that no new drag can begin while the current one is being ended.
    setTouchable(false);
    // The finger lifts where it is: nothing is dragged any more.
    if (auto hint = _dragged.lock(); hint && hint->dragHandler()) hint->dragHandler()->endDrag();
    Level::_onTimeUp();
}

void DragLevel::pause() {
    // Ends the drag before the base class pauses, so that no hint is left held during the pause.
    if (auto hint = _dragged.lock(); hint && hint->dragHandler()) hint->dragHandler()->endDrag();
    Level::pause();
}

// 25.
void DragLevel::_end() {
    // The end can be asked for from several places; only the first request counts.
    if (_ending || phase() == Phase::Ended) return;
    _ending = true;
    _beginClosing();
    // Stopped is kept, so state() still tells that time stopped the chain.
    if (_step != Step::Stopped) _step = Step::Ending;
    // Tied to the level's lifetime rather than to `_play`, because this call is the one that ends
    // `_play` and must run even if the play has already been ended.
    framework::GameClock::get().delayCall(
        [this] {
            _endPlay();
            _releaseRegion();
            Level::_end();
        },
        END_DELAY, lifetime());
}

void DragLevel::_endPlay() {
    // Ends the token first, so callbacks still in flight find the play over. Hints and snap points
    // are left to _releaseRegion(). Both _end() and dispose() come through here, so each line must
    // bear being run twice.
    _play.end();
    _zoomListening.end();
    _loadListening.end();
    _validateListening.end();
    _marksListening.end();
    _panelListening.end();
    _hintListening.clear();
    _snapListening.clear();
    _dragged.reset();
    _panel.reset();
    _marks.clear();
}

void DragLevel::dispose() {
    if (isDisposed()) return;
    _endPlay();
    // Left in the middle of a region (retry, leave): its pictures go too.
    _releaseRegion();
    // The level's own objects are let go before the base class disposes of the rest.
    _tray.reset();
    Level::dispose();
}

// --- queries ---

std::shared_ptr<SnapPoint> DragLevel::getSnapByName(const std::string& name) const {
    // Disabled marks are found too, which the correction relies on, as a hint's own mark may be in
    // any state. Null when the region has no such mark.
    for (const auto& snap : _snapPoints)
        if (snap->elementName() == name) return snap;
    return nullptr;
}

std::vector<std::shared_ptr<SnapPoint>> DragLevel::enabledSnapPoints() const {
    std::vector<std::shared_ptr<SnapPoint>> out;
    for (const auto& snap : _snapPoints)
        if (snap->enabled()) out.push_back(snap);
    return out;
}

// Gives the areas, in stage units, that marks should stay clear of. Pieces that slide are computed
// at their resting places, since the tray may be hidden or moving when this is called.
std::vector<engine::Rectangle> DragLevel::markObstacles() const {
    std::vector<engine::Rectangle> out;
    const float w = stageWidth(), h = stageHeight();
    const float middle = static_cast<float>(framework::half(w));
    if (_tray) {
        // The tray resting at the bottom, and its validate button where it is shown.
        const float bgW = _tray->bg()->width(), bgH = _tray->bg()->height();
        // On a stage 800 by 600, a tray background of 400 by 100 gives x = 400 - 200 = 200 and y =
        // 600 - 100 = 500.
        out.push_back({middle - bgW / 2, h - bgH, bgW, bgH});
        if (auto* button = _tray->validateButton()) {
            const float bw = button->width(), bh = button->height();
            out.push_back(
                {middle - bw / 2, h - bgH + HintsContainer::VALIDATE_BUTTON_SHOWN_Y - bh / 2, bw, bh});
        }
    }
    if (GameHUD* hud = _hud()) {
        // Each piece where it rests.
        engine::Rectangle mascot = hud->blimbo().getBounds(nullptr);
        // Shifts the measured outline by what separates the mascot from its resting x: if it
        // stands 50 units to the left of it, 50 is added.
        mascot.x += GameHUD::BLIMBO_X - hud->blimbo().x();
        out.push_back(mascot);
        out.push_back(hud->pauseButton().getBounds(nullptr));
        const float tw = hud->turnCount().width(), th = hud->turnCount().height();
        out.push_back({w - tw, h - th, tw, th});
        if (timed()) {
            engine::Rectangle bar = hud->timebar().getBounds(nullptr);
            // Takes the bar's present offset away, as it rests at y = 0: measured at y = -30, it
            // is moved down by 30.
            bar.y -= hud->timebar().y();
            out.push_back(bar);
        }
    }
    return out;
}

DragRegionView DragLevel::regionView() const {
    // Measured once, with the HUD at rest: the mascot's outline changes as it moves, and every region
    // of a play is framed alike.
    if (_obstacles.empty()) _obstacles = markObstacles();
    return DragRegionView(stageWidth(), stageHeight(), _obstacles);
}

const char* DragLevel::stepName(Step step) {
    // There is no default case, so a compiler that checks enum switches can point out a step added
    // without a name. The empty text is for a value outside the enum.
    switch (step) {
        case Step::Waiting:
            return "waiting";
        case Step::Zooming:
            return "zooming";
        case Step::Loading:
            return "loading";
        case Step::Filling:
            return "filling";
        case Step::Placing:
            return "placing";
        case Step::Judging:
            return "judging";
        case Step::Correcting:
            return "correcting";
        case Step::TurnEnd:
            return "turnEnd";
        case Step::Panel:
            return "panel";
        case Step::Leaving:
            return "leaving";
        case Step::Ending:
            return "ending";
        case Step::Stopped:
            return "stopped";
    }
    return "";
}

nlohmann::json DragLevel::state() const {
    nlohmann::json j = Level::state();
    // Reported from 0, while `_currentRegion` counts from 1.
    j["region"] = _currentRegion - 1;
    j["regions"] = _nbRegions;
    // The size is tested first because the regions are filled only when the level starts; until
    // then the name is null.
    j["regionName"] = _currentRegion - 1 < static_cast<int>(_regions.size()) && _regions[_currentRegion - 1]
                          ? nlohmann::json(_regions[static_cast<std::size_t>(_currentRegion - 1)]->name)
                          : nlohmann::json(nullptr);
    j["turn"] = _currentTurn;
    j["turns"] = turnsPerRegion();
    j["step"] = stepName(_step);
    const auto stagePoint = [](const engine::DisplayObject& o) {
        const engine::Point p =
            o.parent() ? o.parent()->localToGlobal({o.x(), o.y()}) : engine::Point{o.x(), o.y()};
        return p;
    };
    nlohmann::json hints = nlohmann::json::array();
    // Lists the current turn's hints only, so it is empty between turns, while the snaps below
    // cover the whole region.
    for (const auto& hint : _turnHints) {
        const engine::Point p = stagePoint(*hint);
        const auto snap = hint->snap();
        hints.push_back({{"element", hint->elementName()},
                         {"x", p.x},
                         {"y", p.y},
                         {"snap", snap ? nlohmann::json(snap->elementName()) : nlohmann::json(nullptr)},
                         {"draggable", hint->draggable()}});
    }
    j["hints"] = hints;
    nlohmann::json snaps = nlohmann::json::array();
    for (const auto& snap : _snapPoints) {
        const engine::Point p = stagePoint(*snap);
        const auto hint = snap->hint();
        snaps.push_back({{"element", snap->elementName()},
                         {"x", p.x},
                         {"y", p.y},
                         {"enabled", snap->enabled()},
                         {"hint", hint ? nlohmann::json(hint->elementName()) : nlohmann::json(nullptr)}});
    }
    j["snaps"] = snaps;
    nlohmann::json answers = nlohmann::json::array();
    for (const auto& region : _regionsAnswers) {
        nlohmann::json record = nlohmann::json::object();
        for (const auto& [name, right] : region.entries()) record[name] = right;
        answers.push_back(record);
    }
    j["answers"] = answers;
    // The score is created when the level starts, so both figures are 0 before that.
    j["rightAnswers"] = _score ? _score->rightAnswers() : 0;
    j["turnCombo"] = _score ? _score->turnCombo() : 0;
    j["view"] = {{"regionOwn", _view.regionOwn}, {"fits", _view.fits}, {"markScale", _view.markScale}};
    return j;
}

}  // namespace app
