/*
 * Tears a screen down once: the flag is set before _destroy() runs, so a nested dispose() returns
 * at once, and the children go before the base screen does.
 */
#include "framework/display/KelvoScreen.h"

namespace framework {

KelvoScreen::KelvoScreen() = default;
KelvoScreen::~KelvoScreen() = default;

void KelvoScreen::swallowBackKey() {
    setBackBtnHandler([this] { defaultBackBtnHandler(); });
}

void KelvoScreen::dispose() {
    if (_destroyed) return;
    _destroyed = true;
    _destroy();
}

void KelvoScreen::_destroy() {
    while (numChildren() > 0) removeChildAt(0, true);
    _pausableElements.clear();
    backButtonHandler = nullptr;
    engine::Screen::dispose();
}

}  // namespace framework
