#pragma once

#include "app/tuto/Tuto.h"

#include "engine/core/Lifetime.h"
#include "engine/core/Point.h"

#include <memory>
#include <vector>

namespace engine {
class Image;
}

namespace app {

class DragLevel;
class Hint;
class TutoIndication;

/// The drag level's first play: an indication, then a finger tapping over the first hint of the tray;
/// while a hint is dragged the finger travels from it to its true place. Ends once a hint lies on any
/// snap point.
class DragLevelTuto : public Tuto {
public:
    static constexpr double FINGER_ANIM_DURATION = 0.75;
    static constexpr double FINGER_ANIM_REPEAT_DELAY = 0.35;
    static constexpr double FINGER_MOVE_DURATION = 0.8;
    static constexpr double FINGER_MOVE_REPEAT_DELAY = 0.35;
    static constexpr int FINGER_MOVE_REPETITIONS = 3;
    static constexpr float INDICATION_Y = 100;
    static constexpr double INDICATION_HIDE_DELAY = 3;
    static constexpr float FINGER_GAP = 20;
    static constexpr double FINGER_RAISE_DELAY = 0.5;

    DragLevelTuto();
    ~DragLevelTuto() override;

    void init(Level& level) override;
    void finishTuto() override;
    void dispose() override;

    engine::Image* finger() const { return _finger.get(); }
    TutoIndication* indication() const { return _indication.get(); }
    /// True while the finger taps over the first hint (false during its trips).
    bool tapping() const { return _tapping; }

private:
    DragLevel* _level = nullptr;
    std::shared_ptr<engine::Image> _finger;
    std::shared_ptr<TutoIndication> _indication;
    std::vector<std::weak_ptr<Hint>> _hints;
    engine::Point _rest{};
    float _tapDepth = 0;
    bool _tapping = false;
    engine::Lifetime _turnListening;
    engine::Lifetime _dragListening;
    engine::Lifetime _hintListening;

    void _onTurnStarted();
    void _startTapping();
    void _onDragStart(const std::shared_ptr<Hint>& hint);
    void _stopFinger();
};

}  // namespace app
