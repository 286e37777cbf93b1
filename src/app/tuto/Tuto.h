#pragma once

#include "engine/display/Sprite.h"

namespace app {

class Level;

/// Base of the tutorials a gameplay shows the first time it is played. A tutorial is never added to
/// the display tree itself: what it shows goes into its level, and takes no touches. Its level calls
/// `init` at its own moment and, on TUTO_FINISHED, removes the tutorial's listeners, disposes it and
/// stores its name as finished.
class Tuto : public engine::Sprite {
public:
    /// Bubbling, no payload: the player has done the thing once.
    static constexpr const char* TUTO_FINISHED = "TUTO_FINISHED";

    Tuto();
    ~Tuto() override;

    /// Sets the tutorial up on its level.
    virtual void init(Level& level) = 0;
    /// Raises TUTO_FINISHED.
    virtual void finishTuto();
};

}  // namespace app
