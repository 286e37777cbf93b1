#pragma once

#include "engine/ui/Button.h"

#include <string>

namespace app {

/// The maker's logo in the title's corner. With a website, a touch that ends on it opens the website in
/// the browser and the game stays where it is; without one (the default build), it is only a picture.
class ScreenTitleLogoKelvo : public engine::Button {
public:
    static constexpr const char* TEXTURE = "title_logo";
    static constexpr const char* NAME = "makerLogo";
    static constexpr const char* SOUND = "clic";

    /// The website set at build time (CMake option MUNDORA_MAKER_WEBSITE); empty when none is set.
    static std::string makerWebsite();

    explicit ScreenTitleLogoKelvo(std::string website = makerWebsite());
    ~ScreenTitleLogoKelvo() override;

    /// The address a touch opens; empty when the logo is not a link.
    const std::string& website() const { return _website; }
    bool isLink() const { return !_website.empty(); }

    /// Opens `url` only when it is a plain https address (no spaces, no control
    /// characters); false and a log line otherwise.
    static bool openWebsite(const std::string& url);

private:
    void _onTriggered();

    std::string _website;
};

}  // namespace app
