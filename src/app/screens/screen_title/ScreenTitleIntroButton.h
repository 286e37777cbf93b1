#pragma once

#include "engine/ui/Button.h"

#include <memory>
#include <string>

namespace app {

/// A button of the title's group, its pivot at its centre.
class ScreenTitleIntroButton : public engine::Button {
public:
    ScreenTitleIntroButton(std::shared_ptr<engine::Texture> texture, const std::string& name);
    ~ScreenTitleIntroButton() override;
};

}  // namespace app
