#pragma once

#include "framework/utils/SingleInstance.h"

#include "engine/core/Rectangle.h"

#include <cstdint>
#include <memory>

namespace engine {
class Quad;
class Stage;
}  // namespace engine

namespace framework {

/// Screen-wide effects. Single instance.
class FX : public SingleInstance<FX> {
public:
    static constexpr float FLASH_ALPHA = 0.75f;
    static constexpr std::uint32_t FLASH_COLOR = 0xFFFFFF;

    /// Constructing it other than through `instance()` throws.
    FX();

    /// The stage the effects are drawn on (held weakly).
    void setStage(const std::shared_ptr<engine::Stage>& stage) { _stage = stage; }

    /// A white flash over everything: a rectangle of the viewport's size at the
    /// stage's origin, at FLASH_ALPHA and untouchable, fading to 0 in `time`
    /// seconds on the stage clock, then removed. Nothing without a stage.
    /// Returns the flash (tests).
    std::shared_ptr<engine::Quad> flashFX(double time, const engine::Rectangle& viewport);

private:
    std::weak_ptr<engine::Stage> _stage;
};

}  // namespace framework
