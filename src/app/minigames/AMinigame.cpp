/*
 * Runs a game's life around its own animation clock, which hangs on the stage's clock. Stage
 * events, pause() and resume() work through _attach() and _detach(), and _attached keeps the clock
 * from being added twice. _release() is the one-way end, reached by leaving the stage or by
 * dispose(): after it, neither resume() nor a return to the stage runs the clock again.
 */
#include "app/minigames/AMinigame.h"

#include "app/game/GlobalContent.h"
#include "app/game/achievements/AchievementsManager.h"
#include "app/game/levels/Level.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Stage.h"

#include <nlohmann/json.hpp>

namespace app {

AMinigame::AMinigame() : _clock(std::make_shared<engine::AnimationClock>()) {
    setName(NAME);
    // The own clock runs on the stage's while the game is there; leaving the stage ends the game.
    addEventListener(
        engine::Event::ADDED_TO_STAGE,
        [this](engine::Event& e) {
            if (e.target() == this) _attach();
        },
        lifetime());
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE,
        [this](engine::Event& e) {
            if (e.target() == this) _release();
        },
        lifetime());
}

AMinigame::~AMinigame() {
    // Only the clock is taken off here: from a base class destructor, a virtual call such as
    // _onRelease() would no longer reach the subclass.
    _detach();
}

void AMinigame::init() {
    if (_initialised) return;
    _initialised = true;
    _init();
}

void AMinigame::start() {
    if (AchievementsManager::hasInstance())
        AchievementsManager::instance().createAchievements(GlobalContent::currentTheme);
}

void AMinigame::pause() {
    _paused = true;
    _detach();
}

void AMinigame::resume() {
    // Cleared first, because _attach() does nothing while the flag is set.
    _paused = false;
    _attach();
}

void AMinigame::_attach() {
    if (_paused || _released || _attached) return;
    engine::Stage* s = stage();
    if (!s) return;
    // Remembered so that _detach() can find this clock without asking the stage, and held weakly
    // so that a stage clock already gone is simply skipped.
    _parentClock = s->clockPtr();
    s->clock().add(_clock);
    _attached = true;
}

void AMinigame::_detach() {
    if (auto parent = _parentClock.lock()) parent->remove(_clock.get());
    _parentClock.reset();
    _attached = false;
}

void AMinigame::_release() {
    if (_released) return;
    // Set before the teardown, so a call that comes back here while it runs returns at once.
    _released = true;
    _onRelease();
    _detach();
    // Nothing of the play may run any more: its tweens and calls, its children, its listeners.
    _clock->purge();
    removeChildren(0, -1, true);
    removeEventListeners();
}

framework::KelvoScreen::PausableList AMinigame::pausableElements() {
    return {sharedAs<AMinigame>()};
}

void AMinigame::_dispatchEnd() {
    if (_ended) return;
    _ended = true;
    // Written directly, because _setPhase() ignores changes once _ended is set.
    _phase = PHASE_ENDING;
    dispatchEventWith(Level::END_LEVEL, false);
}

void AMinigame::_useTheme(const std::string& theme) {
    _theme = theme;
    GlobalContent::currentTheme = theme;
}

void AMinigame::_setPhase(const std::string& phase) {
    if (!_ended) _phase = phase;
}

void AMinigame::_addState(nlohmann::json&) const {}

nlohmann::json AMinigame::state() const {
    nlohmann::json j{{"theme", _theme.empty() ? nlohmann::json(nullptr) : nlohmann::json(_theme)},
                     {"phase", _phase},
                     {"defeat", _defeat}};
    // Runs last, so a game can replace the three common fields as well as add its own.
    _addState(j);
    return j;
}

void AMinigame::dispose() {
    if (isDisposed()) return;
    _release();
    engine::Sprite::dispose();
}

}  // namespace app
