#include "app/screens/screen_title/ScreenTitleLogoKelvo.h"

#include "app/display/UiTexture.h"

#include "framework/sound/SoundEngine.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Runtime.h"

#include <algorithm>

namespace app {

ScreenTitleLogoKelvo::ScreenTitleLogoKelvo() : engine::Button(uiTexture(TEXTURE)) {
    setName(NAME);
    addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event& e) {
            if (e.target() == this) _onTriggered();
        },
        lifetime());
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
    return runtime && runtime->openURL(url);
}

void ScreenTitleLogoKelvo::_onTriggered() {
    auto& sound = framework::SoundEngine::instance();
    if (sound.hasSoundRegistered(SOUND)) sound.playSound(SOUND);
    openWebsite(MAKER_WEBSITE);
}

}  // namespace app
