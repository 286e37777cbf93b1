#pragma once

#include "engine/ui/Button.h"

#include <string>

namespace app {

/// The maker's logo in the title's corner: a touch that ends on it opens the
/// maker's website in the browser; the game stays where it is.
class ScreenTitleLogoKelvo : public engine::Button {
public:
    static constexpr const char* TEXTURE = "title_logo";
    static constexpr const char* NAME = "makerLogo";
    static constexpr const char* SOUND = "clic";
    /// The maker's website: the one place to change it.
    static constexpr const char* MAKER_WEBSITE = "https://www.kelvogames.example/";

    ScreenTitleLogoKelvo();
    ~ScreenTitleLogoKelvo() override;

    /// Opens `url` only when it is a plain https address (no spaces, no control
    /// characters); false and a log line otherwise.
    static bool openWebsite(const std::string& url);

private:
    void _onTriggered();
};

}  // namespace app
