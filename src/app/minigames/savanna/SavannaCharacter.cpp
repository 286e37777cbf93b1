/*
 * Draws the savanna mascot and plays its defeat. Its children lie in the order lightning, dancing
 * clip, struck picture, and both pictures stay transparent until `strike()` schedules their
 * flicker on the game clock. The last of those delayed calls starts the spin, which shrinks the
 * clip to nothing and raises STRIKING_FINISHED, about 1.8 seconds after the strike. A flag that is
 * set and not cleared here lets the sequence run once per object.
 */
#include "app/minigames/savanna/SavannaCharacter.h"

#include "app/display/UiTexture.h"
#include "app/embedded/EmbeddedAnimationSet.h"
#include "app/game/GlobalContent.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/display/SkeletonClip.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/display/Image.h"

#include <numbers>

namespace app {

namespace {

// The savanna mascot's entry in the game's list of packed skeleton files.
constexpr int SAVANNA_FILE = 3;

// A set already chosen in GlobalContent comes first. With none, a stage scale factor of exactly 1
// takes the 1x set and any other value the 0.5x one.
const EmbeddedAnimations& animations() {
    const EmbeddedAnimationSet* set = GlobalContent::EMBEDDED_ASSETS;
    if (!set)
        set = framework::StageDescription::current().scaleFactor == 1
                  ? &EmbeddedAnimationSet::EmbeddedAssetsMobile1x()
                  : &EmbeddedAnimationSet::EmbeddedAssetsMobile05x();
    return set->assets().animations;
}

}  // namespace

SavannaCharacter::SavannaCharacter() {
    setTouchable(false);
    _lightning = std::make_shared<engine::Image>(uiTexture("savanna_lightning"));
    _lightning->setName("savannaLightning");
    // The pivot is the lower right corner, so that corner lies at (0, -140).
    _lightning->setPivotX(_lightning->width());
    _lightning->setPivotY(_lightning->height());
    _lightning->setPosition(0, -140);
    _lightning->setAlpha(0);
    addChild(_lightning);

    _clip = std::make_shared<framework::SkeletonClip>(
        animations().getAnimation(GlobalContent::MODE_GAME, SAVANNA_FILE),
        EmbeddedAnimations::ARMATURES.at(SAVANNA_FILE), framework::StageDescription::current().scaleFactor);
    _clip->setName("savannaMascot");
    // Still empty: this is 10 left of the skeleton's origin.
    _clip->setPivotX(_clip->width() / 2 - 10);
    _clip->setPivotY(_clip->height() / 2);
    addChild(_clip);

    _struck = std::make_shared<engine::Image>(uiTexture("savanna_blimbo_struck"));
    _struck->setName("savannaStruck");
    _struck->setPivotX(_struck->width() / 2 - 28);
    _struck->setPivotY(_struck->height() / 2 + 85);
    _struck->setAlpha(0);
    addChild(_struck);
}

SavannaCharacter::~SavannaCharacter() = default;

void SavannaCharacter::strike() {
    if (_striking) return;
    _striking = true;
    auto& clock = framework::GameClock::get();
    // The lightning flickers three times; the struck picture once more alone.
    for (int i = 0; i < 3; ++i) {
        // On at 0, 0.2 and 0.4 s, off at 0.1, 0.3 and 0.5 s, both pictures together.
        clock.delayCall(
            [this] {
                _struck->setAlpha(1);
                _lightning->setAlpha(1);
            },
            0.2 * i, lifetime());
        clock.delayCall(
            [this] {
                _struck->setAlpha(0);
                _lightning->setAlpha(0);
            },
            0.2 * i + 0.1, lifetime());
    }
    clock.delayCall([this] { _struck->setAlpha(1); }, 0.6, lifetime());
    clock.delayCall([this] { _struck->setAlpha(0); }, 0.7, lifetime());
    clock.delayCall([this] { _spin(); }, 0.8, lifetime());
}

void SavannaCharacter::_spin() {
    // Turned about its middle as it is drawn now.
    const float oldPivotX = _clip->pivotX();
    const float oldPivotY = _clip->pivotY();
    // Measured in the clip's own space, so its present position and scale do not enter.
    const engine::Rectangle bounds = _clip->getBounds(_clip.get());
    const float pivotX = bounds.x + bounds.width / 2;
    const float pivotY = bounds.y + bounds.height / 2;
    _clip->setPivotX(pivotX);
    _clip->setPivotY(pivotY);
    // A new pivot alone would make the clip jump, so its position moves by the same distance times
    // its scale: from pivot -10 to 40 at scale 1, x grows by 50.
    _clip->setX(_clip->x() + (pivotX - oldPivotX) * _clip->scaleX());
    _clip->setY(_clip->y() + (pivotY - oldPivotY) * _clip->scaleY());
    // 1080 degrees are three full turns, added to the present rotation and given in radians.
    framework::GameClock::get().tween(
        *_clip, SPIN_DURATION,
        {.y = SPIN_RISE_Y,
         .scale = 0.0f,
         .rotation = _clip->rotation() + SPIN_DEGREES * std::numbers::pi_v<float> / 180,
         .onComplete = [this] { dispatchEventWith(STRIKING_FINISHED, false); }});
}

}  // namespace app
