#pragma once

#include "engine/ui/Button.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace engine {
class BrightnessFilter;
}

namespace app {

/// A level's place on the campaign map: its number, and once the level is open the
/// picture of its gameplay with the stars earned on it. Round to the touch; an
/// inactive (locked) one ignores touches. Setting a new type flashes it white.
class ScreenWorldMapButton : public engine::Button {
public:
    static constexpr const char* ACTIVE = "ACTIVE";
    static constexpr const char* ACTIVE_1STAR = "ACTIVE_1STAR";
    static constexpr const char* ACTIVE_2STAR = "ACTIVE_2STAR";
    static constexpr const char* ACTIVE_3STAR = "ACTIVE_3STAR";
    static constexpr const char* INACTIVE = "INACTIVE";

    static constexpr const char* INACTIVE_TEXTURE = "level_inactive";
    static constexpr float PRESS_SCALE = 0.7f;
    static constexpr float LABEL_SIZE = 50;
    static constexpr float LABEL_INSET_BOTTOM = 30;
    static constexpr float LABEL_INSET_RIGHT = 5;
    /// The touch circle's centre lies this far above the skin's centre.
    static constexpr float HIT_CIRCLE_RISE = 10;
    static constexpr double SHOW_DURATION = 0.3;
    static constexpr double FLASH_DURATION = 0.5;

    /// `type` is ACTIVE or INACTIVE; the level's record and stored stars are read now.
    ScreenWorldMapButton(const std::string& type, int index);
    ~ScreenWorldMapButton() override;

    int index() const { return _index; }
    const std::string& type() const { return _type; }
    /// Stores the type and flashes: white in FLASH_DURATION, the new look, back in FLASH_DURATION.
    void setType(const std::string& type);
    bool active() const { return _type == ACTIVE; }

    /// The skin's size, measured once.
    int fastWidth() const { return _fastWidth; }
    int fastHeight() const { return _fastHeight; }
    /// The stars the look shows (0 while inactive).
    int stars() const;
    /// The texture of the current look.
    const std::string& lookName() const { return _lookName; }

    /// 0 normal, 1 white.
    float brightness() const { return _brightness; }
    void setBrightness(float brightness);

    /// Visible, then scales to 1 in SHOW_DURATION (ease-out-back).
    void show();
    /// Scales to 0 in SHOW_DURATION (ease-in-out).
    void hide();

    /// Inside the circle of diameter w centred (w / 2, h / 2 - 10) of the bounds, w x h.
    engine::DisplayObject* hitTest(engine::Point localPoint) override;

private:
    int _index;
    std::string _type;
    std::string _lookName;
    std::shared_ptr<const nlohmann::json> _record;
    int _storedStars = 0;
    int _fastWidth = 0;
    int _fastHeight = 0;
    float _brightness = 0;
    std::shared_ptr<engine::BrightnessFilter> _filter;

    void _applyLook();
};

}  // namespace app
