/*
 * Shows the maker's logo as a button that opens a web address fixed when the object is built. An
 * empty address turns touch off; otherwise a press goes through _onTriggered(), which plays the
 * click and passes the address to openWebsite() for checking.
 */
#include "app/screens/screen_title/ScreenTitleLogoKelvo.h"

#include "app/display/UiTexture.h"

#include "framework/sound/SoundEngine.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <utility>

// Set by the build (CMake option MUNDORA_MAKER_WEBSITE) for this file alone.
#ifndef MUNDORA_MAKER_WEBSITE
#define MUNDORA_MAKER_WEBSITE ""
#endif

namespace app {

std::string ScreenTitleLogoKelvo::makerWebsite() {
    return MUNDORA_MAKER_WEBSITE;
}

ScreenTitleLogoKelvo::ScreenTitleLogoKelvo(std::string website)
    : engine::Button(uiTexture(TEXTURE)), _website(std::move(website)) {
    setName(NAME);
    // Without an address the logo is a picture: nothing to press, no click sound, no browser.
    setTouchable(isLink());
    addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event& e) {
            // A TRIGGERED event that comes from another object, such as a child, is ignored.
            if (e.target() == this) _onTriggered();
        },
        lifetime());
    // Leaving the stage disposes the logo, so a removed one is not meant to be added again.
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE, [this](engine::Event&) { dispose(); }, lifetime());
}

ScreenTitleLogoKelvo::~ScreenTitleLogoKelvo() = default;

bool ScreenTitleLogoKelvo::openWebsite(const std::string& url) {
    const std::string scheme = "https://";
    const bool https = url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0;
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '\\';
    });
    if (!https || !clean) {
        engine::Log::warning("The maker's website is not an https address: " + url);
        return false;
    }
    engine::Runtime* runtime = engine::Runtime::current();
    // Without a running Runtime the result is false too, but with no log line.
    return runtime && runtime->openURL(url);
}

void ScreenTitleLogoKelvo::_onTriggered() {
    if (!isLink()) return;
    auto& sound = framework::SoundEngine::instance();
    if (sound.hasSoundRegistered(SOUND)) sound.playSound(SOUND);
    openWebsite(_website);
}

}  // namespace app
