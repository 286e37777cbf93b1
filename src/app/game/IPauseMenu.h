#pragma once

#include "framework/display/KelvoScreen.h"

namespace app {

/// What the flow controller and the start-up code need of the pause menu.
class IPauseMenu {
public:
    virtual ~IPauseMenu() = default;
    /// Keeps the elements to pause once the menu is on the stage, and the screen it pauses: the menu
    /// lies on the flow's overlay, so it answers that screen (its back key, RESUME_FROM_PAUSE_MENU)
    /// rather than its parent. A null screen leaves the menu answering its parent.
    virtual void initialize(const framework::KelvoScreen::PausableList& pausedElements,
                            const std::shared_ptr<framework::KelvoScreen>& screen) = 0;
    /// The sound button shows the engine's mute state.
    virtual void checkSoundMuted() = 0;
};

}  // namespace app
