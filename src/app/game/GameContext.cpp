/*
 * Keeps the services and flags of one run in a single process-wide object and serves them through
 * static functions. Start-up and the flow write into it; readers get what was written or, for the
 * game clock and the level catalogue, an object made on first request. The HUD, the overlay and
 * the clock's parent are held weakly, so their slots read as null once the owner lets go. beginRun
 * has to come before the setters of the clock parent, the catalogue and the HUD, because it clears
 * those three.
 */
#include "app/game/GameContext.h"

#include "app/game/IGameAssets.h"
#include "app/game/ILevelCatalogue.h"
#include "app/game/SessionLevelCatalogue.h"

#include "framework/display/GameClock.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/DisplayObjectContainer.h"

#include <nlohmann/json.hpp>

namespace app {

namespace {

struct Run {
    std::shared_ptr<IGameAssets> assets;
    std::shared_ptr<engine::AnimationClock> gameClock;
    std::weak_ptr<engine::AnimationClock> gameClockParent;
    std::shared_ptr<ILevelCatalogue> levels;
    GameContext::LevelCatalogueFactory levelFactory;
    std::weak_ptr<engine::DisplayObject> hud;
    std::weak_ptr<engine::DisplayObjectContainer> overlay;
    bool paused = false;
};

// Made on the first call, so it does not depend on the order in which static objects of other
// files are initialised.
Run& run() {
    static Run r;
    return r;
}

}  // namespace

const framework::StageDescription& GameContext::stage() {
    return framework::StageDescription::current();
}

const std::shared_ptr<IGameAssets>& GameContext::assets() {
    return run().assets;
}

engine::AnimationClock& GameContext::gameClock() {
    return *gameClockPtr();
}

const std::shared_ptr<engine::AnimationClock>& GameContext::gameClockPtr() {
    auto& clock = run().gameClock;
    if (!clock) clock = std::make_shared<engine::AnimationClock>();
    return clock;
}

bool GameContext::gameClockAttached() {
    const Run& r = run();
    auto parent = r.gameClockParent.lock();
    // An expired parent or a clock not made yet gives false before contains is reached.
    return parent && r.gameClock && parent->contains(r.gameClock.get());
}

ILevelCatalogue& GameContext::levels() {
    Run& r = run();
    // A factory that returns null falls through to the store's "levels" object. The result is kept
    // until beginRun, endRun or setLevels replaces it, so a first call made before that object is
    // loaded settles on a null catalogue.
    if (!r.levels) {
        if (r.levelFactory) r.levels = r.levelFactory();
        if (!r.levels) {
            nlohmann::json catalogue;
            if (r.assets)
                if (auto levels = r.assets->getObject("levels")) catalogue = *levels;
            r.levels = std::make_shared<SessionLevelCatalogue>(catalogue);
        }
    }
    return *r.levels;
}

framework::SoundEngine& GameContext::sound() {
    return framework::SoundEngine::instance();
}

std::shared_ptr<engine::DisplayObject> GameContext::hud() {
    return run().hud.lock();
}

std::shared_ptr<engine::DisplayObjectContainer> GameContext::overlay() {
    return run().overlay.lock();
}

bool GameContext::paused() {
    return run().paused;
}

void GameContext::setHud(const std::shared_ptr<engine::DisplayObject>& hud) {
    run().hud = hud;
}

void GameContext::beginRun() {
    // The asset store, the catalogue factory and the overlay are left as they are, so they may be
    // set before this call.
    Run& r = run();
    r.gameClock = std::make_shared<engine::AnimationClock>();
    r.gameClockParent.reset();
    // The shared framework's widgets run their game tweens on this clock too.
    framework::GameClock::setSource([] { return gameClockPtr(); });
    r.paused = false;
    r.levels.reset();
    r.hud.reset();
}

void GameContext::endRun() {
    // The game clock and its parent link stay, so gameClock() returns the same clock until the
    // next beginRun.
    Run& r = run();
    r.assets.reset();
    r.levels.reset();
    r.levelFactory = nullptr;
    r.hud.reset();
    r.overlay.reset();
    r.paused = false;
}

void GameContext::setAssets(std::shared_ptr<IGameAssets> assets) {
    run().assets = std::move(assets);
}

void GameContext::setLevels(std::shared_ptr<ILevelCatalogue> levels) {
    run().levels = std::move(levels);
}

void GameContext::setLevelCatalogueFactory(LevelCatalogueFactory factory) {
    run().levelFactory = std::move(factory);
}

void GameContext::setPaused(bool paused) {
    run().paused = paused;
}

void GameContext::setOverlay(const std::shared_ptr<engine::DisplayObjectContainer>& overlay) {
    run().overlay = overlay;
}

void GameContext::setGameClockParent(const std::shared_ptr<engine::AnimationClock>& parent) {
    run().gameClockParent = parent;
}

void GameContext::attachGameClock() {
    if (auto parent = run().gameClockParent.lock()) parent->add(gameClockPtr());
}

void GameContext::detachGameClock() {
    Run& r = run();
    if (auto parent = r.gameClockParent.lock()) parent->remove(r.gameClock.get());
}

}  // namespace app
