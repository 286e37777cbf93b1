#pragma once

#include "framework/utils/IPausableElement.h"

#include "engine/core/Lifetime.h"
#include "engine/display/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>
#include "app/game/GameContext.h"

namespace app {

class EndPanelTop;
class GameHUD;
class Map;
class Tuto;

/// Base of the gameplays: what every level does the same way. It lies over the map view of the game
/// screen, below the HUD, and reaches the HUD through GameContext::hud().
///
/// The game screen calls `launch` when its fade-in ends: the time bar of a timed level is set, the
/// tutorial made when one is to be shown, and READY?/GO! plays; then `_startLevel` starts the time
/// bar and the gameplay builds its first question. On time up the bar stops (`_onTimeUp`), TIME'S UP!
/// plays, and `_onTimeUpFinished` runs `_end`. A gameplay overrides `_end` with its own closing
/// sequence and calls the base last: the level's children go, the time bar is switched off for good,
/// the stars of ScoreManager are reported to the progress store and END_LEVEL carries them (once per
/// play); ScoreManager is then back to 0.
///
/// Gameplays are constructed with the map view and the level record, in that order, and register in
/// Gameplays (Gameplays.cpp).
class Level : public engine::Sprite, public framework::IPausableElement {
public:
    /// Bubbling; data: a LevelResult. Raised once per play, by `_end`.
    static constexpr const char* END_LEVEL = "END_LEVEL";
    /// Bubbling, no payload: a turn with every element right (the drag level). Nobody listens to it.
    static constexpr const char* RIGHT_ANSWER = "RIGHT_ANSWER";
    /// What follows the record's `gameplay` in the level's class name ("Quizz" -> "QuizzLevel").
    static constexpr const char* CLASS_SUFFIX = "Level";
    /// What follows the level's class name in its tutorial's name ("QuizzLevelTuto").
    static constexpr const char* TUTO_SUFFIX = "Tuto";

    /// Where a play stands, from the level's side.
    enum class Phase {
        Waiting,  ///< built, not yet launched
        Intro,    ///< READY?/GO! (and the tutorial's start)
        Playing,  ///< questions or regions, the time bar running if timed
        Closing,  ///< time up, or the gameplay's closing sequence
        Ended     ///< END_LEVEL raised
    };

    /// `configuration` is the catalogue's own record (not a copy): a gameplay may add derived fields.
    Level(std::shared_ptr<Map> map, nlohmann::json& configuration);
    ~Level() override;

    /// Called once by the game screen when its fade-in ends; `showTuto` when the gameplay's tutorial
    /// is still to be shown. Later calls do nothing.
    virtual void launch(bool showTuto = false);
    /// The level stops taking touches; resume gives it back the touchability it had.
    void pause() override;
    void resume() override;

    /// The level record.
    const nlohmann::json& configuration() const { return _configuration; }
    /// The map view the game screen built (null once the level is disposed).
    Map* map() const { return _map.get(); }
    /// The record's `gameplay` ("Quizz").
    const std::string& gameplay() const { return _gameplay; }
    /// `gameplay` + "Level" ("QuizzLevel"): the name of its tutorial and summary panel.
    std::string levelClassName() const;
    /// The level's tutorial name ("QuizzLevelTuto").
    std::string tutoName() const;
    /// The index of the level in the catalogue.
    int index() const { return _index; }
    /// True when the record gives a time limit (a non-zero `duration`).
    bool timed() const;
    /// The time limit in milliseconds, 0 when untimed.
    int duration() const;
    Phase phase() const { return _phase; }
    /// The running tutorial, or null.
    Tuto* tuto() const { return _tuto.get(); }

    /// What `dump state` reports under `level`: gameplay and index; gameplays add their own fields.
    virtual nlohmann::json state() const;

    void dispose() override;

protected:
    /// Makes the tutorial named tutoName() and listens for its TUTO_FINISHED.
    virtual void _createTuto();
    /// The tutorial has been done once: it goes and its name is stored, so it is not offered again.
    virtual void _onTutoFinished();
    /// READY?/GO! is over: runs _startLevel.
    virtual void _onAlertStartLevelFinished();
    /// The base part every gameplay calls first: a timed level starts its time bar and drops it in.
    virtual void _startLevel();
    /// TIME_ELAPSED: the time bar stops. A gameplay freezes its own play first, then calls the base.
    virtual void _onTimeUp();
    /// TIME'S UP! is over: runs _end.
    virtual void _onTimeUpFinished();
    /// Removes and disposes every child, one at a time from the first.
    virtual void _disposeChildren();
    /// Always last in the gameplay's closing sequence; runs once.
    virtual void _end();
    /// A gameplay calls it when its closing sequence begins (for the phase only).
    void _beginClosing();

    /// The HUD of the play (GameContext::hud()), or null.
    static GameHUD* _hud();

    nlohmann::json& _configuration;
    std::shared_ptr<Map> _map;
    std::shared_ptr<Tuto> _tuto;
    /// Time stamps the quiz and precision levels time their answers with.
    std::vector<double> _timeCounts;
    /// A summary panel each gameplay makes when its play starts; never displayed (the popup builds its
    /// own).
    std::shared_ptr<EndPanelTop> _endPanelTop;

private:
    std::string _gameplay;
    int _index = 0;
    Phase _phase = Phase::Waiting;
    bool _paused = false;
    bool _touchableBeforePause = true;
    engine::Lifetime _introListening;
    engine::Lifetime _timebarListening;
    engine::Lifetime _timeUpListening;
    engine::Lifetime _tutoListening;

    void _dropTuto();
};

}  // namespace app
