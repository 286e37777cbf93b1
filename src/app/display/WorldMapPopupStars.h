#pragma once

#include "engine/display/Sprite.h"

#include <array>
#include <memory>

namespace engine {
class Image;
}

namespace app {

/// The star meter: three empty stars with the filled ones laid over them and cut
/// to their left `ratio`, filling one star after another.
class WorldMapPopupStars : public engine::Sprite {
public:
    static constexpr const char* EMPTY_TEXTURE = "worldmap_stars_empty";
    static constexpr const char* FULL_TEXTURE = "worldmap_stars_full";
    static constexpr std::array<float, 4> STEP_RATIOS{0.0f, 0.31f, 0.7f, 1.0f};
    static constexpr double STEP_DURATION = 0.5;

    /// `stars` is clamped to 0..3.
    explicit WorldMapPopupStars(int stars);
    ~WorldMapPopupStars() override;

    /// Fills step by step up to the number of stars (nothing for 0), on the game clock.
    void fadeIn();

    int stars() const { return _stars; }
    float ratio() const { return _ratio; }
    /// Shows exactly the left `ratio` of the filled stars, unstretched.
    void setRatio(float ratio);
    engine::Image* fullImage() const { return _full.get(); }

private:
    int _stars;
    float _ratio = 0;
    std::shared_ptr<engine::Image> _empty;
    std::shared_ptr<engine::Image> _full;

    void _step(int n);
};

}  // namespace app
