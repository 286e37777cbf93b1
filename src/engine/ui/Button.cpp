/*
 * Turns touches on an image into a pressed look and a TRIGGERED event. Image and label share one
 * inner sprite, so the press scale and the disabled alpha act on both while the button's own
 * coordinates stay unscaled. Touch phases and positions decide when setDown switches the look.
 * Labels come from a factory shared by all buttons, or straight from the caller.
 */
#include "engine/ui/Button.h"

#include <stdexcept>

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/input/TouchEvent.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
Button::LabelFactory& labelFactory() {
    static Button::LabelFactory f;
    return f;
}
}  // namespace

Button::Button(std::shared_ptr<Texture> upState, std::string text, std::shared_ptr<Texture> downState)
    : _upState(std::move(upState)), _downState(std::move(downState)) {
    if (!_upState) throw std::invalid_argument("Button: null up state");
    _contents = std::make_shared<Sprite>();
    _image = std::make_shared<Image>(_upState);
    _contents->addChild(_image);
    addChild(_contents);
    addEventListener(
        TouchEvent::TOUCH, [this](Event& e) { onTouch(static_cast<TouchEvent&>(e)); }, lifetime());
    // Comes last because it may run the label factory and setLabel, which need _contents and
    // _image in place.
    setText(std::move(text));
}

Button::~Button() = default;

void Button::setUpState(std::shared_ptr<Texture> texture) {
    if (!texture) throw std::invalid_argument("Button: null up state");
    _upState = std::move(texture);
    // While the down texture is showing, the new up texture is only stored; setDown(false) puts it
    // on the image.
    if (!_isDown || !_downState) {
        _image->setTexture(_upState);
        _image->readjustSize();
    }
}

void Button::setDownState(std::shared_ptr<Texture> texture) {
    _downState = std::move(texture);
    if (_isDown && _downState) _image->setTexture(_downState);
}

// Empty text drops the current label, even one given through setLabel. Without a factory,
// non-empty text is only stored and the label stays as it was.
void Button::setText(std::string text) {
    _text = std::move(text);
    if (_text.empty()) {
        setLabel(nullptr);
    } else if (labelFactory()) {
        setLabel(labelFactory()(*this, _text));
    }
}

void Button::setLabel(std::shared_ptr<DisplayObject> label) {
    if (_label) _contents->removeChild(_label.get(), true);
    _label = std::move(label);
    if (_label) {
        _label->setTouchable(false);
        _contents->addChild(_label);
    }
}

void Button::setEnabled(bool enabled) {
    _enabled = enabled;
    _contents->setAlpha(enabled ? 1.0f : _alphaWhenDisabled);
    // Cancels a press in progress: onTouch ignores a disabled button, so the release would
    // otherwise leave it looking pressed.
    if (!enabled) setDown(false);
}

void Button::setLabelFactory(LabelFactory factory) {
    labelFactory() = std::move(factory);
}

void Button::setDown(bool down) {
    if (_isDown == down) return;
    _isDown = down;
    if (down && _downState) {
        _image->setTexture(_downState);
    } else if (down) {
        float s = _scaleWhenDown;
        float w = _image->quadWidth(), h = _image->quadHeight();
        _contents->setScale(s);
        // Keeps the shrunken contents centred: at scale 0.9 a 100 x 40 image moves by (5, 2) and
        // covers 90 x 36.
        _contents->setPosition((1 - s) / 2 * w, (1 - s) / 2 * h);
    } else {
        // Undoes both pressed looks, texture and scale, whichever was used.
        _image->setTexture(_upState);
        _contents->setScale(1);
        _contents->setPosition(0, 0);
    }
}

void Button::onTouch(TouchEvent& event) {
    if (!_enabled) return;
    auto touch = event.getTouch(this);
    if (!touch) return;
    if (touch->phase == TouchPhase::Began) {
        setDown(true);
    } else if (touch->phase == TouchPhase::Moved && _isDown) {
        // Sliding off shows the up state; sliding back shows the down state again.
        Point p = globalToLocal({touch->globalX, touch->globalY});
        Rectangle r{0, 0, _image->quadWidth(), _image->quadHeight()};
        if (!r.contains(p)) setDown(false);
    } else if (touch->phase == TouchPhase::Moved && !_isDown) {
        Point p = globalToLocal({touch->globalX, touch->globalY});
        Rectangle r{0, 0, _image->quadWidth(), _image->quadHeight()};
        if (r.contains(p)) setDown(true);
    } else if (touch->phase == TouchPhase::Ended) {
        setDown(false);
        Point p = globalToLocal({touch->globalX, touch->globalY});
        Rectangle r{0, 0, _image->quadWidth(), _image->quadHeight()};
        // Dispatched last, after the button is up again, so a listener sees it released and no
        // later step here depends on what the listener did.
        if (r.contains(p) && !isDisposed()) dispatchEventWith(Event::TRIGGERED, true);
    }
}

void Button::dispose() {
    if (isDisposed()) return;
    _label.reset();
    DisplayObjectContainer::dispose();
}

}  // namespace engine
