#pragma once

#include <atomic>

namespace engine {

/// Whether the picture on screen may be out of date. Everything that changes what is drawn raises it:
/// every display setter that changes a value, a texture's pixels, a child added or removed, a running
/// tween, movie clip, particle system or skeleton, input and window events. The interactive host
/// lowers it when it draws, and skips drawing and presenting a frame in which it stayed down.
///
/// It is one flag for the process: a change anywhere redraws, which can only cost a frame, never
/// leave a stale picture. Raising it is a relaxed store, cheap enough for every setter.
class Redraw {
public:
    Redraw() = delete;
    /// Something visible may have changed.
    static void request() { s_requested.store(true, std::memory_order_relaxed); }
    static bool requested() { return s_requested.load(std::memory_order_relaxed); }
    /// Lowers the flag; returns whether it was up.
    static bool take() { return s_requested.exchange(false, std::memory_order_relaxed); }

private:
    static inline std::atomic<bool> s_requested{true};
};

}  // namespace engine
