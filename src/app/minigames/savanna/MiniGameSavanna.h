#pragma once

#include "app/minigames/AMinigame.h"

#include "engine/core/Lifetime.h"

#include <array>
#include <memory>
#include <string>

namespace engine {
class Event;
class Image;
}  // namespace engine

namespace framework {
class ExtendedTimer;
}

namespace app {

class ASavannaTomtom;
class AlertPlayerTurn;
class SavannaCharacter;
class SavannaRain;
class TutoIndication;

/// A repeat-the-sequence game with three drums. The mascot dances from drum to drum, each drum
/// lighting up and sounding as it is struck; then the player strikes the same drums in the same
/// order. The five-strike sequence is drawn once per game; the mascot shows its first three strikes,
/// then four, then five. Repeating all five wins (thunder, a dance, rain); any wrong drum loses at
/// once (thunder, lightning on the mascot, who spins away), which is a defeat.
class MiniGameSavanna : public AMinigame {
public:
    static constexpr const char* THEME = "savanna";
    static constexpr const char* TUTO_NAME = "MiniGameSavanna";
    static constexpr const char* TUTO_KEY = "MINIGAME_SAVANNA_TUTO";
    static constexpr int ROUNDS = 5;
    static constexpr int FIRST_TURN = 3;
    /// Milliseconds between two strikes of the mascot.
    static constexpr int DANCE_STEP_TIME = 1000;
    /// Milliseconds from the player's correct turn to the mascot's next.
    static constexpr int DURATION_BETWEEN_TURNS = 300;
    static constexpr const char* TOMTOM_RED = "red";
    static constexpr const char* TOMTOM_GREEN = "green";
    static constexpr const char* TOMTOM_BLUE = "blue";
    static constexpr float HOME_Y = 650;
    static constexpr float DRUM_Y = 548;
    static constexpr float GREEN_DRUM_Y = 360;
    static constexpr double TUTO_DURATION = 4;
    static constexpr double TUTO_FADE_DURATION = 0.5;
    /// The game's own phases (`dump state` `minigame.phase`).
    static constexpr const char* PHASE_SHOWING = "showing";
    static constexpr const char* PHASE_REPEATING = "repeating";
    static constexpr const char* WON = "won";
    static constexpr const char* LOST = "lost";

    MiniGameSavanna();
    ~MiniGameSavanna() override;

    void start() override;
    /// The base's, and the turn timer and the mascot's animation stop too.
    void pause() override;
    void resume() override;

    /// Sets the sequence (values 0 red, 1 green, 2 blue), before `start()` (tests).
    void setSequence(const std::array<int, ROUNDS>& sequence);
    const std::array<int, ROUNDS>& sequence() const { return _sequence; }
    int turnLength() const { return _turnLength; }
    int danceStep() const { return _danceStep; }
    int playerStep() const { return _playerStep; }
    /// The player's correct strikes in this turn.
    int progress() const { return _progress; }
    /// Whether a touch on a drum counts now.
    bool takingTouches() const { return _takingTouches; }
    /// "", "won" or "lost".
    const std::string& result() const { return _result; }

    ASavannaTomtom* drum(int index) const { return _drums.at(index).get(); }
    SavannaCharacter* character() const { return _character.get(); }
    SavannaRain* rain() const { return _rain.get(); }
    TutoIndication* tutoIndication() const { return _tuto.get(); }
    float homeX() const;

    /// A drum's display name ("red") for a sequence value.
    static const char* drumName(int value);

protected:
    void _onRelease() override;
    void _init() override;
    void _addState(nlohmann::json& state) const override;

private:
    std::shared_ptr<engine::Image> _background;
    std::array<std::shared_ptr<ASavannaTomtom>, 3> _drums;
    std::shared_ptr<SavannaCharacter> _character;
    std::shared_ptr<SavannaRain> _rain;
    std::shared_ptr<TutoIndication> _tuto;
    std::shared_ptr<AlertPlayerTurn> _alert;
    std::shared_ptr<framework::ExtendedTimer> _timer;
    std::array<int, ROUNDS> _sequence{};
    bool _sequenceSet = false;
    int _turnLength = FIRST_TURN;
    int _danceStep = 0;
    int _playerStep = 0;
    /// Correct strikes of the player in this turn.
    int _progress = 0;
    bool _takingTouches = false;
    bool _started = false;
    std::string _result;
    engine::Lifetime _timerListening;

    void _showTuto();
    void _mascotTurn();
    void _onDanceStep();
    void _afterDance();
    void _onPlayerTurn();
    void _onDrumTouch(engine::Event& e, int index);
    void _check(int index);
    void _win();
    void _lose();
    void _stopTimer();
};

}  // namespace app
