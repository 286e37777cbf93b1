#pragma once

#include <functional>
#include <memory>

namespace engine {
class AnimationClock;
}

namespace framework {

/// The clock the widgets' game tweens run on. The application owns its game
/// clock (which the pause menu detaches) and hands it over through a source;
/// until it does, widgets use a clock of their own that nothing advances.
class GameClock {
public:
    using Source = std::function<std::shared_ptr<engine::AnimationClock>()>;

    GameClock() = delete;

    static void setSource(Source source);
    static engine::AnimationClock& get();
};

}  // namespace framework
