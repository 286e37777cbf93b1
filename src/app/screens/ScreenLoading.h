#pragma once

#include "framework/display/KelvoScreen.h"
#include "framework/utils/ILoading.h"

#include <array>
#include <memory>

namespace engine {
class DisplayObject;
class Image;
class Quad;
}  // namespace engine

namespace app {

/// Shown between two screens: a lit picture that fills from the left with the
/// load's progress, the word for "Loading" and a tip, faded in from black.
class ScreenLoading : public framework::KelvoScreen, public framework::ILoading {
public:
    static constexpr int NUM_TIPS = 2;
    static constexpr double FADE_SECONDS = 0.5;
    /// Its pictures, by asset name, and the files of the loading directory that hold them.
    static constexpr const char* BACKGROUND = "loading_background";
    static constexpr const char* OFF = "loading_off";
    static constexpr const char* ON = "loading_on";
    static constexpr std::array<const char*, 3> FILES{"loading_background.jpg", "loading_off.png",
                                                      "loading_on.png"};

    /// The tip's index: the nearest integer to random x (NUM_TIPS - 1), drawn again
    /// while it is 1 and the current level is not timed (TIPS_1 speaks of time).
    static int chooseTip(bool currentLevelTimed);

    void update(double ratio) override;

    /// The lit picture, the unlit one and the tip's key (tests).
    engine::Image* loadingOn() const { return _on.get(); }
    engine::Image* loadingOff() const { return _off.get(); }
    const std::string& tipKey() const { return _tipKey; }

protected:
    void initialize() override;

private:
    std::shared_ptr<engine::Image> _on;
    std::shared_ptr<engine::Image> _off;
    std::shared_ptr<engine::Quad> _fade;
    std::string _tipKey;
    float _onWidth = 0;
};

}  // namespace app
