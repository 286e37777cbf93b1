#pragma once

#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"
#include "engine/display/Sprite.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Image;
class TextField;
}  // namespace engine

namespace app {

/// The arrow-shaped sign of the precision level that tells how an answer went: "Perfect!", or the
/// distance in kilometres over its rating ("Super!", "Good!", "Too far"). Its place is the tip of the
/// arrow (the middle of its right edge). Named "sign". Each time it is put on the stage it appears
/// after SHOW_DELAY, sliding the last few units to its place.
class Sign : public engine::Sprite {
public:
    /// What the sign shows: a measured answer's distance in kilometres, or none for a perfect one.
    struct Data {
        std::optional<double> distance;
    };

    static constexpr const char* TEXTURE = "ingame_pin_score";
    static constexpr const char* NAME = "sign";
    static constexpr float MAIN_TEXT_SIZE = 28;
    static constexpr float RATING_TEXT_SIZE = 22;
    /// Where the texts lie in the sign: the distance's line, the perfect line, the rating's line.
    static constexpr float MAIN_TEXT_Y = 25;
    static constexpr float PERFECT_TEXT_Y = 35;
    static constexpr float RATING_TEXT_Y = 63;
    static constexpr float TEXT_X = -5;
    /// Whole kilometres below these rate "SUPER", then "GOOD"; "FAR" from the second on.
    static constexpr int SUPER_BELOW_KM = 1000;
    static constexpr int GOOD_BELOW_KM = 5000;
    /// The translation keys of the sign's texts.
    static constexpr const char* PERFECT_KEY = "PERFECT";
    static constexpr const char* SUPER_KEY = "SUPER";
    static constexpr const char* GOOD_KEY = "GOOD";
    static constexpr const char* FAR_KEY = "FAR";
    static constexpr const char* KM_SUFFIX = " km";
    /// The appearance: after SHOW_DELAY it comes from SHOW_OFFSET_X, SHOW_OFFSET_Y of its place to it
    /// and from alpha 0 to 1 in SHOW_DURATION.
    static constexpr double SHOW_DELAY = 0.5;
    static constexpr double SHOW_DURATION = 0.1;
    static constexpr float SHOW_OFFSET_X = -5;
    static constexpr float SHOW_OFFSET_Y = -15;

    /// The game screen's atlas and fonts must be loaded.
    Sign();
    ~Sign() override;

    /// The rating key of a distance in whole kilometres.
    static const char* ratingKey(int wholeKm);

    const Data& data() const { return _data; }
    void setData(Data data);
    /// The rating key shown ("SUPER", "GOOD", "FAR"), or "PERFECT" for a perfect answer.
    const char* ratingShown() const;

    /// Puts the tip of the arrow at `place` (stage units of its parent).
    void placeAt(engine::Point place);
    engine::Point place() const { return _place; }
    /// The place nearest to `place` at which the whole sign lies inside `area` (centred across an area
    /// smaller than the sign).
    engine::Point keptInside(engine::Point place, const engine::Rectangle& area) const;

    engine::Image& image() const { return *_image; }
    engine::TextField& mainText() const { return *_main; }
    engine::TextField& ratingText() const { return *_rating; }

private:
    void _appear();

    std::shared_ptr<engine::Image> _image;
    std::shared_ptr<engine::TextField> _main;
    std::shared_ptr<engine::TextField> _rating;
    Data _data;
    engine::Point _place;
};

}  // namespace app
