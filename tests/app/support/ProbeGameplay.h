#pragma once

// A gameplay of the tests, never shipped: each question is two buttons, "probeRight" and
// "probeWrong", that a test taps (or calls answer() for) to answer right or wrong on demand. It
// follows the rules every gameplay follows: the turn total is its nbQuestions, stars after every right
// answer from its scoring [a, b] (1 below a, 2 below b, else 3), a tick or a cross on the map where
// the answer was given, a stop at time up, and a closing sequence of CLOSING_DELAY seconds before the
// base _end.

#include "app/display/EndPanelTop.h"
#include "app/display/GlobalAnimationManager.h"
#include "app/game/GlobalContent.h"
#include "app/game/ScoreManager.h"
#include "app/game/display/Map.h"
#include "app/game/levels/Gameplays.h"
#include "app/game/levels/Level.h"
#include "app/game/ui/GameHUD.h"
#include "app/game/ui/TimeBar.h"
#include "app/game/ui/TurnCount.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Quad.h"
#include "engine/input/TouchEvent.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include "framework/utils/StageDescription.h"

class ProbeLevel : public app::Level {
public:
    static constexpr const char* GAMEPLAY = "Probe";
    static constexpr const char* RIGHT_NAME = "probeRight";
    static constexpr const char* WRONG_NAME = "probeWrong";
    static constexpr double CLOSING_DELAY = 0.25;
    static constexpr float BUTTON_WIDTH = 150;
    static constexpr float BUTTON_HEIGHT = 80;

    ProbeLevel(std::shared_ptr<app::Map> map, nlohmann::json& record) : app::Level(std::move(map), record) {}

    /// Registers the gameplay "Probe" (its panel with it) on the game screen's quiz music.
    static void install();
    static void uninstall() { app::Gameplays::remove(GAMEPLAY); }

    void launch(bool showTuto = false) override {
        if (app::GameHUD* hud = _hud()) hud->turnCount().setTotalTurns(questions());
        app::Level::launch(showTuto);
    }

    /// Answers the current question; ignored outside play, while an answer is judged or after time up.
    bool answer(bool right) {
        if (phase() != Phase::Playing || !_right) return false;
        app::GameHUD* hud = _hud();
        if (hud && hud->timebar().timeUp()) return false;
        engine::Point at = right ? _right->localToGlobal({BUTTON_WIDTH / 2, 0})
                                 : _wrong->localToGlobal({BUTTON_WIDTH / 2, 0});
        auto& marks = app::GlobalAnimationManager::instance();
        if (map()) {
            if (right)
                marks.displayTick(at, map());
            else
                marks.displayCross(at, map());
        }
        ++_answered;
        if (right) {
            ++_rightAnswers;
            const auto& scoring = configuration()["scoring"];
            const int a = scoring.at(0).get<int>(), b = scoring.at(1).get<int>();
            app::ScoreManager::instance().setCurrentScore(_rightAnswers < a ? 1 : _rightAnswers < b ? 2 : 3);
        }
        if (_answered >= questions()) {
            _close();
            return true;
        }
        if (hud) hud->nextTurn();
        return true;
    }

    int questions() const { return configuration().value("nbQuestions", 1); }
    int rightAnswers() const { return _rightAnswers; }
    int answered() const { return _answered; }
    int timeUps() const { return _timeUps; }
    void setButtonsVisible(bool visible) {
        if (_right) _right->setVisible(visible);
        if (_wrong) _wrong->setVisible(visible);
    }

    nlohmann::json state() const override {
        nlohmann::json j = app::Level::state();
        j["rightAnswers"] = _rightAnswers;
        j["answered"] = _answered;
        return j;
    }

protected:
    void _startLevel() override {
        app::Level::_startLevel();
        _endPanelTop = std::make_shared<app::EndPanelTop>();
        _right = _button(RIGHT_NAME, 0x3CB371, -1);
        _wrong = _button(WRONG_NAME, 0xE05555, 1);
    }

    void _onTimeUp() override {
        ++_timeUps;
        setTouchable(false);
        app::Level::_onTimeUp();
    }

    void _end() override {
        // The closing sequence ran already (or time is up): the base closes the play.
        app::Level::_end();
    }

private:
    std::shared_ptr<engine::Quad> _right, _wrong;
    int _rightAnswers = 0;
    int _answered = 0;
    int _timeUps = 0;

    std::shared_ptr<engine::Quad> _button(const char* name, std::uint32_t colour, int side) {
        auto b = std::make_shared<engine::Quad>(BUTTON_WIDTH, BUTTON_HEIGHT, colour);
        b->setName(name);
        const float w = static_cast<float>(::framework::StageDescription::current().width);
        b->setPosition(w / 2 + side * (BUTTON_WIDTH / 2 + 20) - BUTTON_WIDTH / 2, 300);
        const bool right = side < 0;
        b->addEventListener(
            engine::TouchEvent::TOUCH,
            [this, raw = b.get(), right](engine::Event& e) {
                if (static_cast<engine::TouchEvent&>(e).getTouch(raw, engine::TouchPhase::Ended))
                    answer(right);
            },
            lifetime());
        addChild(b);
        return b;
    }

    void _close() {
        _beginClosing();
        setTouchable(false);
        framework::GameClock::get().delayCall([this] { _end(); }, CLOSING_DELAY, lifetime());
    }
};

// The probe's summary: its right answers on one line, shown after PANEL_DELAY seconds of the game clock.
class ProbePanel : public app::EndPanelTop {
public:
    static constexpr double PANEL_DELAY = 0.3;
    static constexpr float WIDTH = 580;
    static constexpr float LINE_HEIGHT = 70;

    explicit ProbePanel(app::Level& level) {
        if (auto* probe = dynamic_cast<ProbeLevel*>(&level)) {
            _right = probe->rightAnswers();
            _questions = probe->questions();
        }
    }

    void fadeIn() override {
        framework::GameClock::get().delayCall(
            [this] {
                auto label = app::makeText(WIDTH * 0.62f, LINE_HEIGHT,
                                           framework::T::instance().trans("POPUP_QUESTIONS"),
                                           app::Fonts::simplyfont_title, 44, 0xFFFFFF, "probePanelLabel");
                addChild(label);
                auto value = app::makeText(WIDTH * 0.38f, LINE_HEIGHT,
                                           std::to_string(_right) + " / " + std::to_string(_questions),
                                           app::Fonts::simplyfont_title, 48, 0xFFC93C, "probePanelValue");
                value->setX(WIDTH * 0.62f);
                addChild(value);
                _dispatchEnd();
            },
            PANEL_DELAY, lifetime());
    }

private:
    int _right = 0;
    int _questions = 0;
};

inline void ProbeLevel::install() {
    app::Gameplays::add(GAMEPLAY, {.level = app::Gameplays::constructor<ProbeLevel>(),
                                   .panel = app::Gameplays::panel<ProbePanel>(),
                                   .music = "game_music_quizz"});
}
