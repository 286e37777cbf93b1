/*
 * Shows the campaign as a wide map that scrolls sideways under a fixed back button. Tiles, level
 * buttons and mascot are children of _mapLayer, so moving its x scrolls them together, and each
 * move is followed by a clamp and a visibility pass. After the opening fade the mascot walks to
 * its level, and the end of that walk unlocks the button, plays the evolution and validates the
 * finished level. A tap on an open level slides in a popup, whose Play fades to black before
 * asking the flow for the level. _leaving keeps a second exit from starting meanwhile.
 */
#include "app/screens/screen_worldmap/ScreenWorldMap.h"

#include "app/game/GameFlow.h"
#include "app/utils/StateParts.h"
#include "app/display/ButtonRoundBack.h"
#include "app/display/UiTexture.h"
#include "app/game/GlobalContent.h"
#include "app/game/LevelManager.h"
#include "app/screens/screen_worldmap/ScreenWorldMapBlimbo.h"
#include "app/screens/screen_worldmap/ScreenWorldMapButton.h"
#include "app/screens/screen_worldmap/ScreenWorldMapPopupLevel.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/render/Texture.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/WheelEvent.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include "framework/utils/StageDescription.h"

namespace app {

namespace {

// The campaign this screen shows and animates (the one look-up of the progress store here).
LevelManager& campaign() {
    return LevelManager::instance();
}

// True only for a JSON boolean that is true: a null record, a missing key, a 1 or the text "true"
// all read as false.
bool flag(const nlohmann::json* record, const char* key) {
    if (!record || !record->is_object()) return false;
    auto it = record->find(key);
    return it != record->end() && it->is_boolean() && it->get<bool>();
}

// Empty for a null record, a missing key or a number that is not stored as an integer, such as
// 2.0.
std::optional<int> xpStepOf(const nlohmann::json* record) {
    if (!record || !record->is_object()) return std::nullopt;
    auto it = record->find("xpStep");
    if (it == record->end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int>();
}

float stageWidth() {
    return static_cast<float>(::framework::StageDescription::current().width);
}
float stageHeight() {
    return static_cast<float>(::framework::StageDescription::current().height);
}

// Out-of-range levels are clamped, not refused: -1 gives the first place and NB_LEVELS the last.
const ScreenWorldMap::Location& locationOf(int level) {
    return ScreenWorldMap::_lvlLocation[static_cast<std::size_t>(
        std::clamp(level, 0, ScreenWorldMap::NB_LEVELS - 1))];
}

}  // namespace

ScreenWorldMap::ScreenWorldMap() {
    setName("screenWorldMap");
}

ScreenWorldMap::~ScreenWorldMap() = default;

// The place is in map-layer coordinates, beside the level's button, so it stays right however far
// the map is scrolled.
engine::Point ScreenWorldMap::blimboPlace(int level) {
    const Location& l = locationOf(level);
    return {static_cast<float>(l.x) + BLIMBO_RELATIVE_X, static_cast<float>(l.y) + BLIMBO_RELATIVE_Y};
}

// Null for an index outside the map, and also while the buttons are not built or already released.
ScreenWorldMapButton* ScreenWorldMap::button(int index) const {
    if (index < 0 || index >= NB_LEVELS) return nullptr;
    return _buttons[static_cast<std::size_t>(index)].get();
}

void ScreenWorldMap::initialize() {
    auto& levels = campaign();
    const nlohmann::json* finished = levels.lastFinishedLevelData();

    // The painted map, opaque tiles side by side.
    _mapLayer = std::make_shared<engine::Sprite>();
    _mapLayer->setName("worldMapLayer");
    addChild(_mapLayer);
    for (int k = 0; k < NB_TILES; ++k) {
        auto tile = std::make_shared<engine::Image>(uiTexture(TILE_PREFIX + std::to_string(k)));
        tile->setName(TILE_PREFIX + std::to_string(k));
        tile->setX(static_cast<float>(k) * TILE_WIDTH);
        tile->setBlendMode(engine::BlendMode::None);
        _tiles[static_cast<std::size_t>(k)] = tile;
        _mapLayer->addChild(tile);
    }

    auto& sound = framework::SoundEngine::instance();
    sound.stopAllSound(true);

    _addButtons();
    // The painted map alone: the mascot, off the map for now, may stand past an edge.
    _contentWidth = static_cast<int>(_mapLayer->width());

    int form = levels.playerXP();
    // The form before the evolution this showing is about to play.
    if (auto step = xpStepOf(finished)) form = *step - 1;
    _blimbo = std::make_shared<ScreenWorldMapBlimbo>(form);
    _blimbo->setTouchable(false);
    // Out of sight until _blimboEntry() gives it a place, once the opening fade is over.
    _blimbo->setPosition(-500, -500);
    _mapLayer->addChild(_blimbo);

    _backButton = std::make_shared<ButtonRoundBack>();
    _backButton->setName("backButton");
    _backButton->setPosition(BACK_BUTTON_MARGIN, BACK_BUTTON_MARGIN);
    _backButton->setScale(BACK_BUTTON_SCALE);
    _backButton->setAlpha(BACK_BUTTON_ALPHA);
    _backButton->addEventListener(
        engine::Event::TRIGGERED, [this](engine::Event&) { _back(); }, lifetime());
    addChild(_backButton);
    setBackBtnHandler([this] { _back(); });

    // Drags anywhere on the screen, their inertia frame by frame, and the wheel.
    addEventListener(engine::TouchEvent::TOUCH,
                     [this](engine::Event& e) { _onTouch(static_cast<engine::TouchEvent&>(e)); }, lifetime());
    addEventListener(engine::Event::ENTER_FRAME, [this](engine::Event&) { _onFrame(); }, lifetime());
    // The wheel is heard on the stage itself, so this needs the screen to be on it already.
    if (engine::Stage* s = stage())
        listenTo(*s, engine::WheelEvent::WHEEL, [this](engine::Event& e) { _onWheel(e); });
    _setDragging(true);

    // Needs the buttons and _contentWidth from above: the clamp uses the width and the visibility
    // pass walks through the buttons.
    _scrollToLevel(levels.currentLevel());
    // This fade lets touches through, so the map can already be dragged while it brightens.
    _fade(1, 0, false, [this] { _blimboEntry(); });

    if (sound.hasSoundRegistered(MUSIC)) sound.playMusic(MUSIC, MUSIC_VOLUME);

    StateParts::add(
        "worldMap", [this] { return state(); }, lifetime());
}

void ScreenWorldMap::_addButtons() {
    auto& levels = campaign();
    const int lastUnlocked = levels.lastUnlockedLevel();
    // The level the one just finished opened stays locked until the mascot reaches it.
    const bool unlockPending = flag(levels.lastFinishedLevelData(), "unlockNextLevel");
    for (int i = 0; i < NB_LEVELS; ++i) {
        // With lastUnlocked = 4 and an unlock pending, levels 0 to 3 are open and 4 stays locked
        // until _onWalkEnd() activates it; with nothing pending 4 is open too. Level 0 is exempt
        // from this test, though not from the next one.
        bool locked = i != 0 && (i > lastUnlocked || (i == lastUnlocked && unlockPending));
        // A place without a level in the catalogue stays locked.
        if (!levels.getLevelData(i)) locked = true;
        auto b = std::make_shared<ScreenWorldMapButton>(
            locked ? ScreenWorldMapButton::INACTIVE : ScreenWorldMapButton::ACTIVE, i);
        const Location& l = _lvlLocation[static_cast<std::size_t>(i)];
        b->setPosition(static_cast<float>(l.x), static_cast<float>(l.y));
        b->addEventListener(
            engine::Event::TRIGGERED, [this, i](engine::Event&) { _onButtonTriggered(i); }, lifetime());
        _buttons[static_cast<std::size_t>(i)] = b;
        _mapLayer->addChild(b);
    }
}

// --- scrolling ---

void ScreenWorldMap::_scrollToLevel(int level) {
    // Puts the level at the middle of the stage: on a stage 1024 wide, a level at 1500 gives x =
    // -1500 + 512 = -988. Near either end of the map the clamp wins and the level sits off centre.
    _mapLayer->setX(static_cast<float>(-locationOf(level).x + framework::half(::framework::StageDescription::current().width)));
    _constrainContainerMovement();
    _checkVisibility();
}

// Keeps x between stage width minus map width and 0: a map of 4000 on a stage of 1000 may go from
// -3000 to 0. This expects a map at least as wide as the stage. Being stopped at an end also
// zeroes _speed, which ends the glide in _onFrame().
void ScreenWorldMap::_constrainContainerMovement() {
    const float leftmost = stageWidth() - static_cast<float>(_contentWidth);
    if (_mapLayer->x() > 0) {
        _mapLayer->setX(0);
        _speed = 0;
    } else if (_mapLayer->x() <= leftmost) {
        _mapLayer->setX(leftmost);
        _speed = 0;
    }
}

// Hides what lies wholly outside the stage. It has to follow every change of the layer's x, or
// objects scrolling in would stay hidden.
void ScreenWorldMap::_checkVisibility() {
    const float X = _mapLayer->x(), W = stageWidth();
    for (auto& tile : _tiles) {
        const float x = X + tile->x();
        tile->setVisible(!(x + TILE_WIDTH < 0 || x > W));
    }
    for (auto& b : _buttons) {
        const float x = X + b->x();
        const auto w = static_cast<float>(b->fastWidth());
        // A whole width of slack on both sides, wherever the button's pivot is: one 80 wide on a
        // stage of 1000 is hidden below x = -80 or above 1080.
        b->setVisible(!(x + w < 0 || x - w > W));
    }
}

void ScreenWorldMap::_scrollBy(float dx) {
    _mapLayer->setX(_mapLayer->x() + dx);
    _constrainContainerMovement();
    _checkVisibility();
}

void ScreenWorldMap::_setDragging(bool on) {
    _dragEnabled = on;
    // A finger down when drags stop does not own the next drag.
    if (!on) _dragTouch = -1;
}

void ScreenWorldMap::_onTouch(engine::TouchEvent& e) {
    // Fingers on different objects arrive in one event each, every one carrying all the touches:
    // each touch is taken from the event of its own target only.
    const auto* target = e.target();
    for (const engine::Touch& touch : e.getTouches(this)) {
        if (static_cast<const engine::EventDispatcher*>(touch.targetObject()) != target) continue;
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                // While drags are off, a new finger neither claims the map nor stops it.
                if (!_dragEnabled) break;
                // The first finger down moves the map; the others only stop it.
                if (_dragTouch < 0) {
                    _dragTouch = touch.id;
                    _dragDistance = 0;
                }
                _speed = 0;
                break;
            case engine::TouchPhase::Moved: {
                if (!_dragEnabled || touch.id != _dragTouch) break;
                const float dx = touch.getMovement(_mapLayer.get()).x;
                _mapLayer->setX(_mapLayer->x() + dx);
                _constrainContainerMovement();
                // Set after the clamp, which may have zeroed it; at an end of the map the next
                // glide frame clamps again and stops. The fraction is cut off, so a last move of
                // 7.8 leaves 7, and one of 0.6 leaves no glide.
                _speed = static_cast<int>(dx);
                _checkVisibility();
                // Adds up absolute moves, so a finger that goes out and comes back still counts as
                // a drag for _onButtonTriggered().
                _dragDistance += std::abs(dx);
                break;
            }
            case engine::TouchPhase::Ended:
                // If the tap has just opened the popup, _setDragging(false) has already cleared
                // _dragTouch, so this release starts no glide.
                if (touch.id != _dragTouch) break;
                _dragTouch = -1;
                if (_dragEnabled) _inertia = true;
                break;
            case engine::TouchPhase::Stationary:
            case engine::TouchPhase::Hover:
                break;
        }
    }
}

void ScreenWorldMap::_onFrame() {
    // The glide loses one unit of speed per frame: released at 4, the map moves 4 + 3 + 2 + 1 = 10
    // more units over four frames, then _inertia goes off.
    if (!_inertia) return;
    _mapLayer->setX(_mapLayer->x() + static_cast<float>(_speed));
    if (_speed > 0)
        --_speed;
    else if (_speed < 0)
        ++_speed;
    _constrainContainerMovement();
    _checkVisibility();
    if (_speed == 0) _inertia = false;
}

void ScreenWorldMap::_onWheel(engine::Event& e) {
    auto* wheel = dynamic_cast<engine::WheelEvent*>(&e);
    // Ignored while the popup is open or sliding, when drags are off or the screen is untouchable.
    if (!wheel || !_dragEnabled || !touchable()) return;
    // A turn up (or a swipe to the left) goes back towards the first levels.
    const float dx = (wheel->delta() - wheel->deltaX()) * WHEEL_STEP;
    if (dx == 0) return;
    // The glide is stopped first, otherwise its remaining speed would be added to the wheel's
    // step.
    _speed = 0;
    _inertia = false;
    _scrollBy(dx);
}

// The mascot lives in the map layer, so a target in the middle of the stage has to be converted:
// scrolled to -500 on a stage 1000 wide, the centre is at x = 1000 on the map.
engine::Point ScreenWorldMap::_stageCentreOnMap() const {
    return _mapLayer->globalToLocal({stageWidth() / 2, stageHeight() / 2});
}

// --- the mascot ---

void ScreenWorldMap::_blimboEntry() {
    auto& levels = campaign();
    if (GlobalContent::firstCharacterAppearance) {
        // The first showing of the run: the mascot pops up in the middle and walks to its level.
        GlobalContent::firstCharacterAppearance = false;
        const engine::Point c = _stageCentreOnMap();
        _blimbo->setPosition(c.x, c.y);
        // Listening starts before fadeIn(), so the event that sets the mascot walking cannot be
        // missed.
        _blimbo->addEventListener(
            ScreenWorldMapBlimbo::FADE_IN_COMPLETE,
            [this](engine::Event&) { _walkTo(campaign().currentLevel()); }, lifetime());
        _blimbo->fadeIn();
        return;
    }
    const nlohmann::json* finished = levels.lastFinishedLevelData();
    const int current = levels.currentLevel();
    const bool lastLevel = flag(finished, "lastLevel");
    // After an ordinary finish with current level 5, the mascot stands at 4 and walks to 5. With
    // no finished level, at level 0 or after the last level, it is placed on the current one.
    const int start = finished && current > 0 && !lastLevel ? current - 1 : current;
    const engine::Point p = blimboPlace(start);
    _blimbo->setPosition(p.x, p.y);
    _blimbo->setScale(BLIMBO_ON_MAP_SCALE);
    _mascotLevel = start;
    if (!finished) return;
    if (lastLevel) {
        engine::Log::info("You just finished the last level");
        // No walk follows the last level, so the validation that _onWalkEnd() would do happens
        // here.
        levels.validateLastFinishedLevel();
        return;
    }
    _walkTo(start + 1);
}

void ScreenWorldMap::_walkTo(int level) {
    _walking = true;
    // Set to the destination as the walk begins, so state() reports the level being walked to
    // while "walking" is true.
    _mascotLevel = level;
    const engine::Point p = blimboPlace(level);
    engine::TweenOptions walk;
    walk.transition = engine::Transitions::EASE_IN_OUT;
    walk.x = p.x;
    walk.y = p.y;
    walk.scale = BLIMBO_ON_MAP_SCALE;
    walk.onComplete = [this, level] {
        // Cleared before _onWalkEnd(), so an evolution started there is reported without
        // "walking".
        _walking = false;
        _onWalkEnd(level);
    };
    framework::GameClock::get().tween(*_blimbo, WALK_DURATION, walk);
}

void ScreenWorldMap::_onWalkEnd(int level) {
    if (level == 0) return;
    auto& levels = campaign();
    const nlohmann::json* finished = levels.lastFinishedLevelData();
    // No finished level means this was a plain walk, as on the first showing of a new campaign,
    // with nothing to unlock or validate.
    if (!finished) return;
    if (flag(finished, "unlockNextLevel"))
        if (ScreenWorldMapButton* b = button(level)) b->setType(ScreenWorldMapButton::ACTIVE);
    if (auto step = xpStepOf(finished)) _evolve(*step);
    // Comes last because the lines above still read the record. _evolve() has only started its
    // tween by now and carries its own copy of the step.
    levels.validateLastFinishedLevel();
}

// Plays in two tweens: the mascot grows to full size on its way to the middle of the view, changes
// form there, then waits and shrinks back to where it stood. _evolving stays true until it is
// back.
void ScreenWorldMap::_evolve(int xp) {
    _evolving = true;
    const engine::Point centre = _stageCentreOnMap();
    // Copied now, because the mascot will have moved by the time the return tween is made.
    const engine::Point origin{_blimbo->x(), _blimbo->y()};
    engine::TweenOptions grow;
    grow.transition = engine::Transitions::EASE_IN_OUT;
    grow.x = centre.x;
    grow.y = centre.y;
    grow.scale = 1.0f;
    grow.onComplete = [this, xp, origin] {
        _blimbo->evolveXP(xp);
        engine::TweenOptions back;
        back.transition = engine::Transitions::EASE_IN_OUT;
        back.delay = EVOLVE_RETURN_DELAY;
        back.x = origin.x;
        back.y = origin.y;
        back.scale = BLIMBO_ON_MAP_SCALE;
        back.onComplete = [this] { _evolving = false; };
        framework::GameClock::get().tween(*_blimbo, EVOLVE_MOVE_DURATION, back);
    };
    framework::GameClock::get().tween(*_blimbo, EVOLVE_MOVE_DURATION, grow);
}

// --- the level popup ---

void ScreenWorldMap::_onButtonTriggered(int index) {
    ScreenWorldMapButton* b = button(index);
    // _popup stays set until the closing slide has ended, so a second popup cannot open over one
    // still leaving.
    if (!b || !b->active() || _popup || _leaving) return;
    // The button moved with the map under the finger: the end of a drag, not a tap. (The release
    // reaches the button before this screen hears it end.)
    if (_dragTouch >= 0 && _dragDistance > DRAG_NOT_TAP) return;
    _openPopup(index);
}

void ScreenWorldMap::_openPopup(int index) {
    const float W = stageWidth(), H = stageHeight();
    _setDragging(false);
    for (auto& b : _buttons) b->hide();

    // As wide as the whole map, so it covers the view at any scroll position. It lies in the map
    // layer, above the buttons and mascot but below the back button and the popup, which belong to
    // the screen.
    _dim = std::make_shared<engine::Quad>(static_cast<float>(_contentWidth), H, 0x000000);
    _dim->setName("worldMapDim");
    _dim->setAlpha(0);
    _mapLayer->addChild(_dim);
    auto& clock = framework::GameClock::get();
    engine::TweenOptions dim;
    dim.alpha = DIM_ALPHA;
    clock.tween(*_dim, DIM_DURATION, dim);

    _popup = std::make_shared<ScreenWorldMapPopupLevel>(index);
    _popup->setPosition(static_cast<float>(framework::half(W)), -H);
    addChild(_popup);
    _listenToPopup();
    // Nothing on the screen answers while the popup slides in; the end of the slide turns touch
    // back on.
    setTouchable(false);
    engine::TweenOptions slide;
    slide.transition = engine::Transitions::EASE_OUT_BACK;
    slide.y = static_cast<float>(framework::half(H));
    slide.onComplete = [this, popup = _popup.get()] {
        popup->fadeIn();
        setTouchable(true);
    };
    clock.tween(*_popup, POPUP_SLIDE_DURATION, slide);

    _clickedLevel = index;
    // _popupLevel is what state() shows and is cleared on closing, while _clickedLevel is kept for
    // _onClickPlay().
    _popupLevel = index;
    _playSound(CLICK_SOUND);
}

// Kept apart from _openPopup() because _onClickPlay() removes both listeners and needs them back
// when the level is refused.
void ScreenWorldMap::_listenToPopup() {
    _popup->addEventListener(
        ScreenWorldMapPopupLevel::CLOSE_POPUP, [this](engine::Event&) { _onClosePopup(); }, lifetime());
    _popup->addEventListener(
        ScreenWorldMapPopupLevel::CLICK_PLAY, [this](engine::Event&) { _onClickPlay(); }, lifetime());
}

void ScreenWorldMap::_onClosePopup() {
    if (!_popup || _leaving) return;
    // Taken off before the slide, so a second press cannot close the popup twice or start the
    // level while it leaves.
    _popup->removeEventListeners(ScreenWorldMapPopupLevel::CLOSE_POPUP);
    _popup->removeEventListeners(ScreenWorldMapPopupLevel::CLICK_PLAY);
    _playSound(CLICK_SOUND);
    _setDragging(true);
    setTouchable(false);
    _popupLevel.reset();

    auto& clock = framework::GameClock::get();
    // A slide still running would pull the popup's y against the closing one.
    clock.removeTweens(_popup.get());
    engine::TweenOptions slide;
    slide.transition = engine::Transitions::EASE_IN_BACK;
    slide.y = -stageHeight();
    slide.onComplete = [this, popup = _popup.get()] {
        // This screen's reference goes first; the child list holds the popup until the next line.
        // The comparison spares a different popup stored there since.
        if (_popup.get() == popup) _popup.reset();
        popup->removeFromParent(true);
        setTouchable(true);
    };
    clock.tween(*_popup, POPUP_SLIDE_DURATION, slide);

    for (auto& b : _buttons) b->show();
    // show() has just run on all the buttons, including those outside the view, so visibility is
    // worked out again.
    _checkVisibility();
    if (_dim) {
        // Emptying _dim at once leaves the field free for the next popup; the old rectangle fades
        // out as a child of the map layer, which removes it at the end.
        auto dim = std::move(_dim);
        clock.removeTweens(dim.get());
        engine::TweenOptions clear;
        clear.alpha = 0.0f;
        clear.onComplete = [d = dim.get()] { d->removeFromParent(true); };
        clock.tween(*dim, DIM_DURATION, clear);
    }
}

void ScreenWorldMap::_onClickPlay() {
    if (!_popup || _leaving) return;
    _leaving = true;
    _playSound(CLICK_SOUND);
    _popup->removeEventListeners(ScreenWorldMapPopupLevel::CLOSE_POPUP);
    _popup->removeEventListeners(ScreenWorldMapPopupLevel::CLICK_PLAY);
    _setDragging(false);
    const int index = _clickedLevel;
    _fade(0, 1, true, [this, index] {
        // The flow may replace this screen while it answers: keep it until the check below.
        auto self = sharedAs<ScreenWorldMap>();
        dispatchEventWith(GameFlow::CHOOSE_LEVEL, true, ChooseLevelData{index});
        // A disposed screen was replaced, and a current level equal to the index means the choice
        // was accepted; either way _leaving stays true.
        if (isDisposed() || campaign().currentLevel() == index) return;
        // Refused (the level is not open): the screen stays as it was, its popup open.
        _leaving = false;
        if (_popup) _listenToPopup();
    });
}

// --- leaving ---

void ScreenWorldMap::_back() {
    // Shared by the round button and the system's back key, so the flag, not just the removed
    // listener, stops a second exit. An open popup does not hold it back.
    if (_leaving) return;
    _leaving = true;
    _backButton->removeEventListeners(engine::Event::TRIGGERED);
    _playSound(CLICK_SOUND);
    _fade(0, 1, true, [this] { dispatchEventWith(GameFlow::BACK_TO_TITLE); });
}

// Covers the stage with a black rectangle going from one alpha to the other, then calls `then`,
// which may be empty. With blocksTouches the rectangle takes the touches meant for what lies under
// it, as the two leaving fades want.
void ScreenWorldMap::_fade(float from, float to, bool blocksTouches, std::function<void()> then) {
    auto rect = std::make_shared<engine::Quad>(stageWidth(), stageHeight(), 0x000000);
    rect->setName("worldMapFade");
    rect->setAlpha(from);
    rect->setTouchable(blocksTouches);
    addChild(rect);
    engine::TweenOptions fade;
    fade.alpha = to;
    // Tied to the rectangle, which this screen owns: a screen gone calls nothing.
    fade.onComplete = [r = rect.get(), then = std::move(then)] {
        // Removed before `then` runs, so when a level is refused the map and its popup are visible
        // again.
        r->removeFromParent(true);
        if (then) then();
    };
    framework::GameClock::get().tween(*rect, FADE_DURATION, fade);
}

void ScreenWorldMap::_playSound(const char* tag) {
    auto& sound = framework::SoundEngine::instance();
    if (sound.hasSoundRegistered(tag)) sound.playSound(tag);
}

// --- state ---

nlohmann::json ScreenWorldMap::state() const {
    // Missing objects are tolerated: without a map layer the scroll reads 0, without a mascot the
    // form reads 0, and empty button slots are skipped. "unlocked" lists the indexes of the active
    // buttons, whereas "stars" has one entry per existing button.
    nlohmann::json unlocked = nlohmann::json::array(), stars = nlohmann::json::array();
    for (const auto& b : _buttons) {
        if (!b) continue;
        if (b->active()) unlocked.push_back(b->index());
        stars.push_back(b->stars());
    }
    const auto orNull = [](const std::optional<int>& v) {
        return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    };
    // Each inner pair starts with a string, which makes the JSON library build an object here and
    // not an array.
    return {{"scroll", _mapLayer ? _mapLayer->x() : 0.0f},
            {"mascotLevel", orNull(_mascotLevel)},
            {"mascotForm", _blimbo ? _blimbo->xp() : 0},
            {"unlocked", unlocked},
            {"stars", stars},
            {"popupLevel", orNull(_popupLevel)},
            {"walking", _walking},
            {"evolving", _evolving}};
}

void ScreenWorldMap::_destroy() {
    // The listeners go first, so a button something else still holds can no longer call into this
    // screen. The map layer is released after the objects placed on it, and the base class
    // finishes.
    for (auto& b : _buttons)
        if (b) b->removeEventListeners(engine::Event::TRIGGERED);
    for (auto& b : _buttons) b.reset();
    for (auto& t : _tiles) t.reset();
    _blimbo.reset();
    _backButton.reset();
    _popup.reset();
    _dim.reset();
    _mapLayer.reset();
    framework::KelvoScreen::_destroy();
}

}  // namespace app
