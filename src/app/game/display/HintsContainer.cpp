/*
 * Keeps the waiting hints in numbered slots, works out a spot for each filled slot and moves the
 * hints there, and swaps the tray background with the validate button. Slots hold weak references,
 * so a hint destroyed elsewhere frees its slot by itself. Spots are a snapshot taken by
 * placeHints: adding or removing a hint does not move the others until it is called again. The
 * background and the button slide through one helper, which replaces a slide still running on the
 * same object.
 */
#include "app/game/display/HintsContainer.h"

#include "app/display/ButtonTitle.h"
#include "app/display/UiTexture.h"
#include "app/game/display/Hint.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"

#include <algorithm>

namespace app {

// A negative count becomes zero slots. _slotSpot takes its size from _slots, so _slots must stay
// declared before it.
HintsContainer::HintsContainer(int nbSpots)
    : _slots(static_cast<std::size_t>(std::max(nbSpots, 0))), _slotSpot(_slots.size(), -1) {
    setName("hintsContainer");
    _bg = std::make_shared<engine::Image>(uiTexture(BACKGROUND_TEXTURE));
    _bg->setName("bg");
    _bg->setPivotX(_bg->width() / 2);
    // The background stays invisible until a first hint is put in.
    _bg->setAlpha(0);
    addChild(_bg);
    // The children's y counts from the top of the background, while the container's own position,
    // from which the spots are measured, is its bottom.
    setPivotY(_bg->height());

    _validateButton = std::make_shared<ButtonTitle>(framework::T::instance().trans("validate"));
    _validateButton->setName(VALIDATE_BUTTON_NAME);
    _validateButton->centerPivot();
    _validateButton->setPosition(0, VALIDATE_BUTTON_START_Y);
    addChild(_validateButton);

    setTouchable(false);
}

HintsContainer::~HintsContainer() = default;

engine::Rectangle HintsContainer::getBounds(const engine::DisplayObject* targetSpace) const {
    // The tray is its background: the button comes and goes below it.
    const engine::Rectangle local = _bg->getBounds(this);
    if (targetSpace == this) return local;
    return getTransformationMatrix(targetSpace).transformRect(local);
}

bool HintsContainer::addHint(const std::shared_ptr<Hint>& hint) {
    if (!hint || slotOf(hint.get()) >= 0) return false;
    for (auto& slot : _slots) {
        // Expired covers both a slot never filled and one whose hint no longer exists.
        if (!slot.expired()) continue;
        slot = hint;
        _bg->setAlpha(1);
        return true;
    }
    return false;
}

void HintsContainer::removeHint(const Hint* hint) {
    // The slot keeps its spot, so a hint put back with setHintAt can still find its place.
    if (const int slot = slotOf(hint); slot >= 0) _slots[static_cast<std::size_t>(slot)].reset();
}

void HintsContainer::setHintAt(int slot, const std::shared_ptr<Hint>& hint) {
    if (slot < 0 || slot >= nbSpots()) return;
    // Emptying the old slot first keeps a hint in one slot at most. A null hint removes nothing
    // here, and the next line then empties the given slot.
    removeHint(hint.get());
    _slots[static_cast<std::size_t>(slot)] = hint;
    if (hint) _bg->setAlpha(1);
}

int HintsContainer::slotOf(const Hint* hint) const {
    // Without this test a null hint would match the first empty slot, whose lock is also null.
    if (!hint) return -1;
    for (std::size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].lock().get() == hint) return static_cast<int>(i);
    return -1;
}

std::vector<std::shared_ptr<Hint>> HintsContainer::hints() const {
    std::vector<std::shared_ptr<Hint>> out;
    for (const auto& slot : _slots) out.push_back(slot.lock());
    return out;
}

std::optional<engine::Point> HintsContainer::spotOfSlot(int slot) const {
    if (slot < 0 || slot >= nbSpots()) return std::nullopt;
    const int spot = _slotSpot[static_cast<std::size_t>(slot)];
    // Guards against a slot filled since the last placeHints, which has no spot yet.
    if (spot < 0 || spot >= static_cast<int>(_spots.size())) return std::nullopt;
    return _spots[static_cast<std::size_t>(spot)];
}

std::optional<engine::Point> HintsContainer::getSpotByHint(const Hint* hint) const {
    return spotOfSlot(slotOf(hint));
}

void HintsContainer::clearSpots() {
    _spots.clear();
    // Both lists are reset together, since _slotSpot holds indices into _spots.
    std::fill(_slotSpot.begin(), _slotSpot.end(), -1);
}

// Three hints 130 wide get x 0, then 0 + 65 + 65 + 25 = 155, then -155. Widths are read at the
// hints' current scale, so any resizing must come before this call.
void HintsContainer::placeHints() {
    clearSpots();
    // The outermost spot on each side and its hint's half width.
    float rightX = 0, rightHalf = 0, leftX = 0, leftHalf = 0;
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        auto hint = _slots[i].lock();
        if (!hint) continue;
        const float halfWidth = static_cast<float>(framework::half(hint->width()));
        float x = 0;
        // Counts the filled slots so far, not the slot index, so an empty slot leaves no gap in
        // the row.
        const std::size_t k = _spots.size();
        if (k == 0) {
            // The middle hint is the first neighbour on both sides.
            rightHalf = leftHalf = halfWidth;
        } else if (k % 2 == 1) {
            x = rightX + rightHalf + halfWidth + MARGIN;
            rightX = x;
            rightHalf = halfWidth;
        } else {
            x = leftX - leftHalf - halfWidth - MARGIN;
            leftX = x;
            leftHalf = halfWidth;
        }
        _slotSpot[i] = static_cast<int>(k);
        _spots.push_back({x, HINTS_Y_POSITION});
    }
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        auto hint = _slots[i].lock();
        const auto spot = spotOfSlot(static_cast<int>(i));
        if (!hint || !spot) continue;
        engine::Point at{x() + spot->x, y() + spot->y};
        // In the container's parent's space; the hints normally share that parent.
        auto* own = parent();
        auto* theirs = hint->parent();
        if (own && theirs && own != theirs) at = theirs->globalToLocal(own->localToGlobal(at));
        hint->placeAtPoint(at);
    }
}

void HintsContainer::slide(engine::DisplayObject& object, float y) {
    auto& clock = framework::GameClock::get();
    // Otherwise an earlier slide would go on pulling the object towards its old target.
    clock.removeTweens(&object);
    engine::TweenOptions options;
    options.y = y;
    clock.tween(object, SLIDE_DURATION, options);
}

void HintsContainer::showContainer() {
    slide(*_bg, 0);
}

void HintsContainer::showValidateButton() {
    setTouchable(true);
    _validateShown = true;
    slide(*_validateButton, VALIDATE_BUTTON_SHOWN_Y);
    slide(*_bg, HIDDEN_Y);
    // Calling this twice in a row leaves one listener, so one release raises one event.
    _validateListening.end();
    _validateButton->addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event&) {
            // Ended before the event goes out, so a listener that shows the button again keeps its
            // new registration.
            _validateListening.end();
            dispatchEventWith(VALIDATE_ANSWER, true);
        },
        _validateListening.token());
}

// The background stays where it is; showContainer brings it back.
void HintsContainer::hideValidateButton() {
    setTouchable(false);
    _validateShown = false;
    slide(*_validateButton, HIDDEN_Y);
    _validateListening.end();
}

}  // namespace app
