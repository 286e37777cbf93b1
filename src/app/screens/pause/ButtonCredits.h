#pragma once

#include "framework/display/KelvoButton.h"

namespace app {

/// The round "i" button that opens the credits.
class ButtonCredits : public framework::KelvoButton {
public:
    static constexpr const char* TEXTURE = "info_button";

    ButtonCredits();
    ~ButtonCredits() override;
};

}  // namespace app
