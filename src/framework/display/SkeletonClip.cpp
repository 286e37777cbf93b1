/*
 * Decodes a skeleton asynchronously, then builds its armature, shows it and registers it with the
 * shared skeleton clock. Frame events advance that clock, and loop events bring a one-shot
 * animation back to idle. Leaving the stage releases the armature and its listeners for good;
 * dispose() does the same and then destroys the factory.
 */
#include "framework/display/SkeletonClip.h"

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/skeleton/AnimationController.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/ArmatureDisplay.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/SkeletonWorldClock.h"

namespace framework {

SkeletonClip::SkeletonClip(std::vector<std::uint8_t> packedData, std::string armatureName, double scaleFactor)
    : _factory(std::make_unique<engine::SkeletonFactory>()),
      _armatureName(std::move(armatureName)),
      _scaleFactor(scaleFactor > 0 ? scaleFactor : 1) {
    // The completion runs at a later frame; the token drops it once the clip is gone.
    auto token = lifetime();
    _factory->decode(std::move(packedData), _armatureName, [this, token](bool ok) {
        if (token.alive()) _onDecoded(ok);
    });
    addEventListener(
        engine::Event::REMOVED_FROM_STAGE, [this](engine::Event&) { _release(); }, lifetime());
}

SkeletonClip::~SkeletonClip() = default;

void SkeletonClip::_onDecoded(bool ok) {
    // The clip may have left the stage while decoding ran; building now would register an armature
    // that _release(), which runs only once, could no longer remove.
    if (_released) return;
    if (!ok) return;  // the factory logged why
    _armature = _factory->buildArmature(_armatureName);
    if (!_armature) return;
    addChild(_armature->display());
    engine::SkeletonWorldClock::shared().add(_armature);
    auto& animation = _armature->animation();
    animation.play();
    const auto names = animation.animationNames();
    // The first listed animation becomes the idle state; an armature without animations leaves the
    // current value.
    if (!names.empty()) _idleState = names.front();
    setScale(static_cast<float>(1.0 / _scaleFactor));
    _armature->addEventListener(
        engine::AnimationController::LOOP_COMPLETE, [this](engine::Event&) { _onLoopComplete(); },
        _armatureListeners.token());
    addEventListener(
        engine::Event::ENTER_FRAME,
        [](engine::Event&) {
            // Every clip asks; the shared clock moves once per instant, by real time.
            engine::SkeletonWorldClock::shared().advanceToNow();
        },
        _armatureListeners.token());
}

engine::AnimationController* SkeletonClip::armature() const {
    return _armature ? &_armature->animation() : nullptr;
}

void SkeletonClip::playAnimation(const std::string& state) {
    // Does not clear _waitingForLoop: after playOnceAndGoToIdle, the next loop end still returns
    // to idle.
    if (_armature) _armature->animation().gotoAndPlay(state);
}

void SkeletonClip::playOnceAndGoToIdle(const std::string& state) {
    if (!_armature) return;
    _armature->animation().gotoAndPlay(state, -1, 0);
    // A single flag rather than a counter, so repeated calls still lead to one return to idle.
    _waitingForLoop = true;
}

void SkeletonClip::_onLoopComplete() {
    // Loops of ordinary playback end here as well; only a pending one-shot is allowed to switch
    // the animation.
    if (!_waitingForLoop || !_armature) return;
    _waitingForLoop = false;
    if (!_idleState.empty()) _armature->animation().gotoAndPlay(_idleState);
}

void SkeletonClip::pause() {
    // Stops this armature's animation only; the shared clock keeps advancing for the other clips.
    if (_armature) _armature->animation().stop();
}

void SkeletonClip::resume() {
    if (_armature) _armature->animation().play();
}

void SkeletonClip::_release() {
    if (_released) return;
    // Set before anything is torn down, so a removal event raised during the steps below finds the
    // work already claimed.
    _released = true;
    _waitingForLoop = false;
    // Ended first, so neither loop nor frame events reach the clip while its armature is being
    // taken apart.
    _armatureListeners.end();
    removeChildren(true);
    if (_armature) {
        // The clock has to let go of the armature before it is disposed, or it could advance a
        // disposed one.
        engine::SkeletonWorldClock::shared().remove(_armature.get());
        _armature->dispose();
        _armature.reset();
    }
    if (_factory) _factory->dispose();
    _armatureName.clear();
    _idleState.clear();
}

void SkeletonClip::dispose() {
    if (isDisposed()) return;
    _release();
    engine::Sprite::dispose();
    // The factory goes last: its destructor waits for a decode still running.
    _factory.reset();
}

}  // namespace framework
