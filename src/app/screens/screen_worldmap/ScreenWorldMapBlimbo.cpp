/*
 * Draws the mascot as one centred picture that is replaced whenever its evolution step changes.
 * The pop-in scales the whole sprite, while the flip scales only the picture inside it. An
 * evolution runs as a chain: when the narrowing tween completes, it swaps the picture, starts the
 * stars and launches the widening tween. The stars are held by both the game clock and the display
 * list, so they must be taken off both.
 */
#include "app/screens/screen_worldmap/ScreenWorldMapBlimbo.h"

#include "app/display/ParticlesAssets.h"
#include "app/display/UiTexture.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/sound/SoundEngine.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <string>

namespace app {

ScreenWorldMapBlimbo::ScreenWorldMapBlimbo(int xp) : _xp(std::clamp(xp, 0, MAX_XP)) {
    setName("worldMapBlimbo");
    _showForm(_xp, 1);
}

ScreenWorldMapBlimbo::~ScreenWorldMapBlimbo() = default;

// Serves the first form too, when there is no old picture to remove. The caller picks the starting
// width: 1 shows the form whole, 0 leaves it edge-on for the flip to open.
void ScreenWorldMapBlimbo::_showForm(int xp, float scaleX) {
    if (_image) removeChild(_image.get(), true);
    _xp = std::clamp(xp, 0, MAX_XP);
    _image = std::make_shared<engine::Image>(uiTexture(TEXTURE_PREFIX + std::to_string(_xp)));
    _image->setName("blimboForm" + std::to_string(_xp));
    // With the pivot in the middle, the flip narrows and widens around the picture's centre
    // instead of sliding to one side.
    _image->setPivotX(static_cast<float>(framework::half(_image->quadWidth())));
    _image->setPivotY(static_cast<float>(framework::half(_image->quadHeight())));
    _image->setScaleX(scaleX);
    addChild(_image);
}

void ScreenWorldMapBlimbo::fadeIn() {
    setScale(0);
    engine::TweenOptions options;
    options.transition = engine::Transitions::EASE_OUT_BACK;
    options.scale = 1.0f;
    // Tied to this mascot: a disposed one announces nothing.
    options.onComplete = [this] { dispatchEventWith(FADE_IN_COMPLETE); };
    framework::GameClock::get().tween(*this, FADE_IN_DURATION, options);
}

// Until the narrowing ends, xp() still reports the old form.
void ScreenWorldMapBlimbo::evolveXP(int xp) {
    auto& clock = framework::GameClock::get();
    engine::TweenOptions narrow;
    narrow.transition = engine::Transitions::EASE_IN_BACK;
    narrow.scaleX = 0.0f;
    narrow.onComplete = [this, xp] {
        _showForm(xp, 0);
        auto& sound = framework::SoundEngine::instance();
        if (sound.hasSoundRegistered(EVOLVE_SOUND)) sound.playSound(EVOLVE_SOUND);
        // Must come before _stars is reassigned, or the previous burst would stay on the clock and
        // in the child list.
        _dropStars();
        _stars = ParticlesAssets::createStar();
        _stars->setName("blimboStars");
        // Behind the new form, so that it shows at once, haloed by the stars.
        addChildAt(_stars, 0);
        framework::GameClock::get().add(_stars);
        _stars->start(STARS_BURST);
        engine::TweenOptions widen;
        widen.transition = engine::Transitions::EASE_OUT_BACK;
        widen.scaleX = 1.0f;
        // This is the new picture made by _showForm; the narrowing ran on the old one.
        framework::GameClock::get().tween(*_image, FLIP_DURATION, widen);
    };
    clock.tween(*_image, FLIP_DURATION, narrow);
}

void ScreenWorldMapBlimbo::_dropStars() {
    if (!_stars) return;
    framework::GameClock::get().remove(_stars.get());
    removeChild(_stars.get(), true);
    _stars.reset();
}

void ScreenWorldMapBlimbo::dispose() {
    if (isDisposed()) return;
    _dropStars();
    _image.reset();
    engine::Sprite::dispose();
}

}  // namespace app
