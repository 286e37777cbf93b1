/*
 * Builds the mascot's skeleton clip from the packed animation files, picking one of two teachers
 * by whether the level index is even or odd. Pausing and resuming are passed straight to the clip.
 */
#include "app/game/ui/AnimatedBlimbo.h"

#include "app/Game.h"
#include "app/embedded/EmbeddedAnimationSet.h"
#include "app/game/GlobalContent.h"
#include "app/game/ILevelCatalogue.h"

#include "framework/display/SkeletonClip.h"

#include "engine/core/Rng.h"

#include <algorithm>

namespace app {

namespace {

// The run's lookups: the current level and the packed skeleton files of the texture scale.
int currentLevelIndex() {
    return Game::levels().currentLevel();
}

// A set given in EMBEDDED_ASSETS wins. Otherwise the scale factor decides: exactly 1 takes the 1x
// set, any other value the 0.5x set.
const EmbeddedAnimations& animations() {
    const EmbeddedAnimationSet* set = GlobalContent::EMBEDDED_ASSETS;
    if (!set)
        set = GlobalContent::SCALE_FACTOR == 1 ? &EmbeddedAnimationSet::EmbeddedAssetsMobile1x()
                                               : &EmbeddedAnimationSet::EmbeddedAssetsMobile05x();
    return set->assets().animations;
}

// Indexes of the teachers in the game's list of packed files.
constexpr int TEACHER_FILE = 0;
constexpr int TEACHER_MALE_FILE = 1;
constexpr int REACTION_SOUNDS = 4;

}  // namespace

AnimatedBlimbo::AnimatedBlimbo() : AnimatedBlimbo(currentLevelIndex()) {}

AnimatedBlimbo::AnimatedBlimbo(int levelIndex) {
    setName("blimbo");
    setTouchable(false);
    // The same even or odd test picks the file here and the armature in armatureFor. Change both
    // together, or the clip would look for one teacher's armature in the other's file.
    const bool even = levelIndex % 2 == 0;
    const int file = even ? TEACHER_MALE_FILE : TEACHER_FILE;
    _blimboClip =
        std::make_shared<framework::SkeletonClip>(animations().getAnimation(GlobalContent::MODE_GAME, file),
                                                  armatureFor(levelIndex), GlobalContent::SCALE_FACTOR);
    _blimboClip->setTouchable(false);
    addChild(_blimboClip);
}

AnimatedBlimbo::~AnimatedBlimbo() = default;

std::string AnimatedBlimbo::armatureFor(int levelIndex) {
    return EmbeddedAnimations::ARMATURES.at(levelIndex % 2 == 0 ? TEACHER_MALE_FILE : TEACHER_FILE);
}

std::string AnimatedBlimbo::randomSound(const std::string& prefix) {
    // A draw of 0.6 gives 0.6 * 4 = 2.4, cut down to 2. The cap at 3 keeps a draw of 1 from naming
    // a fifth sound.
    const int digit =
        std::min(REACTION_SOUNDS - 1, static_cast<int>(engine::Rng::random() * REACTION_SOUNDS));
    return prefix + std::to_string(digit);
}

// Stops the skeleton only; a tween that slides the mascot belongs to the game clock and is not
// touched here.
void AnimatedBlimbo::pause() {
    _blimboClip->pause();
}

void AnimatedBlimbo::resume() {
    _blimboClip->resume();
}

}  // namespace app
