#pragma once

#include "app/game/Question.h"
#include "app/game/geography/ElementRequest.h"
#include "app/game/levels/Level.h"

#include "engine/core/Lifetime.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Event;
class TouchEvent;
}  // namespace engine

namespace app {

class AnswerOption;
class Geography;
class QuestionBubble;
class QuizzLevelScore;
struct GeographyElement;

/// The quiz: three clues about a country (its flag, a monument, its capital, its silhouette) shown as a
/// sum in the question bubble, three answer buttons, and after each answer the right country zoomed
/// and blinking before the world comes back for the next question. Right answers earn the stars of
/// the record's `scoring` [a, b]: 1 below a, 2 below b, else 3. The map is only a backdrop: it takes no
/// touch, pinch or wheel.
///
/// Each question: its clue pictures load through the geography service (the time bar waits), the
/// bubble slides down and the clues fade in one by one, the bubble rises to the top and the answers
/// appear (the time bar runs meanwhile); an answer stops the time bar, is judged (tick or cross, the
/// mascot, the combo badge from two right answers in a row), the right button moves down, the map
/// frames the country and makes it blink, and the next question follows after
/// TIME_BETWEEN_QUESTIONS, or the level ends. The clues' pictures leave the asset store with the
/// question.
class QuizzLevel : public Level {
public:
    static constexpr int NB_POSSIBLE_ANSWERS = 3;
    static constexpr int NB_HINTS = 3;
    /// Stage y of the first answer button (lower when the bubble at rest reaches below it).
    static constexpr float MARGIN_TOP = 300;
    static constexpr float MARGIN_BETWEEN_ANSWERS = 40;
    /// What the first answer keeps clear of the bubble at rest.
    static constexpr float MARGIN_BELOW_BUBBLE = 12;
    /// Seconds between the end of a correction (the country framed) and the next question.
    static constexpr double TIME_BETWEEN_QUESTIONS = 1;
    /// Seconds of the right button's move during the correction.
    static constexpr double QUESTION_CORRECTION_DURATION = 0.6;
    /// Seconds between the last correction and the closing sequence.
    static constexpr double END_DELAY = 1.25;
    /// Seconds between the closing zoom-out and the end of the play.
    static constexpr double CLOSING_DELAY = 0.25;

    /// The bubble: y while its clues appear (a part of the stage height), y at rest, its moves and fades.
    static constexpr float BUBBLE_SHOW_Y_RATIO = 0.6f;
    static constexpr float BUBBLE_REST_Y = 125;
    static constexpr double BUBBLE_MOVE_DURATION = 0.5;
    static constexpr double BUBBLE_FADE_DURATION = 0.5;
    /// The size clues are fitted to.
    static constexpr float CLUE_SIZE = 130;
    static constexpr double ANSWERS_FADE_OUT_DURATION = 0.5;
    static constexpr double ANSWER_FADE_IN_DURATION = 0.35;
    /// The tick or cross at the stage centre: growth, its largest scale, then its fade.
    static constexpr const char* RIGHT_SYMBOL = "correct";
    static constexpr const char* WRONG_SYMBOL = "incorrect";
    static constexpr double SYMBOL_GROW_DURATION = 0.2;
    static constexpr float SYMBOL_SCALE = 1.6f;
    static constexpr double SYMBOL_FADE_DURATION = 0.5;
    /// The correction: the wrong buttons fade, the right one goes down to the stage's middle + this.
    static constexpr double WRONG_FADE_DURATION = 0.2;
    static constexpr float RIGHT_BUTTON_DROP = 200;
    static constexpr float RIGHT_BUTTON_ALPHA = 0.9f;

    /// Raised on the level itself, no payload: the next question's pictures are loaded and its
    /// Question is built.
    static constexpr const char* QUESTION_LOADED = "QUESTION_LOADED";
    /// Logged when a question's answers wait for the player (scripts wait for it).
    static constexpr const char* ANSWERS_SHOWN_LOG = "waits for an answer";

    /// Where the current question stands.
    enum class Step {
        Starting,   ///< before the first question is asked
        Loading,    ///< the clue pictures load
        Showing,    ///< the bubble and its clues appear
        Answering,  ///< the answers take a touch
        Judging,    ///< an answer is judged and the country shown
        Closing,    ///< time up or the closing sequence
    };

    QuizzLevel(std::shared_ptr<Map> map, nlohmann::json& configuration);
    ~QuizzLevel() override;

    void launch(bool showTuto = false) override;

    /// The clues of a country: the flag, then one element of each preferred type it has (monument,
    /// cultural item, people, transport) until `hintsNb`, then its capital, flag and silhouette as
    /// needed; in random order.
    static std::vector<HintRecord> getHintsByCountry(const std::string& countryName, int hintsNb);
    /// The three options of a question whose answer is `answer` and whose right option is at
    /// `rightIndex`: random countries elsewhere, all different and none the answer. A slot stays null
    /// only when the geography has too few countries.
    static std::array<const GeographyElement*, NB_POSSIBLE_ANSWERS> drawOptions(
        const Geography& geography, const GeographyElement& answer, std::size_t rightIndex);
    /// What `dump state` calls a clue of a type ("flag", "monument", "capital", "silhouette"...).
    static std::string clueKind(const std::string& type);

    /// The score keeper, once play has started (null before).
    const QuizzLevelScore* scoreHandler() const { return _score.get(); }
    /// Questions of this play.
    int questions() const { return _questions; }
    /// The question counter, from 1.
    int questionCounter() const { return _questionCounter; }
    Step step() const { return _step; }
    static const char* stepName(Step step);
    /// The country asked now, or null.
    const GeographyElement* country() const;
    /// The index (0 to 2) of the right option, or -1 between questions.
    int rightIndex() const { return _rightIndex; }
    const std::array<const GeographyElement*, NB_POSSIBLE_ANSWERS>& options() const { return _options; }
    /// True while the clue pictures of a question are loading.
    bool loadingPictures() const { return _pendingLoad != nullptr; }
    /// The names not asked yet.
    const std::vector<std::string>& answerList() const { return _answerList; }
    /// The kinds of the current question's clues, left to right.
    const std::vector<std::string>& clueKinds() const { return _clueKinds; }
    QuestionBubble* bubble() const { return _bubble.get(); }
    AnswerOption* answerButton(int index) const;
    /// Stage y of an answer button's top.
    float answerY(int index) const;

    nlohmann::json state() const override;
    void dispose() override;

protected:
    void _startLevel() override;
    void _onTimeUp() override;
    void _end() override;

private:
    void _chooseAnswerList();
    void _createButtons();
    void _createQuestion();
    void _onCluesLoaded(const ElementRequestListPtr& requests);
    void _buildQuestion(std::vector<HintRecord> records);
    void _showQuestion();
    void _fadeInClue(std::size_t index);
    void _riseBubble();
    void _showAnswers();
    void _onButtonTouch(int index, const engine::TouchEvent& e);
    void _onAnswer(int index);
    void _validate(int index);
    void _correct();
    void _zoomToAnswer();
    void _onAnswerZoomed();
    void _nextQuestion();
    void _zoomOutToWorld(std::function<void()> then, engine::LifetimeToken owner);
    void _fadeButtonsOut();
    void _removeButtons();
    void _releasePendingLoad();
    void _dropQuestion();
    void _pauseTimebar();
    void _hideMapArt();
    bool _timeUp() const;
    /// A callback that runs only while the question sequence goes on.
    std::function<void()> _guarded(std::function<void()> fn) const;

    int _questions = 0;
    int _questionCounter = 1;
    bool _showTuto = false;
    bool _tutoStarted = false;
    bool _closingStarted = false;
    Step _step = Step::Starting;
    std::vector<std::string> _answerList;
    std::array<const GeographyElement*, NB_POSSIBLE_ANSWERS> _options{};
    int _rightIndex = -1;
    const GeographyElement* _asked = nullptr;
    std::shared_ptr<Question> _question;
    std::vector<std::string> _clueKinds;
    std::shared_ptr<QuestionBubble> _bubble;
    std::array<std::shared_ptr<AnswerOption>, NB_POSSIBLE_ANSWERS> _buttons{};
    std::unique_ptr<QuizzLevelScore> _score;
    /// The load in flight, whose pictures must leave the store even if the level goes first.
    ElementRequestListPtr _pendingLoad;
    /// Touch ids that were on a button together with another finger: they count for no button.
    std::set<int> _voidTouches;
    /// The steps of the questions; ended at time up and when the closing sequence starts.
    engine::Lifetime _sequence;
    engine::Lifetime _loadListening;
    engine::Lifetime _zoomListening;
    engine::Lifetime _closingListening;
};

}  // namespace app
