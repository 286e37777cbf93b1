#include "app/utils/TextFields.h"

#include "framework/utils/FM.h"
#include "framework/utils/T.h"

#include "engine/display/Sprite.h"

namespace app {

// The engine's text field is not in the tree yet: the text keeps its place and
// name in the display tree until it is.
std::shared_ptr<engine::DisplayObject> makeText(float, float, const std::string&, const std::string&, float,
                                                std::uint32_t, const std::string& name) {
    auto holder = std::make_shared<engine::Sprite>();
    holder->setName(name);
    holder->setTouchable(false);
    if (framework::FM::instance().getLanguage() == "zh") framework::T::applyNativeDropShadow(*holder);
    return holder;
}

}  // namespace app
