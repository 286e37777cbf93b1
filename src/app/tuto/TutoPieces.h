#pragma once

#include <memory>

namespace engine {
class Image;
}

namespace app {

/// The tutorials' finger ("tuto_finger"), untouchable, its pivot at its bottom-left corner.
std::shared_ptr<engine::Image> makeTutoFinger();

}  // namespace app
