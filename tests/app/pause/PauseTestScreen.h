#pragma once

#include "app/Game.h"
#include "app/display/ButtonRoundPause.h"
#include "app/game/display/Map.h"
#include "app/screens/pause/PauseMenu.h"

#include "framework/display/GameClock.h"
#include "framework/display/KelvoScreen.h"
#include "framework/utils/IPausableElement.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Quad.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the pause tests' elements did, in order ("first.pause", "second.resume@screenGame").
using PauseLog = std::vector<std::string>;

// A pausable element that writes down its calls; `probe` adds what the flow looked like at resume.
class RecordingElement : public framework::IPausableElement {
public:
    RecordingElement(std::string name, PauseLog& log, std::function<std::string()>& probe)
        : _name(std::move(name)), _log(log), _probe(probe) {}
    void pause() override { _log.push_back(_name + ".pause"); }
    void resume() override {
        std::string entry = _name;
        entry.append(".resume");
        if (_probe) entry.append("@").append(_probe());
        _log.push_back(std::move(entry));
    }

private:
    std::string _name;
    PauseLog& _log;
    std::function<std::string()>& _probe;
};

// Stands in for a level's screen: the world map with a marker sliding across it on the game clock,
// a HUD pause button, two recording elements, and the pause handling a game screen has (the pause
// button, the back key and the background raise PAUSE_GAME with the pausable list; the menu's resume
// is answered with RESUME_GAME). It asks again on every background, paused or not, so that the flow's
// own guard against a second menu is what the tests see.
class PauseTestScreen : public framework::KelvoScreen {
public:
    static constexpr float MARKER_END_X = 1000;
    static constexpr double MARKER_SECONDS = 10;

    /// `log` and `probe` belong to the test: they outlive the screen.
    PauseTestScreen(PauseLog& log, std::function<std::string()>& probe) : log(log), probe(probe) {
        setName("screenGame");
    }

    PauseLog& log;
    std::function<std::string()>& probe;
    int resumeAnswers = 0;
    bool delayedCallFired = false;

    engine::Quad* marker() const { return _marker.get(); }
    app::Map* map() const { return _map.get(); }

    void deactivate() override { requestPause(); }

    void requestPause() { dispatchEventWith(app::Game::PAUSE_GAME, false, _pausableElements); }

    /// A delayed call on the game clock, `seconds` from now.
    void callLater(double seconds) {
        framework::GameClock::get().delayCall([this] { delayedCallFired = true; }, seconds, lifetime());
    }

protected:
    void initialize() override {
        _map = std::make_shared<app::Map>();
        addChild(_map);

        _marker = std::make_shared<engine::Quad>(40, 40, 0xFFC93C);
        _marker->setName("testMarker");
        _marker->setPosition(0, 600);
        addChild(_marker);
        engine::TweenOptions slide;
        slide.x = MARKER_END_X;
        framework::GameClock::get().tween(*_marker, MARKER_SECONDS, slide);

        auto pauseButton = std::make_shared<app::ButtonRoundPause>();
        pauseButton->setName("pauseButton");
        pauseButton->setPosition(20, 20);
        pauseButton->addEventListener(
            engine::Event::TRIGGERED, [this](engine::Event&) { requestPause(); }, lifetime());
        addChild(pauseButton);

        _pausableElements = {_map, std::make_shared<RecordingElement>("first", log, probe),
                             std::make_shared<RecordingElement>("second", log, probe)};

        setBackBtnHandler([this] { requestPause(); });
        addEventListener(app::PauseMenu::RESUME_FROM_PAUSE_MENU, [this](engine::Event&) {
            ++resumeAnswers;
            dispatchEventWith(app::Game::RESUME_GAME, true);
            setBackBtnHandler([this] { requestPause(); });
        }, lifetime());
    }

private:
    std::shared_ptr<app::Map> _map;
    std::shared_ptr<engine::Quad> _marker;
};
