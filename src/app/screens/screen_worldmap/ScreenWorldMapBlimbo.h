#pragma once

#include "engine/display/Sprite.h"

#include <memory>

namespace engine {
class Image;
class ParticleSystem;
}  // namespace engine

namespace app {

/// The mascot on the campaign map, in the form of its evolution step (0 to 4). It can
/// pop in, and turn into its next form with a flip and a burst of stars.
class ScreenWorldMapBlimbo : public engine::Sprite {
public:
    static constexpr const char* FADE_IN_COMPLETE = "ScreenWorldMapBlimbo.FADE_IN_COMPLETE";
    static constexpr const char* TEXTURE_PREFIX = "worldmap_blimbo_";
    static constexpr const char* EVOLVE_SOUND = "snd_game_win";
    static constexpr int MAX_XP = 4;
    static constexpr double FADE_IN_DURATION = 0.3;
    static constexpr double FLIP_DURATION = 0.2;
    static constexpr double STARS_BURST = 0.3;

    /// `xp` is clamped to 0..MAX_XP.
    explicit ScreenWorldMapBlimbo(int xp);
    ~ScreenWorldMapBlimbo() override;

    /// Scale 0 to 1 in FADE_IN_DURATION (ease-out-back), then FADE_IN_COMPLETE.
    void fadeIn();
    /// The flip into form `xp`: the picture narrows to nothing, becomes the new form with a
    /// fanfare and a burst of stars, and widens again.
    void evolveXP(int xp);

    /// The form shown now.
    int xp() const { return _xp; }
    engine::Image* image() const { return _image.get(); }
    /// The stars of the last evolution, or null.
    engine::ParticleSystem* stars() const { return _stars.get(); }

    void dispose() override;

private:
    int _xp;
    std::shared_ptr<engine::Image> _image;
    std::shared_ptr<engine::ParticleSystem> _stars;

    void _showForm(int xp, float scaleX);
    void _dropStars();
};

}  // namespace app
