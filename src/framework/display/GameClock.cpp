#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"

namespace framework {

namespace {

GameClock::Source& source() {
    static GameClock::Source s;
    return s;
}

}  // namespace

void GameClock::setSource(Source s) {
    source() = std::move(s);
}

engine::AnimationClock& GameClock::get() {
    if (source())
        if (auto clock = source()()) {
            // The source's clock lives as long as the application keeps it; hold it
            // until the next call so the reference stays valid meanwhile.
            static std::shared_ptr<engine::AnimationClock> held;
            held = std::move(clock);
            return *held;
        }
    static auto idle = std::make_shared<engine::AnimationClock>();
    return *idle;
}

}  // namespace framework
