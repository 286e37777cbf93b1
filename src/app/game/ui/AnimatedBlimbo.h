#pragma once

#include "framework/utils/IPausableElement.h"

#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace framework {
class SkeletonClip;
}

namespace app {

/// The HUD's mascot, a teacher Blimbo standing in the bottom left corner who laughs at a right
/// answer and is shocked by a wrong one. The male teacher shows on even level indexes, the other
/// one on odd ones.
class AnimatedBlimbo : public engine::Sprite, public framework::IPausableElement {
public:
    /// The clip's animations.
    static constexpr const char* IDLE = "idle";
    static constexpr const char* SHOCKED = "shocked";
    static constexpr const char* LAUGHING = "laughing";
    /// The mascot's reaction sounds: one of these followed by a digit 0 to 3.
    static constexpr const char* HAPPY_SOUND = "snd_blimbo_happy_";
    static constexpr const char* UNHAPPY_SOUND = "snd_blimbo_unhappy_";

    /// The teacher of the current level.
    AnimatedBlimbo();
    /// The teacher of a given level index (from 0).
    explicit AnimatedBlimbo(int levelIndex);
    ~AnimatedBlimbo() override;

    framework::SkeletonClip& blimboClip() const { return *_blimboClip; }

    void pause() override;
    void resume() override;

    /// The armature a level index shows: "blimboTeacher_male" on even indexes, "blimboTeacher" on odd.
    static std::string armatureFor(int levelIndex);
    /// A reaction sound tag: `prefix` followed by a random digit 0 to 3.
    static std::string randomSound(const std::string& prefix);

private:
    std::shared_ptr<framework::SkeletonClip> _blimboClip;
};

}  // namespace app
