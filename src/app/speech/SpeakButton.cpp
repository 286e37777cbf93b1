#include "app/speech/SpeakButton.h"

#include "app/display/UiTexture.h"
#include "app/speech/Speech.h"
#include "app/speech/SpeechPlayback.h"

#include "engine/core/Event.h"
#include "engine/display/Sprite.h"

namespace app {

SpeakButton::SpeakButton() : SpeakButton(std::vector<std::string>{}) {}

SpeakButton::SpeakButton(const std::string& key) : SpeakButton(std::vector<std::string>{key}) {}

SpeakButton::SpeakButton(std::vector<std::string> keys) : framework::KelvoButton(uiTexture(TEXTURE)) {
    setName(NAME);
    centerPivot();
    addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event& e) {
            // The name is the whole answer to this touch: nothing under the button reacts to it.
            e.stopPropagation();
            speak();
        },
        lifetime());
    addEventListener(
        engine::Event::ENTER_FRAME,
        [this](engine::Event&) {
            SpeechPlayback::step();
            _refresh();
        },
        lifetime());
    // Off the stage nothing moves its row on: it ends there rather than resume later.
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE, [this](engine::Event&) { SpeechPlayback::stop(this); }, lifetime());
    setKeys(std::move(keys));
}

SpeakButton::~SpeakButton() {
    SpeechPlayback::stop(this);
}

void SpeakButton::setKeys(std::vector<std::string> keys) {
    // The same name again goes on speaking.
    if (keys == _keys) {
        _refresh();
        return;
    }
    SpeechPlayback::stop(this);
    _keys = std::move(keys);
    _set = _keys.empty() ? nullptr : std::make_unique<SpeechSet>(_keys);
    _refresh();
}

bool SpeakButton::ready() const {
    return _set && _set->ready() && Speech::enabled();
}

void SpeakButton::speak() {
    if (!ready()) return;
    SpeechPlayback::play(_set->tags(), this);
}

void SpeakButton::_refresh() {
    const bool show = ready();
    if (show == _shown) return;
    _shown = show;
    setVisible(show);
    setTouchable(show);
    if (!show) SpeechPlayback::stop(this);
    // A parent drawn from its cache would keep showing the former look.
    for (auto* p = parent(); p; p = p->parent())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(p); sprite && sprite->isFlattened())
            sprite->flatten();
}

void SpeakButton::dispose() {
    if (isDisposed()) return;
    SpeechPlayback::stop(this);
    _set.reset();
    framework::KelvoButton::dispose();
}

}  // namespace app
