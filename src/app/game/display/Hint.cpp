/*
 * Builds one geography element as a picture or as its translated name, then resizes it as it is
 * dragged and dropped. The constructor picks buildText or buildPicture, and a picture without a
 * texture falls back to buildText, which sets the flag that makes fitSize leave the hint alone.
 * Drag events reach setState through onDragStart and onDragEnd, and the previous state decides
 * which scale steps are undone. Children changed after construction need a new flatten, since the
 * hint is drawn from a cache. dispose lets go of the drag handler, the label and the snap point
 * before the base class cleans up.
 */
#include "app/game/display/Hint.h"

#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/display/HintLabel.h"
#include "app/game/display/SnapPoint.h"
#include "app/game/geography/Geography.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/events/DragEvent.h"
#include "framework/events/DragHandler.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Tween.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace app {

namespace {

// Where the geography service loaded the element pictures.
IGameAssets* gameAssets() {
    // Callers test the result for null before they use it.
    return GameContext::assets().get();
}

bool isPictureType(const std::string& type) {
    return !Geography::pictureFolder(type).empty();
}

std::string lowerCase(std::string text) {
    // Going through unsigned char matters: std::tolower is undefined for negative values, which
    // bytes outside ASCII can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

Hint::Hint(std::string name, std::string type) : _elementName(std::move(name)), _type(std::move(type)) {
    setName(NAME_PREFIX + _elementName);
    setTouchable(false);
    if (_type == Geography::TYPE_CITY)
        buildText();
    else
        buildPicture();
    flatten();
}

// Defined here because the header only forward-declares DragHandler, and destroying the unique_ptr
// needs the complete type.
Hint::~Hint() = default;

// Flags and country shapes get a suffix, so one name can serve both: "Japan" gives "japan_flag" or
// "japan_shape". Other picture types use the bare lower-case name, and a type without a picture
// folder gives an empty string.
std::string Hint::textureNameOf(const std::string& name, const std::string& type) {
    if (!isPictureType(type)) return {};
    std::string texture = lowerCase(name);
    if (type == Geography::TYPE_FLAG)
        texture += "_flag";
    else if (type == Geography::TYPE_COUNTRY)
        texture += "_shape";
    return texture;
}

std::string Hint::getTextureName() const {
    return textureNameOf(_elementName, _type);
}

void Hint::buildPicture() {
    const std::string textureName = getTextureName();
    std::shared_ptr<engine::Texture> texture;
    if (auto* assets = gameAssets(); assets && !textureName.empty()) texture = assets->getTexture(textureName);
    if (!texture) {
        // Shown by name rather than not at all: the element can still be read and placed.
        _pictureMissing = true;
        std::string file = textureName.empty() ? "no picture for type \"" + _type + "\"" : textureName;
        if (Geography::hasInstance())
            if (auto path = Geography::instance().picturePath(_elementName, _type)) file = *path;
        engine::Log::warning("Hint " + _elementName + ": picture " + file +
                             " is not loaded; the name is shown instead");
        // Also marks the hint as text, so later state changes scale it by factors instead of
        // fitting it to a size.
        buildText();
        return;
    }
    _image = std::make_shared<engine::Image>(std::move(texture));
    _image->setName("image");
    const float w = _image->width(), h = _image->height();
    _image->setPivotX(w / 2);
    _image->setPivotY(h);
    // A 200 x 100 picture gets a 250 x 250 zone centred 50 above the origin. The zone encloses the
    // picture, so the hint's bounds are square and fitSize can meet width and height with one
    // factor.
    const float side = std::max(w, h) + HINT_TOUCH_ZONE_ADD_SIZE;
    addTouchZone(side, side, {0, -h / 2});
    addChild(_image);
}

void Hint::buildText() {
    _showsText = true;
    // The field starts at 1 x 1 and grows to its text once auto size is on, so it must be measured
    // after that call.
    _tf = std::dynamic_pointer_cast<engine::TextField>(makeText(
        1, 1, framework::T::instance().trans(_elementName), Fonts::simplyfont_title, CITY_TEXT_SIZE, 0xFFFFFF, "tf"));
    _tf->setAutoSize(engine::AutoSize::Both);
    const float w = _tf->width(), h = _tf->height();
    _tf->setX(static_cast<float>(framework::half(-w)));
    _tf->setPivotY(h);
    // The centre follows the text's real x, so the zone stays centred on it. A 90 x 30 name gets a
    // zone 140 wide and 130 high.
    addTouchZone(std::max(w, h) + HINT_TOUCH_ZONE_ADD_SIZE, HINT_MAX_SIZE, {_tf->x() + w / 2, -h / 2});
    addChild(_tf);
}

void Hint::addTouchZone(float width, float height, engine::Point centre) {
    _transparentBG = std::make_shared<engine::Quad>(width, height, 0xFFFFFF);
    _transparentBG->setName("transparentBG");
    _transparentBG->setAlpha(0);
    _transparentBG->setPivotX(width / 2);
    _transparentBG->setPivotY(height / 2);
    _transparentBG->setPosition(centre.x, centre.y);
    // Index 0 keeps the zone behind the picture or text.
    addChildAt(_transparentBG, 0);
}

void Hint::moveTo(engine::Point point, double duration, std::function<void(Hint&)> onArrived) {
    auto& clock = framework::GameClock::get();
    if (auto running = _moveTween.lock()) clock.remove(running.get());
    engine::TweenOptions options;
    options.x = point.x;
    options.y = point.y;
    options.onComplete = [this, onArrived = std::move(onArrived)] {
        // Cleared before the callback, so that onArrived may start another move without its handle
        // being wiped afterwards.
        _moveTween.reset();
        if (onArrived) onArrived(*this);
    };
    _moveTween = clock.tween(*this, duration, options);
}

bool Hint::moving() const {
    // The handle is weak: a tween that no longer exists counts as not moving.
    auto tween = _moveTween.lock();
    return tween && !tween->isFinished();
}

void Hint::multiplyScale(float factor) {
    setScaleX(scaleX() * factor);
    setScaleY(scaleY() * factor);
}

// Works from the current size, so repeating it does not add up. Without the square touch zone the
// height wins: a 200 x 100 picture fitted to 130 first becomes 130 x 65, then 260 x 130.
void Hint::fitSize(float size) {
    if (_showsText) return;
    const float w = width();
    // An empty hint has no width to divide by.
    if (w <= 0) return;
    multiplyScale(size / w);
    const float h = height();
    if (h > 0 && std::abs(h - size) > 1e-3f) multiplyScale(size / h);
}

void Hint::fadeIn() {
    auto& clock = framework::GameClock::get();
    if (auto running = _fadeTween.lock()) clock.remove(running.get());
    // A fade restarted midway begins again from fully transparent.
    setAlpha(0);
    engine::TweenOptions options;
    options.alpha = 1.0f;
    options.onComplete = [this] {
        _fadeTween.reset();
        dispatchEventWith(FADE_IN_COMPLETE);
    };
    _fadeTween = clock.tween(*this, FADE_IN_DURATION, options);
}

void Hint::setState(const std::string& state) {
    if (state == STATE_DRAGGED) {
        // A picture ends at 130 x 1.1 = 143, whether it came from the tray or from 75 on the map.
        // A text skips the fit and just grows by 1.1.
        fitSize(HINT_MAX_SIZE);
        multiplyScale(DRAGGED_ENLARGEMENT);
    } else if (state == STATE_NORMAL) {
        if (_state == STATE_DROPPED) {
            // Lying on the map: stays as it is.
        } else if ((_state == STATE_DRAGGED && _showsText) || (_state == STATE_HOVERED && !_showsText)) {
            multiplyScale(1 / DRAGGED_ENLARGEMENT);
        }
    } else if (state == STATE_DROPPED) {
        if (_state == STATE_DROPPED) return;
        // Needed when the drop comes straight from the drag. If STATE_NORMAL came in between, the
        // text was already shrunk there and must not shrink twice.
        if (_state == STATE_DRAGGED && _showsText) multiplyScale(1 / DRAGGED_ENLARGEMENT);
        fitSize(HINT_MAX_SIZE_ON_MAP);
    } else if (state != STATE_HOVERED) {
        // Leaves before _state is written, so an unknown value cannot disturb the next transition.
        return;
    }
    _state = state;
}

bool Hint::draggable() const {
    return _dragHandler && _dragHandler->enabled();
}

void Hint::setDraggable(bool draggable) {
    if (!draggable) {
        setTouchable(false);
        // The handler is kept, not destroyed, so making the hint draggable again reuses it and its
        // single DRAG_START listener.
        if (_dragHandler) _dragHandler->setEnabled(false);
        return;
    }
    if (!_dragHandler) {
        _dragHandler = std::make_unique<framework::DragHandler>(sharedAs<engine::DisplayObject>());
        // Registered once, with the handler, so that it always runs before the listeners of whoever
        // made the hint draggable.
        addEventListener(
            framework::DragEvent::DRAG_START, [this](engine::Event&) { onDragStart(); }, lifetime());
    }
    setTouchable(true);
    _dragHandler->setEnabled(true);
}

void Hint::onDragStart() {
    if (!draggable()) return;
    setState(STATE_DRAGGED);
    // Listened to from now on, so it runs after the other DRAG_END listeners. It is not dropped when
    // the hint stops being draggable during that DRAG_END: the hint still has to leave STATE_DRAGGED.
    _dragEndListening.end();
    addEventListener(
        framework::DragEvent::DRAG_END, [this](engine::Event&) { onDragEnd(); }, _dragEndListening.token());
}

void Hint::onDragEnd() {
    _dragEndListening.end();
    setState(STATE_NORMAL);
}

const std::shared_ptr<HintLabel>& Hint::label() {
    if (!_label) {
        // The label shows the translated name, while the untranslated element name serves as the
        // speech key.
        _label = std::make_shared<HintLabel>(framework::T::instance().trans(_elementName), _elementName);
        _label->setVisible(false);
    }
    return _label;
}

void Hint::showLabel() {
    // A text hint already shows its name.
    if (_showsText || !_image) return;
    const auto& shown = label();
    shown->setVisible(true);
    // Above the middle of the picture's top edge, in stage units, then in the label's parent's.
    const engine::Point origin = localToGlobal({0, 0});
    const engine::Point top = _image->localToGlobal({_image->pivotX(), 0});
    // The label's pivot is its centre, hence half its height on top of the margin: a label 60 high
    // is centred 30 + 30 = 60 above the picture. The x comes from the hint's origin.
    engine::Point at{origin.x, top.y - static_cast<float>(framework::half(shown->height())) -
                                   HintLabel::MARGIN_BOTTOM};
    // A label not yet added to a parent keeps stage units, so it should be added before this call.
    if (auto* parent = shown->parent()) at = parent->globalToLocal(at);
    shown->setPosition(at.x, at.y);
}

void Hint::removeBackground() {
    if (!_transparentBG) return;
    removeChild(_transparentBG, true);
    _transparentBG.reset();
    // The cached drawing has to be made again without the zone.
    flatten();
}

void Hint::destroy(bool removeTexture) {
    // A missing picture has no texture of its own to free. The name is computed from the element,
    // so this does not depend on _image.
    if (removeTexture && !_pictureMissing) {
        const std::string texture = getTextureName();
        if (auto* assets = gameAssets(); assets && !texture.empty()) assets->removeTexture(texture);
    }
    if (_image) {
        removeChild(_image, true);
        _image.reset();
    }
    if (_tf) {
        removeChild(_tf, true);
        _tf.reset();
    }
    if (_label) {
        _label->removeFromParent(true);
        _label.reset();
    }
    // The touch zone, drag handler and snap point stay until dispose; this refreshes the cache for
    // what is left.
    flatten();
}

void Hint::pause() {
    if (_dragHandler) _dragHandler->pause();
}

void Hint::resume() {
    if (_dragHandler) _dragHandler->resume();
}

void Hint::dispose() {
    if (isDisposed()) return;
    _dragEndListening.end();
    // The handler first: nothing may drag or report for a hint on its way out.
    _dragHandler.reset();
    if (_label) {
        // The label hangs under a parent chosen by the caller, so disposing the hint's own
        // children would not reach it.
        _label->removeFromParent(true);
        _label.reset();
    }
    // The snap point is emptied only if it still holds this hint; another hint placed there since
    // keeps its place.
    if (auto snap = _snap.lock(); snap && snap->hint().get() == this) snap->setHint(nullptr);
    _snap.reset();
    engine::Sprite::dispose();
}

}  // namespace app
