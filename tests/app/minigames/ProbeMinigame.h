#pragma once

// A minigame of the tests, never shipped: a field and a square that slides across it on the game's
// own clock, ended when a test says so, won or lost. It shows what every minigame shares: the
// screen, its fades, pauses and end, and the achievements it counts for.

#include "app/minigames/AMinigame.h"
#include "app/minigames/Minigames.h"

#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Quad.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>

class ProbeMinigame : public app::AMinigame {
public:
    /// Its catalogue name; its theme is the savanna's, whose achievement tells a lost game from a won one.
    static constexpr const char* NAME = "Probe";
    static constexpr const char* THEME = "savanna";
    static constexpr double SLIDE_DURATION = 10;
    static constexpr float SLIDE_DISTANCE = 500;

    /// Registers "Probe", "Broken" (whose constructor gives no game) and "Throwing" (whose
    /// constructor throws).
    static void install() {
        app::Minigames::add(NAME, app::Minigames::constructor<ProbeMinigame>());
        app::Minigames::add("Broken", [] { return std::shared_ptr<app::AMinigame>(); });
        app::Minigames::add("Throwing", []() -> std::shared_ptr<app::AMinigame> {
            throw std::runtime_error("no field to play on");
        });
    }
    static void uninstall() {
        for (const char* name : {NAME, "Broken", "Throwing"}) app::Minigames::remove(name);
    }

    void start() override {
        app::AMinigame::start();
        ++_starts;
        _setPhase(PHASE_PLAYING);
        clock().tween(*_square, SLIDE_DURATION, {.x = SLIDE_DISTANCE});
    }
    void pause() override {
        app::AMinigame::pause();
        ++_pauses;
    }
    void resume() override {
        app::AMinigame::resume();
        ++_resumes;
    }

    /// Over, won or lost.
    void finish(bool lost) {
        _setDefeat(lost);
        _dispatchEnd();
    }
    /// A phase of its own between playing and ending.
    void setOwnPhase(const std::string& phase) { _setPhase(phase); }

    int starts() const { return _starts; }
    int pauses() const { return _pauses; }
    int resumes() const { return _resumes; }
    engine::Quad& square() const { return *_square; }

protected:
    void _init() override {
        _useTheme(THEME);
        const auto& stage = framework::StageDescription::current();
        auto field = std::make_shared<engine::Quad>(static_cast<float>(stage.width),
                                                    static_cast<float>(stage.height), 0x5AAE4A);
        field->setName("probeField");
        addChild(field);
        _square = std::make_shared<engine::Quad>(40, 40, 0xFFFFFF);
        _square->setName("probeSquare");
        _square->setTouchable(false);
        addChild(_square);
    }
    void _addState(nlohmann::json& state) const override { state["starts"] = _starts; }

private:
    std::shared_ptr<engine::Quad> _square;
    int _starts = 0;
    int _pauses = 0;
    int _resumes = 0;
};
