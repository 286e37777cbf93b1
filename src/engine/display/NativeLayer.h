#pragma once

namespace engine {

class RenderSupport;
struct Rectangle;

/// Something drawn over the display tree in device pixels (the country map art). It sees every device
/// pointer press and release before the display tree processes the same touch. Registered with
/// Stage::addNativeLayer.
class NativeLayer {
public:
    virtual ~NativeLayer() = default;
    /// A pointer went down at (x, y) device pixels; id is the touch id the display tree will use.
    virtual void onDevicePointerDown(int id, float x, float y) {
        (void)id;
        (void)x;
        (void)y;
    }
    virtual void onDevicePointerUp(int id, float x, float y) {
        (void)id;
        (void)x;
        (void)y;
    }
    /// The stage moved on the output (a resized window, full screen on or off): what the layer placed
    /// in device pixels over the stage moves with it.
    virtual void onViewportChanged(const Rectangle& before, const Rectangle& after) {
        (void)before;
        (void)after;
    }
    /// Draws after the display tree; the support's matrix maps device pixels to the output.
    virtual void renderNative(RenderSupport& support) { (void)support; }
};

}  // namespace engine
