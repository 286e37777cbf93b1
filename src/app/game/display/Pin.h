#pragma once

#include "engine/core/Point.h"
#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class Image;
}

namespace app {

/// A pin stuck in the map by the precision level: a red round-headed one where the player touched
/// (GUESS), a green flag at the right place (ANSWER); they differ by shape as well as by colour. Its
/// position is the point it marks, the tip of its needle or the foot of the flagpole; the picture
/// and its shadow lie up and to the left of it. Named "guessPin" or "answerPin".
///
/// It drops in with a bounce (fadeIn) and raises PINNED when the pin arrives; fadeOut lifts it away and
/// raises UNPINNED. Built once by its level and reused from question to question.
class Pin : public engine::Sprite {
public:
    /// Kinds.
    static constexpr const char* GUESS = "guess";
    static constexpr const char* ANSWER = "answer";
    /// Events, no payload, not bubbling.
    static constexpr const char* PINNED = "pinned";
    static constexpr const char* UNPINNED = "unpinned";
    /// Seconds of the drop and of the lift.
    static constexpr double FADE_OUT_DURATION = 0.2;
    /// The second pin of a pair drops this much later.
    static constexpr double SECOND_PIN_DELAY = 0.2;
    /// How far the pin falls from (above) and the shadow slides from (left).
    static constexpr float DROP_DISTANCE = 100;
    static constexpr const char* SHADOW_TEXTURE = "ingame_pin_shadow";
    static constexpr const char* GUESS_TEXTURE = "ingame_pin_red";
    static constexpr const char* ANSWER_TEXTURE = "ingame_pin_green";
    static constexpr const char* GUESS_NAME = "guessPin";
    static constexpr const char* ANSWER_NAME = "answerPin";

    /// GUESS gives the red pin; any other kind the green flag. The game screen's atlas must be loaded.
    explicit Pin(std::string kind);
    ~Pin() override;

    const std::string& kind() const { return _kind; }
    void placeAt(float x, float y) { setPosition(x, y); }
    void placeAtPoint(engine::Point position) { setPosition(position.x, position.y); }
    /// A new point at the pin's place.
    engine::Point position() const { return {x(), y()}; }
    /// True while the pin is on the stage.
    bool pinned() const { return _pinned; }

    /// The pin falls from 100 above and its shadow slides in from 100 to the left, both from alpha 0,
    /// in 0.2 s with a bounce, after SECOND_PIN_DELAY unless it is the first pin; PINNED when the pin
    /// arrives. Replaces a drop or lift still running.
    void fadeIn(bool firstPin = true);
    /// After the same delay, the pin rises 100 and the shadow slides 100 to the left while both fade
    /// out, in 0.2 s; then UNPINNED.
    void fadeOut(bool firstPin = true);

    engine::Image& pinImage() const { return *_pin; }
    engine::Image& shadowImage() const { return *_shadow; }

private:
    void _stopMoves();

    std::string _kind;
    std::shared_ptr<engine::Image> _shadow;
    std::shared_ptr<engine::Image> _pin;
    bool _pinned = false;
};

}  // namespace app
