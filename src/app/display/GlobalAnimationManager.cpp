/*
 * Shows the marks of judged answers as images that grow from scale 0 and later shrink back to it,
 * and keeps a weak list of them. displayTick places an image, lists it and tweens it on the game
 * clock; fadeOutTick flags its entry and tweens it to 0, after which removeTick unlists and
 * disposes it. Both tweens end in the same event, which carries the image after a pop and nothing
 * after a vanish. The calls that act on all marks walk a copy made by ticks(), so the list may
 * shrink under them.
 */
#include "app/display/GlobalAnimationManager.h"

#include "app/display/UiTexture.h"

#include "framework/display/GameClock.h"
#include "framework/display/Half.h"

#include "engine/animation/AnimationClock.h"
#include "engine/animation/Transitions.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/render/Texture.h"

#include <algorithm>

namespace app {

namespace {

std::shared_ptr<engine::Image> newImage(const char* textureName) {
    return std::make_shared<engine::Image>(uiTexture(textureName));
}

/// 1 / a parent's scale; a flattened parent (scale 0) shows nothing, and its tick keeps scale 1.
float inverse(float scale) {
    return scale == 0 ? 1.0f : 1.0f / scale;
}

}  // namespace

GlobalAnimationManager::GlobalAnimationManager()
    : SingleInstance("Instantiation failed: Use GlobalAnimationManager.instance instead of new.") {}

GlobalAnimationManager::~GlobalAnimationManager() = default;

void GlobalAnimationManager::setStage(const std::shared_ptr<engine::Stage>& stage) {
    _stage = stage;
}

std::shared_ptr<engine::Image> GlobalAnimationManager::displayTick(engine::Point& position,
                                                                   engine::DisplayObjectContainer* parent,
                                                                   std::shared_ptr<engine::Image> image) {
    engine::DisplayObjectContainer* into = parent;
    // The locked pointer stays in a local because `into` is a raw pointer: it keeps the stage
    // alive until the end of the call.
    auto stage = _stage.lock();
    if (!into) into = stage.get();
    if (!into) return nullptr;

    if (!image) image = newImage(TICK_TEXTURE);
    // The texture's size is preferred because it does not depend on a scale that a reused image
    // may still carry; it must be halved into the pivot for the mark to grow from its centre.
    const auto& texture = image->texture();
    const float w = texture ? texture->width() : image->width();
    const float h = texture ? texture->height() : image->height();
    image->setPivotX(static_cast<float>(framework::half(w)));
    image->setPivotY(static_cast<float>(framework::half(h)));
    image->setScale(0);

    // Writes the converted point back to the caller. Passing the same variable to a second call
    // with a parent would convert it twice, so give each call a fresh stage point.
    if (parent) position = parent->globalToLocal(position);
    into->addChild(image);
    image->setPosition(position.x, position.y);

    _prune();
    if (Entry* known = _find(image.get())) {
        // Popped again (a drag level's own image): one entry, at the end.
        std::erase_if(_ticks, [&](const Entry& e) { return &e == known; });
    }
    // The new entry starts with vanishing false, so an image popped again in the middle of its
    // fade can be faded out later.
    _ticks.push_back({image, false});

    auto& clock = framework::GameClock::get();
    // A vanish still running on a reused image would pull its scale back to 0 and end in
    // _onVanished, which disposes the image.
    clock.removeTweens(image.get());
    engine::TweenOptions pop;
    pop.transition = engine::Transitions::EASE_IN_OUT_ELASTIC;
    // For a parent at scale 0.5 the target is 2, and 0.5 * 2 shows the mark at size 1. Only the
    // direct parent's scale is read, at this moment: a later zoom does not change the target.
    pop.scaleX = parent ? inverse(parent->scaleX()) : 1.0f;
    pop.scaleY = parent ? inverse(parent->scaleY()) : 1.0f;
    // The tween lives with the image; the manager may go first (the end of a run).
    pop.onComplete = [this, alive = _lifetime.token(), weak = std::weak_ptr<engine::Image>(image)] {
        if (!alive.alive()) return;
        if (auto shown = weak.lock()) _onPopped(shown);
    };
    clock.tween(*image, TICK_ANIMATION_DURATION, pop);
    return image;
}

std::shared_ptr<engine::Image> GlobalAnimationManager::displayCross(engine::Point& position,
                                                                    engine::DisplayObjectContainer* parent) {
    // Tested here as well, so that no cross is built when there is nowhere to put it.
    if (!parent && _stage.expired()) return nullptr;
    return displayTick(position, parent, newImage(CROSS_TEXTURE));
}

void GlobalAnimationManager::_onPopped(const std::shared_ptr<engine::Image>& image) {
    dispatchEventWith(TICK_ANIMATION_COMPLETE, false, image);
}

void GlobalAnimationManager::fadeOutTick(const std::shared_ptr<engine::Image>& image) {
    if (!image) return;
    _prune();
    Entry* entry = _find(image.get());
    if (!entry || entry->vanishing) return;
    // Flagged before the tween starts, so a repeated call returns above and does not restart the
    // animation.
    entry->vanishing = true;

    auto& clock = framework::GameClock::get();
    clock.removeTweens(image.get());
    engine::TweenOptions vanish;
    vanish.transition = engine::Transitions::EASE_IN_OUT_ELASTIC;
    vanish.scale = 0.0f;
    vanish.onComplete = [this, alive = _lifetime.token(), weak = std::weak_ptr<engine::Image>(image)] {
        if (!alive.alive()) return;
        if (auto shown = weak.lock()) _onVanished(shown);
    };
    clock.tween(*image, TICK_ANIMATION_DURATION, vanish);
}

void GlobalAnimationManager::_onVanished(const std::shared_ptr<engine::Image>& image) {
    // Raised ahead of the removal: while listeners run, the image is still listed and isVanishing
    // is true for it, unless one of them removes it.
    dispatchEventWith(TICK_ANIMATION_COMPLETE);
    removeTick(image.get());
}

void GlobalAnimationManager::fadeOutTicks() {
    for (auto& image : ticks()) fadeOutTick(image);
}

void GlobalAnimationManager::removeTick(engine::Image* image) {
    if (!image) return;
    // Kept to the end of the call: its parent may hold the last reference.
    const std::shared_ptr<engine::EventDispatcher> keep = image->weak_from_this().lock();
    std::erase_if(_ticks, [&](const Entry& e) {
        auto shown = e.image.lock();
        return !shown || shown.get() == image;
    });
    // Runs even for an image that was not in the list, which is then detached and disposed all the
    // same.
    image->removeFromParent(true);
}

void GlobalAnimationManager::removeAllTicks() {
    for (auto& image : ticks()) removeTick(image.get());
}

void GlobalAnimationManager::hideAll() {
    for (auto& image : ticks()) image->setVisible(false);
}

void GlobalAnimationManager::showAll() {
    for (auto& image : ticks()) image->setVisible(true);
}

std::vector<std::shared_ptr<engine::Image>> GlobalAnimationManager::ticks() const {
    _prune();
    std::vector<std::shared_ptr<engine::Image>> out;
    out.reserve(_ticks.size());
    for (const auto& e : _ticks)
        if (auto shown = e.image.lock()) out.push_back(std::move(shown));
    return out;
}

// An expired entry locks to null and would match a null argument; the expired() test makes the
// answer false in that case.
bool GlobalAnimationManager::isVanishing(const engine::Image* image) const {
    for (const auto& e : _ticks)
        if (e.image.lock().get() == image) return e.vanishing && !e.image.expired();
    return false;
}

// Erasing moves the entries, so a pointer from _find must not be kept across this call; callers
// prune first and find afterwards. The list is mutable so that the const ticks() can prune too.
void GlobalAnimationManager::_prune() const {
    std::erase_if(_ticks, [](const Entry& e) {
        auto shown = e.image.lock();
        return !shown || shown->isDisposed();
    });
}

GlobalAnimationManager::Entry* GlobalAnimationManager::_find(const engine::Image* image) {
    for (auto& e : _ticks)
        if (e.image.lock().get() == image) return &e;
    return nullptr;
}

}  // namespace app
