#include "engine/ui/Screen.h"

#include "engine/display/Stage.h"

namespace engine {

Screen::Screen() {
    addEventListener(
        Event::ADDED_TO_STAGE,
        [this](Event& e) {
            if (e.target() == this) onAddedToStage();
        },
        lifetime());
}

Screen::~Screen() = default;

void Screen::onAddedToStage() {
    Stage* s = stage();
    if (!s) return;
    if (!_initialized) {
        _initialized = true;
        initialize();
        if (isDisposed() || stage() != s) return;
        // Re-layout on resize for as long as this screen lives (once: the flag above guards it).
        listenTo(*s, Event::RESIZE, [this](Event&) {
            if (stage()) draw();
        });
    }
    draw();
}

}  // namespace engine
