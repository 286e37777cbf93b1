#pragma once

#include "framework/display/KelvoScreen.h"

namespace app {

/// What the flow controller and the start-up code need of the pause menu.
class IPauseMenu {
public:
    virtual ~IPauseMenu() = default;
    /// Keeps the elements to pause once the menu is on the stage.
    virtual void initialize(const framework::KelvoScreen::PausableList& pausedElements) = 0;
    /// The sound button shows the engine's mute state.
    virtual void checkSoundMuted() = 0;
};

}  // namespace app
