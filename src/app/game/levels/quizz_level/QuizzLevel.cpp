/*
 * Runs a quiz play as a chain of steps: a question is made and its clue pictures loaded, the
 * bubble shows the clues in turn, the buttons take an answer, it is judged, and the map zooms to
 * the country before the next question or the end. Tweens, events and delayed calls start the
 * following step, and _step names the current one so that late callbacks can be turned away.
 * Callbacks tied to a question carry the _sequence token; time up, closing and dispose end it,
 * which breaks the chain. Level and bubble share the question, and _dropQuestion settles who
 * destroys its clues.
 */
#include "app/game/levels/quizz_level/QuizzLevel.h"

#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/display/Hint.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Zoom.h"
#include "app/game/geography/Geography.h"
#include "app/game/geography/RandomPick.h"
#include "app/game/levels/quizz_level/AnswerOption.h"
#include "app/game/levels/quizz_level/QuestionBubble.h"
#include "app/game/levels/quizz_level/QuizzLevelEndPanelTop.h"
#include "app/game/levels/quizz_level/QuizzLevelScore.h"
#include "app/game/ui/AnimatedBlimbo.h"
#include "app/game/ui/GameHUD.h"
#include "app/game/ui/TimeBar.h"
#include "app/game/ui/TurnCount.h"
#include "app/tuto/Tuto.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/display/SkeletonClip.h"
#include "framework/events/WheelHandler.h"
#include "framework/sound/SoundEngine.h"
#include "framework/utils/ArrayShuffle.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/input/TouchEvent.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace app {

namespace {

float stageWidth() {
    return static_cast<float>(framework::StageDescription::current().width);
}
float stageHeight() {
    return static_cast<float>(framework::StageDescription::current().height);
}
engine::AnimationClock& clock() {
    return framework::GameClock::get();
}
Geography& geography() {
    return Geography::instance();
}

// A positive whole number of the record, or nothing.
std::optional<int> positiveInt(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    // The negated comparison also refuses NaN, and the upper bound keeps the cast to int defined.
    // A fraction is cut off: 4.7 gives 4, while 0.5 gives nothing.
    if (!(v >= 1) || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

// The answer lists of the record: the first region's `elements`.
const nlohmann::json* answerLists(const nlohmann::json& record) {
    if (!record.is_object()) return nullptr;
    auto regions = record.find("regions");
    if (regions == record.end() || !regions->is_array() || regions->empty()) return nullptr;
    const nlohmann::json& first = (*regions)[0];
    if (!first.is_object()) return nullptr;
    auto elements = first.find("elements");
    if (elements == first.end() || !elements->is_array()) return nullptr;
    // Points into the record itself, so the result holds only while the record lives and its lists
    // are not changed.
    return &*elements;
}

void playSound(const std::string& tag) {
    auto& sound = framework::SoundEngine::instance();
    if (sound.hasSoundRegistered(tag))
        sound.playSound(tag);
    else
        engine::Log::warning("QuizzLevel: no sound " + tag);
}

}  // namespace

QuizzLevel::QuizzLevel(std::shared_ptr<Map> map, nlohmann::json& configuration)
    : Level(std::move(map), configuration) {
    setName("quizzLevel");
    _hideMapArt();
    // Only a backdrop: no touch reaches it, so it neither pans, pinches nor names a country.
    if (Map* m = this->map()) {
        m->setZoomable(false);
        m->setTouchable(false);
        if (auto* wheel = m->wheelHandler()) wheel->setEnabled(false);
    }
    if (auto n = positiveInt(configuration, "nbQuestions")) {
        _questions = *n;
    } else {
        engine::Log::warning("QuizzLevel " + std::to_string(index()) +
                             ": no nbQuestions; as many questions as its list has names");
        // Only an estimate from the first list: _chooseAnswerList may pick another one, and lowers
        // the count if that one has fewer countries to ask.
        if (const nlohmann::json* lists = answerLists(configuration);
            lists && !lists->empty() && (*lists)[0].is_array())
            _questions = static_cast<int>((*lists)[0].size());
    }
    _bubble = std::make_shared<QuestionBubble>();
    _bubble->setX(stageWidth() / 2);
    _bubble->setAlpha(0);
    addChild(_bubble);
    // _buildQuestion dispatches this event once the clues are ready, so showing a question is set
    // off from one place.
    addEventListener(QUESTION_LOADED, [this](engine::Event&) { _showQuestion(); }, lifetime());
}

QuizzLevel::~QuizzLevel() = default;

// --- helpers ---

std::function<void()> QuizzLevel::_guarded(std::function<void()> fn) const {
    // The token is taken when the callback is wrapped, not when it runs. Once _sequence.end() has
    // been called, callbacks wrapped before it do nothing, even if their tween or delayed call
    // still fires.
    return [alive = _sequence.token(), fn = std::move(fn)] {
        if (alive.alive()) fn();
    };
}

void QuizzLevel::_hideMapArt() {
    if (MapCountries::hasInstance()) MapCountries::instance().setVisible(false);
}

void QuizzLevel::_pauseTimebar() {
    if (GameHUD* hud = _hud(); hud && timed()) hud->timebar().pause();
}

bool QuizzLevel::_timeUp() const {
    GameHUD* hud = _hud();
    return hud && hud->timebar().timeUp();
}

AnswerOption* QuizzLevel::answerButton(int index) const {
    // Null for an index out of range, and also before _createButtons and after _removeButtons, so
    // callers have to test the result.
    return index >= 0 && index < NB_POSSIBLE_ANSWERS ? _buttons[static_cast<std::size_t>(index)].get()
                                                     : nullptr;
}

float QuizzLevel::answerY(int index) const {
    // MARGIN_TOP, unless the bubble at rest reaches below it.
    float top = MARGIN_TOP;
    if (_bubble) top = std::max(top, BUBBLE_REST_Y + _bubble->bg().height() + MARGIN_BELOW_BUBBLE);
    // Button 0 stands for the height of them all; while there is none the height counts as 0 and
    // the rows are only a margin apart.
    const float height = _buttons[0] ? _buttons[0]->height() : 0;
    // With a top of 200, a margin of 10 and buttons 80 high, the rows start at 200, 290 and 380.
    return top + static_cast<float>(index) * (MARGIN_BETWEEN_ANSWERS + height);
}

const GeographyElement* QuizzLevel::country() const {
    return _asked;
}

std::string QuizzLevel::clueKind(const std::string& type) {
    if (type == Geography::TYPE_FLAG) return "flag";
    if (type == Geography::TYPE_MONUMENT) return "monument";
    if (type == Geography::TYPE_CITY) return "capital";
    if (type == Geography::TYPE_COUNTRY) return "silhouette";
    if (type == Geography::TYPE_MOUNTAIN) return "mountain";
    if (type == Geography::TYPE_CULTURAL) return "cultural";
    if (type == Geography::TYPE_ETHNICITY) return "people";
    if (type == Geography::TYPE_TRANSPORT) return "transport";
    // A type without a name of its own here is passed through unchanged.
    return type;
}

const char* QuizzLevel::stepName(Step step) {
    switch (step) {
        case Step::Starting:
            return "starting";
        case Step::Loading:
            return "loading";
        case Step::Showing:
            return "showing";
        case Step::Answering:
            return "answering";
        case Step::Judging:
            return "judging";
        case Step::Closing:
            return "closing";
    }
    // Reached only by a value outside the cases above; each of them returns.
    return "";
}

// --- the rules of a question ---

std::vector<HintRecord> QuizzLevel::getHintsByCountry(const std::string& countryName, int hintsNb) {
    const Geography& geo = geography();
    std::vector<HintRecord> records;
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number and make both loops run through their whole lists.
    const auto want = static_cast<std::size_t>(std::max(hintsNb, 0));
    const auto held = [&records](const std::string& type) {
        return std::any_of(records.begin(), records.end(),
                           [&](const HintRecord& r) { return r.type == type; });
    };
    // Flag and country clues carry the country's own name, while the other types need an element
    // that belongs to the country. When the geography has none, nothing is added, so a call does
    // not guarantee one more record.
    const auto add = [&](const std::string& type) {
        if (type == Geography::TYPE_FLAG || type == Geography::TYPE_COUNTRY) {
            records.push_back({countryName, type});
        } else if (const GeographyElement* e = geo.getOneByCountry(type, countryName)) {
            records.push_back({e->name, type});
        }
    };
    // Types are tried in list order until enough records are held. If 3 are wanted and this list
    // yields only 1, the default list below fills the other 2, skipping types already held; when
    // that runs out as well, fewer than wanted are returned.
    for (const char* type : Hint::HINT_TYPES) {
        if (records.size() >= want) break;
        add(type);
    }
    for (const char* type : Hint::DEFAULT_HINT_TYPES) {
        if (records.size() >= want) break;
        if (!held(type)) add(type);
    }
    // Shuffled after the choice, so the order of the lists decides which clues are taken but not
    // where they stand in the row.
    framework::arrayShuffle(records);
    return records;
}

std::array<const GeographyElement*, QuizzLevel::NB_POSSIBLE_ANSWERS> QuizzLevel::drawOptions(
    const Geography& geo, const GeographyElement& answer, std::size_t rightIndex) {
    std::array<const GeographyElement*, NB_POSSIBLE_ANSWERS> options{};
    // Counts null as taken, which gets the drawing loop below started with an empty pick and makes
    // a failed draw repeat. The answer is taken from the outset too: with rightIndex 2, slots 0
    // and 1 are filled before the answer is placed, yet neither can receive it.
    const auto taken = [&](const GeographyElement* c) {
        if (!c || c->name == answer.name) return true;
        return std::any_of(options.begin(), options.end(),
                           [&](const GeographyElement* o) { return o && o->name == c->name; });
    };
    // Drawn again and again as the rule says; a geography of a handful of countries falls back on
    // the first one free, so a question never waits for ever.
    constexpr int MAX_DRAWS = 1000;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i == rightIndex) {
            options[i] = &answer;
            continue;
        }
        const GeographyElement* pick = nullptr;
        for (int draw = 0; draw < MAX_DRAWS && taken(pick); ++draw) pick = geo.getRandomCountry();
        // Still taken after the last draw: the countries are walked in order for the first free
        // one. If there is none, the slot stays null and _showAnswers hides its button.
        if (taken(pick)) {
            pick = nullptr;
            for (const GeographyElement& c : geo.countries())
                if (!taken(&c)) {
                    pick = &c;
                    break;
                }
        }
        options[i] = pick;
    }
    return options;
}

// --- the play ---

void QuizzLevel::launch(bool showTuto) {
    // Only a waiting level can be launched; a second call must not reset the counters of a play
    // under way.
    if (phase() != Phase::Waiting) return;
    if (GameHUD* hud = _hud()) hud->turnCount().setTotalTurns(_questions);
    _options = {};
    _rightIndex = -1;
    _answerList.clear();
    _removeButtons();
    // Counts from 1, so that comparing it with _questions tells whether the question just answered
    // was the last.
    _questionCounter = 1;
    _showTuto = showTuto;
    Level::launch(showTuto);
}

void QuizzLevel::_startLevel() {
    // 1. The clock runs only while a question is on screen.
    Level::_startLevel();
    _pauseTimebar();
    // 2.
    int first = (_questions + 1) / 2, second = _questions;
    // Until the record replaces them, the two thresholds are half the questions rounded up and all
    // of them: 5 questions give 3 and 5. The conditional yields a temporary copy, which the
    // reference keeps alive to the end of the method.
    const nlohmann::json& scoring = _configuration.is_object() && _configuration.contains("scoring")
                                        ? _configuration["scoring"]
                                        : nlohmann::json();
    if (scoring.is_array() && scoring.size() >= 2 && scoring[0].is_number() && scoring[1].is_number()) {
        first = scoring[0].get<int>();
        second = scoring[1].get<int>();
    } else {
        engine::Log::warning("QuizzLevel " + std::to_string(index()) + ": no scoring [a, b]; using [" +
                             std::to_string(first) + ", " + std::to_string(second) + "]");
    }
    _score = std::make_unique<QuizzLevelScore>(first, second);
    _endPanelTop = std::make_shared<QuizzLevelEndPanelTop>(*this);
    // 3.
    _createButtons();
    // 4.
    _chooseAnswerList();
    // 5.
    if (_questions <= 0) {
        // Reached when _chooseAnswerList found no country to ask and lowered the count to 0. Going
        // on would have _createQuestion read from an empty list.
        engine::Log::warning("QuizzLevel " + std::to_string(index()) + ": nothing to ask; the level ends");
        _end();
        return;
    }
    _createQuestion();
}

void QuizzLevel::_createButtons() {
    for (int i = 0; i < NB_POSSIBLE_ANSWERS; ++i) {
        auto button = std::make_shared<AnswerOption>(i);
        button->setVisible(false);
        // The index is captured by value, so each button reports its own place whatever the loop
        // does later.
        button->addEventListener(
            engine::TouchEvent::TOUCH,
            [this, i](engine::Event& e) { _onButtonTouch(i, static_cast<engine::TouchEvent&>(e)); },
            lifetime());
        _buttons[static_cast<std::size_t>(i)] = button;
        addChild(button);
    }
    // Placed once the buttons exist, as answerY takes the row height from button 0.
    for (int i = 0; i < NB_POSSIBLE_ANSWERS; ++i) {
        _buttons[static_cast<std::size_t>(i)]->setPosition(stageWidth() / 2, answerY(i));
    }
}

void QuizzLevel::_chooseAnswerList() {
    _answerList.clear();
    const nlohmann::json* lists = answerLists(_configuration);
    if (!lists || lists->empty()) {
        engine::Log::warning("QuizzLevel " + std::to_string(index()) + ": its first region has no elements");
    } else {
        // One list is drawn for the whole play; its names are then used up one per question.
        const std::size_t which = randomPickIndex(lists->size()).value_or(0);
        const nlohmann::json& list = (*lists)[which];
        if (list.is_array())
            for (const auto& name : list) {
                // Only countries can be asked: their flag, their place on the map.
                if (name.is_string() && geography().getCountry(name.get<std::string>()))
                    _answerList.push_back(name.get<std::string>());
                else
                    engine::Log::warning("QuizzLevel " + std::to_string(index()) + ": " + name.dump() +
                                         " is not a country; it is never asked");
            }
    }
    // Each question takes one name out of the list, so there must be at least as many names as
    // questions. With 10 questions and 8 usable countries the play is cut to 8, and the turn count
    // shown follows.
    if (static_cast<int>(_answerList.size()) < _questions) {
        engine::Log::warning("QuizzLevel " + std::to_string(index()) + ": " + std::to_string(_questions) +
                             " questions but " + std::to_string(_answerList.size()) + " countries to ask");
        _questions = static_cast<int>(_answerList.size());
        if (GameHUD* hud = _hud()) hud->turnCount().setTotalTurns(_questions);
    }
}

void QuizzLevel::_createQuestion() {
    _step = Step::Loading;
    // No touches from here until _showAnswers turns them on again.
    setTouchable(false);
    // 1, 2.
    _rightIndex = static_cast<int>(randomPickIndex(NB_POSSIBLE_ANSWERS).value_or(1));
    // The list cannot be empty here: _chooseAnswerList capped the question count by its size, and
    // one name goes per question. The names were checked against the geography there, so the
    // lookup below finds a country.
    const std::size_t at = randomPickIndex(_answerList.size()).value_or(0);
    const GeographyElement* answer = geography().getCountry(_answerList[at]);
    // Kept beside _question because the judging, the zoom and the log lines need the country even
    // where no question object is at hand.
    _asked = answer;
    // 3.
    _options = drawOptions(geography(), *answer, static_cast<std::size_t>(_rightIndex));
    // 4.
    _answerList.erase(_answerList.begin() + static_cast<std::ptrdiff_t>(at));
    // 5.
    const std::vector<HintRecord> records = getHintsByCountry(answer->name, NB_HINTS);
    _clueKinds.clear();
    // 6.
    auto requests = std::make_shared<ElementRequestList>();
    for (const HintRecord& r : records) requests->push_back({r.name, r.type, {}});
    // The shared pointer identifies this load: _releasePendingLoad uses it to return the pictures
    // if the level is disposed before the load is done.
    _pendingLoad = requests;
    // Drops a listener left from an earlier load before the new one is added with a fresh token.
    _loadListening.end();
    geography().addEventListener(
        Geography::ELEMENT_LOADING_COMPLETE,
        [this, requests](engine::Event& e) {
            const auto* loaded = e.dataAs<ElementRequestListPtr>();
            // The event is the geography's, not this level's, so another load may be the one that
            // ended. The lists are compared by pointer: equal contents in another list do not
            // count.
            if (!loaded || *loaded != requests) return;
            _loadListening.end();
            _onCluesLoaded(requests);
        },
        _loadListening.token());
    // Asked only after the listener is in place, so a completion dispatched during this very call
    // is heard.
    if (!geography().loadElementsAssets(requests)) {
        // Refused (a name or a type the service cannot picture): the question shows what it has.
        _loadListening.end();
        engine::Log::warning("QuizzLevel: the clue pictures of " + answer->name +
                             " were refused by the geography service");
        // Runs from the clock rather than from inside _createQuestion, so the refused path reaches
        // _onCluesLoaded after this method has returned, with the step still at Loading unless the
        // play closed meanwhile.
        clock().delayCall([this, requests] { _onCluesLoaded(requests); }, 0, lifetime());
    }
}

void QuizzLevel::_onCluesLoaded(const ElementRequestListPtr& requests) {
    // Cleared only if it is still this load, so a newer one keeps its mark.
    if (_pendingLoad == requests) _pendingLoad.reset();
    std::vector<HintRecord> records;
    for (const ElementRequest& r : *requests) records.push_back({r.name, r.type});
    if (_step != Step::Loading) {
        // Time is up or the level closes: the pictures go straight back.
        auto assets = GameContext::assets();
        for (const HintRecord& r : records)
            if (const std::string texture = Hint::textureNameOf(r.name, r.type); assets && !texture.empty())
                assets->removeTexture(texture);
        return;
    }
    _buildQuestion(std::move(records));
}

void QuizzLevel::_buildQuestion(std::vector<HintRecord> records) {
    // A clue whose picture did not load is left out, with one line naming its file.
    auto assets = GameContext::assets();
    std::string missing;
    int missed = 0;
    std::erase_if(records, [&](const HintRecord& r) {
        const std::string texture = Hint::textureNameOf(r.name, r.type);
        // A record without a texture name needs no picture and stays. Where a name is given, the
        // picture must be in the asset store; with no store at hand the record counts as missed.
        if (texture.empty() || (assets && assets->getTexture(texture))) return false;
        const auto path = geography().picturePath(r.name, r.type);
        missing += (missing.empty() ? "" : ", ") + path.value_or(texture);
        ++missed;
        return true;
    });
    if (missed > 0)
        engine::Log::warning("QuizzLevel: question " + std::to_string(_questionCounter) + " (" +
                             _asked->name + "): clue picture " + missing +
                             " did not load; the question shows without " + (missed > 1 ? "them" : "it"));
    bool byName = false;
    // Happens when no record was found for the country or when every picture failed.
    if (records.empty()) {
        // Nothing left to show: the country's own name stands in.
        records.push_back({_asked->name, Geography::TYPE_CITY});
        byName = true;
    }
    _question = std::make_shared<Question>(Question::TYPE_GUESS_COUNTRY, _asked, records);
    for (const auto& clue : _question->hints()) clue->fitSize(CLUE_SIZE);
    // Replaces the kinds with those of the clues that are left, so state() does not report a clue
    // that was dropped.
    _clueKinds.clear();
    for (const HintRecord& r : records) _clueKinds.push_back(byName ? "name" : clueKind(r.type));
    // On the game clock: a load that ends under the pause menu shows its question after it.
    clock().delayCall(_guarded([this] { dispatchEventWith(QUESTION_LOADED); }), 0, lifetime());
}

void QuizzLevel::_showQuestion() {
    // The event arrives a clock tick after it was asked for, and the play may have moved on or
    // lost its question by then.
    if (_step != Step::Loading || !_question) return;
    _step = Step::Showing;
    setTouchable(false);
    // 1.
    if (GameHUD* hud = _hud(); hud && timed()) hud->timebar().resume();
    // 2.
    // The row keeps the clues in the question's order, the order of `_clueKinds`.
    _bubble->setQuestion(_question);
    // Has to follow setQuestion, which creates the list of clues it hides, and precede the fade of
    // the bubble, or the clues would appear together with it.
    _bubble->hideHints();
    // 3.
    clock().removeTweens(_bubble.get());
    // The move and the fade below are separate tweens on the same bubble, one for y and one for
    // alpha, and run side by side. Only the fade leads on to the clues.
    clock().tween(*_bubble, BUBBLE_MOVE_DURATION,
                  {.transition = engine::Transitions::EASE_IN_OUT, .y = BUBBLE_SHOW_Y_RATIO * stageHeight()});
    for (const auto& button : _buttons) {
        clock().removeTweens(button.get());
        clock().tween(*button, ANSWERS_FADE_OUT_DURATION, {.alpha = 0.0f});
    }
    _hideMapArt();
    clock().tween(*_bubble, BUBBLE_FADE_DURATION, {.alpha = 1.0f, .onComplete = _guarded([this] {
                                                                      // 4.
                                                                      _fadeInClue(0);
                                                                  })});
    // The tutorial starts with the first question shown.
    if (_tuto && !_tutoStarted) {
        _tutoStarted = true;
        _tuto->init(*this);
    }
}

// Walks the clues by calling itself: the end of one fade starts the next. With 3 clues it runs for
// 0, 1 and 2, and the call with 3 finds nothing left and lifts the bubble. An empty list goes
// straight to that end.
void QuizzLevel::_fadeInClue(std::size_t index) {
    const auto& clues = _bubble->clues();
    if (index >= clues.size()) {
        _riseBubble();
        return;
    }
    Hint& clue = *clues[index];
    // Listening begins before fadeIn, so a fade that finishes at once still moves the chain on.
    clue.addEventListener(
        Hint::FADE_IN_COMPLETE, [this, index](engine::Event&) { _fadeInClue(index + 1); }, _sequence.token());
    clue.fadeIn();
}

void QuizzLevel::_riseBubble() {
    // 5. Drawn as one picture from now on.
    _bubble->flatten();
    // The answers wait for the end of this move, so they do not appear while the bubble is still
    // over their place.
    clock().tween(*_bubble, BUBBLE_MOVE_DURATION,
                  {.transition = engine::Transitions::EASE_IN_OUT,
                   .y = BUBBLE_REST_Y,
                   .onComplete = _guarded([this] { _showAnswers(); })});
}

void QuizzLevel::_showAnswers() {
    // 6.
    for (int i = 0; i < NB_POSSIBLE_ANSWERS; ++i) {
        AnswerOption& button = *_buttons[static_cast<std::size_t>(i)];
        const GeographyElement* option = _options[static_cast<std::size_t>(i)];
        // A fade-out left from the last question would fight the fade-in below, and the one from
        // _fadeButtonsOut would hide the button when it ends.
        clock().removeTweens(&button);
        button.setPosition(stageWidth() / 2, answerY(i));
        button.setAnswer(option ? option->name : std::string());
        // An empty slot from drawOptions leaves its button hidden and deaf to touches.
        button.setVisible(option != nullptr);
        button.setTouchable(option != nullptr);
        button.setAlpha(0);
        clock().tween(button, ANSWER_FADE_IN_DURATION, {.alpha = 1.0f});
    }
    // Touch ids voided during an earlier question must not cancel a tap on this one.
    _voidTouches.clear();
    setTouchable(true);
    // Set at the start of the fade, so an answer can be given before the buttons are fully opaque.
    _step = Step::Answering;
    // Once the answers are in full view (scripts tap them then).
    clock().delayCall(_guarded([this] {
                          // A quick answer may already have moved the step on, and then the line
                          // would be untrue.
                          if (_step != Step::Answering) return;
                          engine::Log::info("QuizzLevel: question " + std::to_string(_questionCounter) +
                                            " of " + std::to_string(_questions) + " " + ANSWERS_SHOWN_LOG);
                      }),
                      ANSWER_FADE_IN_DURATION, lifetime());
}

void QuizzLevel::_onButtonTouch(int index, const engine::TouchEvent& e) {
    // Two fingers on the buttons at once: neither touch counts, whenever each one lifts.
    std::vector<int> onButtons;
    // Each touch is noted once at most, because the inner loop stops at the first button it lies
    // on.
    for (const engine::Touch& t : e.touches())
        for (const auto& button : _buttons)
            if (button && t.isTouching(button.get())) {
                onButtons.push_back(t.id);
                break;
            }
    // With fingers 4 and 7 both on buttons, both ids are kept. When 4 lifts it is ignored, and
    // when 7 lifts later, by then alone, it is ignored as well.
    if (onButtons.size() > 1) _voidTouches.insert(onButtons.begin(), onButtons.end());
    // A touch counts for the button it began on, wherever it ends.
    const AnswerOption* button = answerButton(index);
    if (!button) return;
    const auto ended = e.getTouch(button, engine::TouchPhase::Ended);
    if (!ended) return;
    // Erasing both tests and forgets the id. It comes before the step test, so a voided touch is
    // used up even when no answer is being taken.
    if (_voidTouches.erase(ended->id) > 0) return;
    if (_step != Step::Answering) return;
    _onAnswer(index);
}

void QuizzLevel::_onAnswer(int index) {
    if (_tuto) _tuto->finishTuto();
    // Stops a second answer while the first is judged; the step set in _validate turns away touch
    // events already on their way.
    setTouchable(false);
    _validate(index);
}

void QuizzLevel::_validate(int index) {
    _step = Step::Judging;
    // 1.
    _pauseTimebar();
    GameHUD* hud = _hud();
    const GeographyElement* right = _options[static_cast<std::size_t>(_rightIndex)];
    // Compared by record name rather than by index or by the translated label, so the wording of a
    // language plays no part.
    const bool correct = right && _buttons[static_cast<std::size_t>(index)]->answer() == right->name;
    if (correct) {
        // 2.
        _score->addQuestionSuccess();
        // The combo already includes this answer, so it is first shown at the second right answer
        // in a row.
        if (hud && _score->combo() > 1) hud->showCombo(_score->combo());
        if (hud) hud->blimbo().blimboClip().playOnceAndGoToIdle(AnimatedBlimbo::LAUGHING);
        playSound(AnimatedBlimbo::randomSound(AnimatedBlimbo::HAPPY_SOUND));
    } else {
        // 3.
        _score->addQuestionFail();
        if (hud) hud->blimbo().blimboClip().playOnceAndGoToIdle(AnimatedBlimbo::SHOCKED);
        playSound(AnimatedBlimbo::randomSound(AnimatedBlimbo::UNHAPPY_SOUND));
    }
    // 4. The tick or the cross pops at the stage centre, then fades and goes.
    auto symbol = std::make_shared<engine::Image>(uiTexture(correct ? RIGHT_SYMBOL : WRONG_SYMBOL));
    symbol->setName(correct ? "answerRight" : "answerWrong");
    symbol->setTouchable(false);
    symbol->setPivotX(static_cast<float>(framework::half(symbol->width())));
    symbol->setPivotY(static_cast<float>(framework::half(symbol->height())));
    symbol->setPosition(static_cast<float>(framework::half(stageWidth())),
                        static_cast<float>(framework::half(stageHeight())));
    // Starts at nothing and grows about its centre, thanks to the pivots above.
    symbol->setScale(0);
    addChild(symbol);
    // The symbol is held weakly, so its own tween callbacks do not keep it alive after the level
    // has let it go.
    std::weak_ptr<engine::Image> weakSymbol = symbol;
    // Only the step onward is guarded. If the play closes while the symbol fades, the symbol still
    // removes itself but _correct does not run.
    auto next = _guarded([this] { _correct(); });
    clock().tween(*symbol, SYMBOL_GROW_DURATION,
                  {.transition = engine::Transitions::EASE_OUT,
                   .scale = SYMBOL_SCALE,
                   .onComplete = [weakSymbol, next] {
                       auto s = weakSymbol.lock();
                       // With the symbol gone there is nothing to fade, and the chain stops here
                       // without calling next.
                       if (!s) return;
                       clock().tween(*s, SYMBOL_FADE_DURATION,
                                     {.alpha = 0.0f, .onComplete = [weakSymbol, next] {
                                          if (auto gone = weakSymbol.lock()) gone->removeFromParent(true);
                                          next();
                                      }});
                   }});
}

void QuizzLevel::_correct() {
    // 5.
    for (const auto& button : _buttons) button->setTouchable(false);
    for (int i = 0; i < NB_POSSIBLE_ANSWERS; ++i) {
        AnswerOption& button = *_buttons[static_cast<std::size_t>(i)];
        // The right button is left out of the fade; it is moved on its own below and carries the
        // chain to the zoom.
        if (i == _rightIndex) continue;
        clock().tween(button, WRONG_FADE_DURATION,
                      {.alpha = 0.0f, .onComplete = [raw = &button] { raw->setVisible(false); }});
    }
    AnswerOption& right = *_buttons[static_cast<std::size_t>(_rightIndex)];
    clock().tween(right, QUESTION_CORRECTION_DURATION,
                  {.y = static_cast<float>(framework::half(stageHeight())) + RIGHT_BUTTON_DROP,
                   .alpha = RIGHT_BUTTON_ALPHA,
                   .onComplete = _guarded([this] { _zoomToAnswer(); })});
}

void QuizzLevel::_zoomToAnswer() {
    // 6.
    Map* m = map();
    Zoom* zoomer = m ? m->zoomer() : nullptr;
    // Without a zoomer no event would come, so the next step is called directly to keep the play
    // from stalling.
    if (!zoomer) {
        _onAnswerZoomed();
        return;
    }
    _zoomListening.end();
    // Shared with the listener, to tell afterwards whether the event already came during
    // zoomToCountry itself. Without it, a zoom that ended within the call would look idle and
    // _onAnswerZoomed would run twice.
    auto heard = std::make_shared<bool>(false);
    zoomer->addEventListener(
        Zoom::ZOOM_COMPLETE,
        [this, heard](engine::Event&) {
            *heard = true;
            // Listens for a single zoom; later ones, such as the return to the world, must not
            // count as this answer's.
            _zoomListening.end();
            _onAnswerZoomed();
        },
        _zoomListening.token());
    m->zoomToCountry(_asked->name);
    // A country the map cannot frame (no shape): no zoom starts and none will end.
    if (!*heard && zoomer->zooming() == Zoom::IDLE) {
        _zoomListening.end();
        _onAnswerZoomed();
    }
}

void QuizzLevel::_onAnswerZoomed() {
    // Time up or closing may have changed the step since the zoom was asked for.
    if (_step != Step::Judging) return;
    _hideMapArt();
    // The silhouette is shown only where the map, the country pictures and one for this country
    // are there; the play goes on without it otherwise.
    if (Map* m = map(); m && MapCountries::hasInstance())
        if (auto silhouette = MapCountries::instance().getCountryImage(_asked->name))
            m->showCountry(_asked->name, silhouette);
    // Without waiting for the blink.
    if (_questionCounter < _questions)
        clock().delayCall(_guarded([this] { _nextQuestion(); }), TIME_BETWEEN_QUESTIONS, lifetime());
    else
        clock().delayCall(_guarded([this] { _end(); }), END_DELAY, lifetime());
}

void QuizzLevel::_nextQuestion() {
    // 1.
    if (_timeUp()) return;
    // 2.
    if (GameHUD* hud = _hud()) hud->nextTurn();
    // Forgets the old options at once, so state() reports empty answers and no right one while the
    // next question is prepared.
    _options = {};
    _rightIndex = -1;
    ++_questionCounter;
    _bubble->clear();
    // The bubble has just forgotten the question, so _dropQuestion walks its clues again and
    // passes over the ones clear disposed.
    _dropQuestion();
    _clueKinds.clear();
    clock().removeTweens(_bubble.get());
    clock().tween(*_bubble, BUBBLE_MOVE_DURATION,
                  {.transition = engine::Transitions::EASE_IN_OUT, .y = BUBBLE_SHOW_Y_RATIO * stageHeight()});
    _fadeButtonsOut();
    // Set before the zoom-out, which takes a while, so a touch in between is not taken for an
    // answer. _createQuestion sets it once more when it starts.
    _step = Step::Loading;
    // 3.
    _zoomOutToWorld(_guarded([this] {
                        _hideMapArt();
                        _createQuestion();
                    }),
                    _sequence.token());
}

void QuizzLevel::_fadeButtonsOut() {
    for (const auto& button : _buttons) {
        if (!button) continue;
        button->setTouchable(false);
        // Ends the tweens of _correct first, otherwise the right button would be pulled towards
        // two alpha values.
        clock().removeTweens(button.get());
        // Hidden once transparent, so that a script waiting for the answers finds the new ones.
        clock().tween(*button, ANSWERS_FADE_OUT_DURATION,
                      {.alpha = 0.0f, .onComplete = [raw = button.get()] { raw->setVisible(false); }});
    }
}

// Returns the map to the world view and then calls the callback, at once if there is no zoomer.
// The owner's token is tested whenever a zoom event arrives, so a caller that ended its lifetime
// is not called back by that event.
void QuizzLevel::_zoomOutToWorld(std::function<void()> then, engine::LifetimeToken owner) {
    Map* m = map();
    Zoom* zoomer = m ? m->zoomer() : nullptr;
    if (!zoomer) {
        then();
        return;
    }
    if (zoomer->zooming() != Zoom::IDLE) {
        // A zoom still under way ends first: a zoom-out asked meanwhile would take over its goals.
        auto once = std::make_shared<engine::Lifetime>();
        // After the running zoom ends the method calls itself and starts from the top, so a
        // further zoom begun meanwhile is waited for as well.
        zoomer->addEventListener(
            Zoom::ZOOM_COMPLETE,
            [this, once, then, owner](engine::Event&) {
                // The callback holds the lifetime that keeps it registered; ending it here makes
                // it answer one event only, whether or not the owner is still alive.
                once->end();
                if (owner.alive()) _zoomOutToWorld(then, owner);
            },
            once->token());
        return;
    }
    const engine::Point centre{stageWidth() / 2, stageHeight() / 2};
    // The place under the stage centre goes back to where the world view shows it. Set here rather
    // than kept from the last zoom-in, whose point is stale when the map already shows the world.
    zoomer->setLastZoomInPositionGlobal(m->getOriginalPosInGlobal(centre));
    // Registered before zoomOut is called, so an end reported within that call is not missed.
    auto once = std::make_shared<engine::Lifetime>();
    zoomer->addEventListener(
        Zoom::ZOOM_OUT_COMPLETE,
        [once, then, owner](engine::Event&) {
            once->end();
            if (owner.alive()) then();
        },
        once->token());
    m->zoomOut(centre);
}

void QuizzLevel::_removeButtons() {
    for (auto& button : _buttons) {
        if (!button) continue;
        // The button leaves the display list before the reference goes, and the empty slot is what
        // answerButton and answerY look for.
        button->removeFromParent(true);
        button.reset();
    }
}

void QuizzLevel::_onTimeUp() {
    // A load still under way sees this step in _onCluesLoaded and gives its pictures back instead
    // of building a question.
    _step = Step::Closing;
    // Nothing of the question under way shows any more.
    _sequence.end();
    // The zoom listener has a lifetime of its own, so ending _sequence does not silence it.
    _zoomListening.end();
    if (_bubble) {
        clock().removeTweens(_bubble.get());
        clock().tween(*_bubble, BUBBLE_FADE_DURATION, {.alpha = 0.0f, .onComplete = [raw = _bubble.get()] {
                                                           raw->setVisible(false);
                                                           // The clues go with their pictures.
                                                           raw->clear();
                                                       }});
    }
    _removeButtons();
    // The bubble still holds the question while it fades, so this only lets go of the level's
    // reference; the clues stay visible until clear runs at the end of the fade.
    _dropQuestion();
    // The base class takes over only once the question's callbacks are cut and the buttons are
    // gone.
    setTouchable(false);
    Level::_onTimeUp();
}

void QuizzLevel::_end() {
    // The end can be asked for from several places, and the flag lets the closing run once even if
    // a second request comes during the zoom-out.
    if (_closingStarted || phase() == Phase::Ended || isDisposed()) return;
    _closingStarted = true;
    _beginClosing();
    _step = Step::Closing;
    // From here the question's tokens are dead, which is why the zoom-out below is tied to
    // _closingListening instead of _sequence.
    _sequence.end();
    _zoomListening.end();
    setTouchable(false);
    // 1.
    _pauseTimebar();
    _removeButtons();
    // Done while the bubble is still there: if it holds the same question, its clues are left to
    // the bubble, which goes right after.
    _dropQuestion();
    if (_bubble) {
        // Removed and disposed now, and disposing it clears the question it shows; code that runs
        // later has to expect a null _bubble.
        _bubble->removeFromParent(true);
        _bubble.reset();
    }
    // 2.
    if (_score && _questions > 0 && _score->combo() == _questions) _score->addSuccessAll();
    // 3.
    _zoomOutToWorld([this] { clock().delayCall([this] { Level::_end(); }, CLOSING_DELAY, lifetime()); },
                    _closingListening.token());
}

// Lets go of the level's question. The clues are destroyed here only when the bubble does not show
// this question, as when the play closes between _buildQuestion and _showQuestion; otherwise the
// bubble's clear does it. Calling it again is harmless, since the reference is empty by then.
void QuizzLevel::_dropQuestion() {
    if (!_question) return;
    // A question built but not given to the bubble still holds its clues' pictures.
    if (!_bubble || _bubble->question() != _question)
        for (const auto& clue : _question->hints())
            if (!clue->isDisposed()) {
                // Clues already disposed were skipped, so the same picture is not given back twice
                // from here.
                clue->destroy(true);
                clue->dispose();
            }
    _question.reset();
}

void QuizzLevel::_releasePendingLoad() {
    // Nothing to wait for when the last load has been delivered, and no service to listen to when
    // the geography is gone.
    if (!_pendingLoad || !Geography::hasInstance()) return;
    // The load ends after the level: its pictures leave the store then.
    auto requests = std::move(_pendingLoad);
    auto once = std::make_shared<engine::Lifetime>();
    // The listener captures the request list and its own lifetime but not the level, because it
    // may run after the level has been destroyed.
    geography().addEventListener(
        Geography::ELEMENT_LOADING_COMPLETE,
        [requests, once](engine::Event& e) {
            const auto* loaded = e.dataAs<ElementRequestListPtr>();
            // The completion of some other load leaves the listener waiting for its own.
            if (!loaded || *loaded != requests) return;
            once->end();
            auto assets = GameContext::assets();
            // The store is fetched when the load ends, not when the level closes, and there may be
            // none by then.
            if (!assets) return;
            for (const ElementRequest& r : *requests)
                if (const std::string texture = Hint::textureNameOf(r.name, r.type); !texture.empty())
                    assets->removeTexture(texture);
        },
        once->token());
}

void QuizzLevel::dispose() {
    if (isDisposed()) return;
    _sequence.end();
    // Ended before _releasePendingLoad, so that the pictures of a load still running go back
    // through the new listener alone and _onCluesLoaded is not called on a disposed level.
    _loadListening.end();
    _zoomListening.end();
    _closingListening.end();
    _releasePendingLoad();
    // Comes before the base class disposes the children, as it still has to ask the bubble which
    // question it holds.
    _dropQuestion();
    Level::dispose();
}

nlohmann::json QuizzLevel::state() const {
    nlohmann::json j = Level::state();
    // Reported from 0 while the counter runs from 1, so during the first question this is 0.
    j["question"] = _questionCounter - 1;
    j["questions"] = _questions;
    j["country"] = _asked ? nlohmann::json(_asked->name) : nlohmann::json(nullptr);
    // Uses the display name of the button, such as "answer2" for index 2, so a script can find the
    // button by it.
    j["rightAnswer"] = _rightIndex >= 0
                           ? nlohmann::json(AnswerOption::NAME_PREFIX + std::to_string(_rightIndex))
                           : nlohmann::json(nullptr);
    // The score exists only from _startLevel on; before that the counts read 0.
    j["rightAnswers"] = _score ? _score->rightAnswers() : 0;
    j["combo"] = _score ? _score->combo() : 0;
    j["clues"] = _clueKinds;
    nlohmann::json answers = nlohmann::json::array();
    // An empty slot is written as null rather than left out, so a position in the list matches the
    // button's index.
    for (const GeographyElement* o : _options)
        answers.push_back(o ? nlohmann::json(o->name) : nlohmann::json(nullptr));
    j["answers"] = answers;
    j["step"] = stepName(_step);
    return j;
}

}  // namespace app
