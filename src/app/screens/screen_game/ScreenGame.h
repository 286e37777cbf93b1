#pragma once

#include "app/game/levels/LevelResult.h"

#include "framework/display/KelvoScreen.h"

#include "engine/core/Lifetime.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace engine {
class Event;
class Quad;
}  // namespace engine

namespace app {

class EndLevelPopup;
class GameHUD;
class Level;
class Map;

/// The screen every campaign level is played on: the map view at the bottom, the level above it and
/// the GameHUD on top. It fades in from black (1 s, game clock), launches the level with its tutorial
/// when one is still to be shown, and plays the gameplay's music. When the level ends it keeps the
/// best stars, then either raises GAME_LOSE (a first play without a star) or shows the end-of-level
/// popup: "next" fades to black and raises FINISH_LEVEL (GAME_WIN after the last level), "retry"
/// builds the map, the level and the HUD again on the assets already loaded.
///
/// The HUD's pause button, the back key and the application going to the background raise
/// PAUSE_GAME with the pausable list (map, level, HUD); never while a menu is open. A level record
/// whose gameplay names no known gameplay is refused with one log line and the player goes back to
/// the world map.
class ScreenGame : public framework::KelvoScreen {
public:
    static constexpr double FADE_DURATION = 1;
    static constexpr double MUSIC_VOLUME = 0.6;
    static constexpr const char* WIN_SOUND = "snd_game_win";
    /// The black rectangle of the fades.
    static constexpr const char* FADE_NAME = "screenFade";
    /// Its key in `dump state`: null, or {gameplay, index, phase} and the gameplay's own fields.
    static constexpr const char* STATE_KEY = "level";
    /// The map's placement in `dump state` while a level's map lives: {x, y, scale}, else null.
    static constexpr const char* MAP_STATE_KEY = "map";

    /// Where a play stands.
    enum class Phase { FadingIn, Intro, Playing, Closing, Result, Popup, FadingOut };

    ScreenGame();
    ~ScreenGame() override;

    /// The game screen alive now, or null.
    static ScreenGame* current();

    Level* level() const { return _level.get(); }
    Map* map() const { return _map.get(); }
    GameHUD* hud() const { return _hud.get(); }
    /// The end-of-level popup while one shows, or null.
    EndLevelPopup* popup() const { return _popup.get(); }
    Phase phase() const;
    static const char* phaseName(Phase phase);
    /// The result passed on by "next" (its score raised to the stored best), once the level ended.
    const LevelResult& result() const { return _result; }
    /// The stars of this play, once the level ended.
    int stars() const { return _stars; }
    /// True when the record was refused (unknown gameplay): nothing was built.
    bool refused() const { return _refused; }

    /// What `dump state` reports under `level` (null when nothing was built).
    nlohmann::json state() const;
    /// Registers the `level` part of `dump state` on the run's host: the screen alive, or null.
    static void installState();

    /// The application goes to the background: the game pauses unless it is paused already.
    void deactivate() override;

protected:
    void initialize() override;
    void _destroy() override;

private:
    std::shared_ptr<Map> _map;
    std::shared_ptr<Level> _level;
    std::shared_ptr<GameHUD> _hud;
    std::shared_ptr<EndLevelPopup> _popup;
    std::shared_ptr<engine::Quad> _fade;
    Phase _phase = Phase::FadingIn;
    bool _inLevel = false;
    bool _refused = false;
    bool _pausing = false;
    LevelResult _result;
    int _stars = 0;

    engine::Lifetime _levelListening;
    engine::Lifetime _hudPauseListening;
    engine::Lifetime _menuListening;
    engine::Lifetime _popupListening;
    engine::Lifetime _choiceListening;

    void _open();
    void _refuse(int index, const std::string& why);
    void _onFadeInComplete();
    void _onEndLevel(engine::Event& e);
    void _onPopupUnfolded();
    void _onNext();
    void _onRetry();
    void _pause();
    void _onResumeFromMenu();
    void _listenToHudPause();
    void _clearPlay();
    std::shared_ptr<engine::Quad> _makeFade(float alpha);
};

}  // namespace app
