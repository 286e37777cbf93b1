#pragma once

#include "framework/display/KelvoButton.h"

namespace app {

/// The round return button (world map back, end-of-level retry).
class ButtonRoundBack : public framework::KelvoButton {
public:
    static constexpr const char* TEXTURE = "round_button_return";

    ButtonRoundBack();
    ~ButtonRoundBack() override;
};

}  // namespace app
