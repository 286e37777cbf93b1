#pragma once

#include "framework/utils/StageDescription.h"

#include <functional>
#include <memory>

namespace engine {
class AnimationClock;
class DisplayObject;
class DisplayObjectContainer;
}  // namespace engine

namespace framework {
class SoundEngine;
}  // namespace framework

namespace app {

class IGameAssets;
class ILevelCatalogue;

/// The services of the running game, for the code that plays it: screens, levels, the HUD, popups,
/// menus, minigames and widgets reach the stage description, the asset store, the game clock, the
/// level catalogue, the sound engine, the HUD slot and the pause flag here, never through `Game`
/// (which only start-up and the flow include).
///
/// Start-up (`mundora`) and the flow (`Game`) fill it: a run begins with `beginRun` (a new game
/// clock, nothing else) and ends with `endRun`. The writers below are theirs (and the tests').
class GameContext {
public:
    using LevelCatalogueFactory = std::function<std::shared_ptr<ILevelCatalogue>()>;

    GameContext() = delete;

    // --- read by everyone ---

    /// The logical stage size and the texture scale of the run (read-only).
    static const framework::StageDescription& stage();
    /// The asset store handed over by start-up; null before the first load and after the run.
    static const std::shared_ptr<IGameAssets>& assets();
    /// The game clock: every game tween and delayed call runs on it. It is a child of the stage
    /// clock once the first screen has loaded; the pause menu and the background detach it.
    static engine::AnimationClock& gameClock();
    static const std::shared_ptr<engine::AnimationClock>& gameClockPtr();
    /// Whether the game clock is attached to the stage clock.
    static bool gameClockAttached();
    /// The level catalogue and progress, made on first use (by the factory start-up gives, else
    /// the catalogue of the store's levels.json with this run's progress only).
    static ILevelCatalogue& levels();
    /// The sound engine.
    static framework::SoundEngine& sound();
    /// The HUD of the running game or minigame screen, or null. The slot does not own it: the
    /// screen does, and the slot empties when the HUD goes.
    static std::shared_ptr<engine::DisplayObject> hud();
    /// The layer above the screens for popups (the pause menu lies there too), or null before the
    /// flow starts. What it holds is disposed when the screen changes.
    static std::shared_ptr<engine::DisplayObjectContainer> overlay();
    /// True while a pause menu is open.
    static bool paused();

    // --- written by the screens ---

    /// The game and minigame screens put their HUD here (null clears it).
    static void setHud(const std::shared_ptr<engine::DisplayObject>& hud);

    // --- written by start-up and the flow ---

    /// A new run: a new game clock, detached, that the shared framework's widgets use too; not
    /// paused; no HUD; the level catalogue made again on first use.
    static void beginRun();
    /// The end of a run: the store, the catalogue, its factory, the HUD and the overlay are forgotten.
    static void endRun();
    static void setAssets(std::shared_ptr<IGameAssets> assets);
    static void setLevels(std::shared_ptr<ILevelCatalogue> levels);
    static void setLevelCatalogueFactory(LevelCatalogueFactory factory);
    static void setPaused(bool paused);
    /// The flow's overlay, held weakly.
    static void setOverlay(const std::shared_ptr<engine::DisplayObjectContainer>& overlay);
    /// The clock the game clock attaches to (the stage clock), held weakly.
    static void setGameClockParent(const std::shared_ptr<engine::AnimationClock>& parent);
    static void attachGameClock();
    static void detachGameClock();
};

}  // namespace app
