/*
 * Builds the mark from one image, swaps its texture and scale as the state changes, and on
 * disposal lets go of the hint lying on it.
 */
#include "app/game/display/SnapPoint.h"

#include "app/display/UiTexture.h"
#include "app/game/display/Hint.h"

#include "engine/core/Log.h"
#include "engine/display/Image.h"

namespace app {

SnapPoint::SnapPoint(std::string elementName) : _elementName(std::move(elementName)) {
    setName(NAME_PREFIX + _elementName);
    _image = std::make_shared<engine::Image>(uiTexture(TEXTURE));
    // The mark is centred on the origin so that hovering grows it about its centre.
    centreImage();
    addChild(_image);
}

SnapPoint::~SnapPoint() = default;

void SnapPoint::setState(const std::string& state) {
    if (state == STATE_HOVERED) {
        _image->setTexture(uiTexture(TEXTURE_HOVERED));
        _image->setScale(HOVERED_SCALE);
    } else if (state == STATE_IDLE) {
        _image->setTexture(uiTexture(TEXTURE));
        _image->setScale(1);
    } else {
        engine::Log::warning("Wrong SnapPoint.state value " + state);
        return;
    }
    // Taken again after each swap, as the two textures may differ in size; a refused value has
    // already returned with image and state untouched.
    centreImage();
    _state = state;
}

void SnapPoint::centreImage() {
    _image->readjustSize();
    _image->setPivotX(_image->quadWidth() / 2);
    _image->setPivotY(_image->quadHeight() / 2);
}

void SnapPoint::dispose() {
    // Cleared only if the hint still points back here: one that has moved to another snap keeps
    // that one.
    if (auto hint = _hint.lock(); hint && hint->snap().get() == this) hint->setSnap(nullptr);
    _hint.reset();
    engine::Sprite::dispose();
}

}  // namespace app
