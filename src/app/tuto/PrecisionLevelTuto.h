#pragma once

#include "app/tuto/Tuto.h"

#include "engine/core/Lifetime.h"

#include <memory>

namespace engine {
class Image;
class MovieClip;
}  // namespace engine

namespace app {

class TutoIndication;

/// The precision level's first play: "Zoom the map in" with a pinch animation, then, once a zoom has
/// finished, "Find the country" with a finger tapping the map. Ends once the map has been touched and
/// a zoom has finished, in either order.
class PrecisionLevelTuto : public Tuto {
public:
    static constexpr float INDICATION_Y = 100;
    static constexpr float FPS = 4;
    /// The pinch's second frame (fingers closing) is held this long.
    static constexpr double HELD_FRAME_DURATION = 1;
    static constexpr double PINCH_FADE_DURATION = 0.5;
    static constexpr float X_RATIO = 0.75f;
    static constexpr float Y_RATIO = 0.6f;
    static constexpr float FINGER_ROTATION_DEGREES = 120;
    static constexpr float FINGER_START_SCALE = 4;
    static constexpr float FINGER_TAP_SCALE = 2;
    static constexpr double FINGER_TAP_DURATION = 1;
    static constexpr int FINGER_TAP_REPETITIONS = 9999;
    static constexpr double SECOND_INDICATION_DELAY = 3;

    PrecisionLevelTuto();
    ~PrecisionLevelTuto() override;

    /// Called at every question; only the first call sets the tutorial up.
    void init(Level& level) override;
    void finishTuto() override;
    void dispose() override;

    TutoIndication* indication() const { return _indication.get(); }
    engine::MovieClip* pinch() const { return _pinch.get(); }
    engine::Image* finger() const { return _finger.get(); }
    int touches() const { return _touches; }
    int zooms() const { return _zooms; }

private:
    Level* _level = nullptr;
    std::shared_ptr<TutoIndication> _indication;
    std::shared_ptr<engine::MovieClip> _pinch;
    std::shared_ptr<engine::Image> _finger;
    int _touches = 0;
    int _zooms = 0;
    bool _finished = false;
    engine::Lifetime _touchListening;
    engine::Lifetime _zoomInListening;
    engine::Lifetime _zoomListening;

    void _onMapTouched();
    void _onZoomIn();
    void _onZoomComplete();
    void _showSecondStep();
    void _dropPinch();
};

}  // namespace app
