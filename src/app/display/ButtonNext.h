#pragma once

#include "framework/display/KelvoButton.h"

namespace app {

/// The end-of-level popup's and the region panel's next button.
class ButtonNext : public framework::KelvoButton {
public:
    static constexpr const char* TEXTURE = "round_button_next";

    ButtonNext();
    ~ButtonNext() override;
};

}  // namespace app
