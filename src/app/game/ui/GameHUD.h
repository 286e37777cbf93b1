#pragma once

#include "app/game/ui/HUD.h"

#include "framework/utils/IPausableElement.h"

#include "engine/core/Rectangle.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>

namespace app {

class AAlert;
class AnimatedBlimbo;
class Combo;
class TimeBar;
class TurnCount;

/// The HUD of a level: the mascot in the bottom left corner, the time bar of timed levels at the
/// top right, the turn counter in the bottom right corner, the pause button, the quiz's combo badge
/// and the READY?/GO!, HURRY UP! and TIME'S UP! alerts. Only the pause button takes touches.
///
/// The game screen makes one per play, keeps it in Game::hud and calls fadeIn at once; the level
/// initialises and starts the time bar, listens for the alerts' INTRO_FINISH and TIME_UP_FINISHED
/// (they bubble to the HUD) and for the bar's TIME_ELAPSED. The HUD itself warns once when 15 s are
/// left and once when time is up. While it lives it reports itself under `hud` in `dump state`.
class GameHUD : public HUD, public framework::IPausableElement {
public:
    // Resting and hidden places (W, H: the stage's size).
    static constexpr float BLIMBO_X = 120;
    static constexpr float BLIMBO_HIDDEN_X = -200;
    /// The mascot's feet stand this far above the bottom edge.
    static constexpr float BLIMBO_BOTTOM = 30;
    /// The time bar's centre is this far from the right edge.
    static constexpr float TIMEBAR_RIGHT = 200;
    static constexpr float TIMEBAR_HIDDEN_Y = -300;
    static constexpr float COMBO_MARGIN = 20;
    static constexpr float COMBO_SCALE = 0.5f;
    /// The turn total until the level sets its own.
    static constexpr int PROVISIONAL_TOTAL_TURNS = 20;
    static constexpr float VISIBLE_MARGIN = 20;

    static constexpr double FADE_IN_DELAY = 1;
    static constexpr double FADE_IN_DURATION = 0.5;
    static constexpr double TIMEBAR_DROP_DURATION = 1;
    static constexpr double FADE_OUT_DURATION = 0.2;

    static constexpr const char* HURRY_UP_SOUND = "snd_game_hurry_up";
    static constexpr double HURRY_UP_VOLUME = 0.6;
    /// The key of `dump state`.
    static constexpr const char* STATE_KEY = "hud";

    GameHUD();
    ~GameHUD() override;

    /// The HUD of the play in progress (Game::hud), or null.
    static GameHUD* current();

    /// After 1 s the turn counter bounces up into its corner (0.5 s), then the mascot slides in
    /// (0.5 s); then the visible rectangle is measured and the pause button shown.
    void fadeIn();
    /// The time bar drops into view (1 s, bouncing).
    void fadeInTimebar();
    /// Everything leaves: the time bar up (0.2 s) then the mascot left (0.2 s), the turn counter down
    /// (0.2 s after 0.2 s), the combo badge away.
    void fadeOut();
    void nextTurn();
    /// Shows READY?/GO!; it is removed once its INTRO_FINISH has passed.
    void alertStartLevel();
    /// The quiz's "x amount" badge at the top right; it replaces a badge still shown and flies away
    /// by itself after 2 s.
    void showCombo(int amount);
    /// The badge shown, if any, flies away and goes.
    void hideCombo();

    /// The time bar and the mascot stop (the pause menu); resume starts them again.
    void pause() override;
    void resume() override;

    AnimatedBlimbo& blimbo() const { return *_blimbo; }
    TurnCount& turnCount() const { return *_turnCount; }
    TimeBar& timebar() const { return *_timebar; }
    /// The screen the HUD leaves free, measured when the fade-in ends (empty before).
    const engine::Rectangle& visibleRectangle() const { return _visibleRectangle; }
    /// The badge shown now, or null.
    Combo* combo() const { return _combo.get(); }
    /// What `dump state` reports under `hud`.
    nlohmann::json state() const;

private:
    void _onFadeInDone();
    void _onTimeAlmostElapsed();
    void _onTimeElapsed();
    void _showAlert(const std::shared_ptr<AAlert>& alert, const char* finishEvent);

    std::shared_ptr<AnimatedBlimbo> _blimbo;
    std::shared_ptr<TimeBar> _timebar;
    std::shared_ptr<TurnCount> _turnCount;
    std::shared_ptr<Combo> _combo;
    std::optional<int> _comboAmount;
    engine::Rectangle _visibleRectangle;
    bool _hurryUpHeard = false;
    bool _timeUpHeard = false;
    bool _timebarDropping = false;
};

}  // namespace app
