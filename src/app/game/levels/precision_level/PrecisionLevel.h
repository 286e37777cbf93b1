#pragma once

#include "app/game/levels/Level.h"

#include "engine/core/Lifetime.h"
#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace app {

class DottedLine;
class MapTouchEvent;
class Pin;
class PrecisionLevelScore;
class PrecisionQuestionBubble;
class Sign;
struct GeographyElement;

/// The precision level: a bubble at the bottom of the screen names a country and the player touches
/// the map where it lies, after pinching, panning or wheel-zooming if need be. A touch inside the
/// country (its enlarged touch area included) is perfect: the map zooms to the country, a green pin
/// drops on the touch with "Perfect!" and the country blinks. Any other touch is measured: the map
/// frames both places, a red pin marks the touch, a green one the country's reference position, a
/// dotted line joins them and the sign between them gives the great-circle distance in kilometres and
/// its rating. Stars: 3 when every question was perfect, else 2 while the summed distance of the other
/// answers stays at or below the record's `scoring`[0] km, 1 above it.
///
/// The time bar of a timed level keeps running during the feedback; at time up the bubble goes and
/// no further question starts, while feedback under way finishes. The closing sequence (pins, sign,
/// line and bubble away, the map back to its base view, 0.25 s) runs once.
class PrecisionLevel : public Level {
public:
    /// Milliseconds from the end of a question's feedback to the clearing that starts the next.
    static constexpr int TIME_BETWEEN_QUESTIONS = 800;
    /// Milliseconds the feedback stays before the question ends.
    static constexpr int SIGN_DISPLAY_DURATION = 900;
    /// Raised on the level (no payload, not bubbling) when a question's feedback is over.
    static constexpr const char* QUESTION_FINISHED = "QUESTION_FINISHED";
    static constexpr const char* GAMEPLAY = "Precision";

    /// The sign's tip lies this far left of the point it tells about.
    static constexpr float SIGN_OFFSET_X = 25;
    /// The bubble's bottom edge lies this far above the stage's.
    static constexpr float BUBBLE_BOTTOM = 10;
    static constexpr double BUBBLE_FADE_DURATION = 0.2;
    static constexpr double SIGN_FADE_OUT_DURATION = 0.2;
    static constexpr double LINE_FADE_OUT_DURATION = 0.4;
    /// Seconds between the end of the closing zoom-out and the result.
    static constexpr double END_DELAY = 0.25;
    /// The threshold when the record gives none.
    static constexpr int DEFAULT_THRESHOLD_KM = 40000;
    static constexpr const char* CLICK_SOUND = "clic";

    PrecisionLevel(std::shared_ptr<Map> map, nlohmann::json& configuration);
    ~PrecisionLevel() override;

    void launch(bool showTuto = false) override;
    void pause() override;
    void resume() override;

    /// The score keeper (null until the play starts).
    PrecisionLevelScore* scoreHandler() const { return _score.get(); }
    /// The record's `nbQuestions`.
    int nbQuestions() const;
    /// The questions of this play: nbQuestions, fewer when the record's list is short of usable names.
    int questions() const { return _questions; }
    /// The index (from 0) of the question asked or last answered.
    int question() const { return _question; }
    /// The country asked now, or null.
    const GeographyElement* country() const;
    /// The stage point of the asked country's reference position at the map's current placement.
    std::optional<engine::Point> target() const;
    /// True while the map takes an answer.
    bool waitingForAnswer() const { return _waiting; }
    /// Seconds each answer took, from its question's start (game clock), in order.
    const std::vector<double>& answerTimes() const { return _timeCounts; }
    /// The whole kilometres of the last measured answer (none after a perfect one or before any).
    std::optional<int> lastDistanceKm() const { return _lastDistanceKm; }
    /// "PERFECT", "SUPER", "GOOD" or "FAR" for the last answer; empty before any.
    const std::string& lastRating() const { return _lastRating; }

    Pin& guessPin() const { return *_guessPin; }
    Pin& answerPin() const { return *_answerPin; }
    /// Null once the level has ended.
    Sign* sign() const { return _sign.get(); }
    DottedLine* dottedLine() const { return _line.get(); }
    PrecisionQuestionBubble* bubble() const { return _bubble.get(); }

    /// Whether a map-local point lies on the country's land or in its enlarged touch area.
    static bool insideCountry(const std::string& name, engine::Point local);

    nlohmann::json state() const override;
    void dispose() override;

protected:
    void _startLevel() override;
    void _onTimeUp() override;
    void _end() override;

private:
    struct PendingAnswer {
        bool perfect = false;
        int km = 0;
    };

    void _chooseCountries();
    void _showQuestion();
    void _startQuestion();
    void _onMapTouched(const MapTouchEvent& e);
    void _perfectAnswer();
    void _onPerfectZoomed();
    void _onPerfectPinned();
    void _measuredAnswer(engine::Point touched);
    void _onMeasuredZoomed(engine::Point baseCentre);
    void _endQuestion();
    void _nextQuestion();
    void _scorePending();
    void _stopAnswering();
    bool _timeUp() const;
    bool _atBaseView() const;
    /// Brings the map back to its base view, then `then` (at once when there is no zoom controller).
    void _zoomOutToBaseView(std::function<void()> then);
    /// The part of the stage the HUD leaves free (the whole stage before the HUD has measured it).
    engine::Rectangle _visibleArea() const;
    engine::Point _stageCentre() const;
    /// `rect` (stage units) moved over the world's picture where it reaches past an edge.
    engine::Rectangle _keptOnPicture(engine::Rectangle rect) const;
    void _playSound(const std::string& tag) const;

    std::unique_ptr<PrecisionLevelScore> _score;
    std::shared_ptr<PrecisionQuestionBubble> _bubble;
    std::shared_ptr<Pin> _guessPin;
    std::shared_ptr<Pin> _answerPin;
    std::shared_ptr<DottedLine> _line;
    std::shared_ptr<Sign> _sign;
    std::deque<const GeographyElement*> _queue;
    int _questions = 0;
    int _question = 0;
    bool _showTuto = false;
    bool _waiting = false;
    bool _ending = false;
    engine::Point _touchLocal;
    std::optional<PendingAnswer> _pending;
    std::optional<int> _lastDistanceKm;
    std::string _lastRating;
    double _questionStartedAt = 0;

    /// The play's listeners and delayed calls: they stop when the closing sequence begins.
    engine::Lifetime _play;
    /// One feedback's listeners (pins, blink).
    engine::Lifetime _feedback;
    /// The zoom waited for now.
    engine::Lifetime _zoomWait;
};

}  // namespace app
