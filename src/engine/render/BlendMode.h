#pragma once

namespace engine {

/// How a display object's pixels combine with what is below. Auto inherits the parent's mode.
enum class BlendMode { Auto, Normal, Add, Multiply, None };

}  // namespace engine
