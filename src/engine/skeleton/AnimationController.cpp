/*
 * Keeps the playback position of one animation and turns it into a pose. advance() moves _time and
 * collects loop events, sample() computes bones and slots for that time without changing any
 * state, and setShownPose() stores the result. gotoAndPlay() copies that stored pose as the start
 * of the next fade, so the caller must hand back each pose it shows or fades start from an old
 * one.
 */
#include "engine/skeleton/AnimationController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Bounds the LOOP_COMPLETE events that one long step over a short animation can append.
constexpr int MAX_LOOP_EVENTS_PER_ADVANCE = 64;
// Frame steps of 1/60 s add up to a hair under a whole duration; that still ends the loop.
constexpr double TIME_EPSILON = 1e-7;

float lerp(float a, float b, double t) {
    return static_cast<float>(a + (b - a) * t);
}

BoneTransform lerp(const BoneTransform& a, const BoneTransform& b, double t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.rotation, b.rotation, t),
            lerp(a.scaleX, b.scaleX, t), lerp(a.scaleY, b.scaleY, t)};
}

// Index of the last keyframe at or before `time`, or -1 before the first.
template <class K>
int keyAt(const std::vector<K>& keys, double time) {
    // Finds the first keyframe later than `time` and steps back one, so the keys must be sorted by
    // time. With keys at 0, 0.5 and 1, time 0.5 gives index 1.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](double t, const K& k) { return t < k.time; });
    return static_cast<int>(it - keys.begin()) - 1;
}

}  // namespace

// The data is kept by reference, and _current points into it, so it must outlive the controller.
AnimationController::AnimationController(const ArmatureData& data) : _data(data) {}

std::vector<std::string> AnimationController::animationNames() const {
    std::vector<std::string> names;
    for (const auto& a : _data.animations) names.push_back(a.name);
    return names;
}

bool AnimationController::gotoAndPlay(const std::string& name, double fadeTime, int playTimes) {
    const AnimationData* animation = _data.animation(name);
    if (!animation) {
        Log::warning("Armature \"" + _data.name + "\" has no animation \"" + name + "\"");
        return false;
    }
    _fadeTime = fadeTime < 0 ? animation->fadeInTime : fadeTime;
    _fadeElapsed = 0;
    // The shown pose may itself be part of an unfinished fade; starting from it avoids a jump when
    // animations switch quickly.
    _fadeBones = _shownBones;
    _fadeSlots = _shownSlots;
    // The size check also protects sample(), which reads _fadeBones[i] for every bone while a fade
    // runs.
    if (_fadeBones.size() != _data.bones.size()) _fadeTime = 0;  // nothing shown yet: no fade
    _current = animation;
    _time = 0;
    _loops = 0;
    _playTimes = playTimes < 0 ? animation->playTimes : playTimes;
    _playing = true;
    _completed = false;
    return true;
}

void AnimationController::play() {
    if (!_current) {
        if (!_data.animations.empty()) gotoAndPlay(_data.animations.front().name);
        return;
    }
    if (_completed) {
        // Passes the count in force, so a restart repeats what the last gotoAndPlay() settled and
        // not the animation's own default.
        gotoAndPlay(_current->name, 0, _playTimes);
        return;
    }
    _playing = true;
}

void AnimationController::stop() {
    _playing = false;
}

void AnimationController::advance(double seconds, std::vector<std::pair<const char*, std::string>>& events) {
    if (!isPlaying() || seconds <= 0) return;
    const double dt = seconds * _timeScale;
    // The fade uses scaled time too, so a time scale of 0.5 makes it last twice as long.
    _fadeElapsed += dt;
    _time += dt;
    const double duration = _current->duration;
    int raised = 0;
    // One step may cross several loop ends: with a duration of 1 and _time at 2.5, two loops are
    // counted and _time ends at 0.5.
    while (_time >= duration - TIME_EPSILON) {
        ++_loops;
        if (raised++ < MAX_LOOP_EVENTS_PER_ADVANCE) events.emplace_back(LOOP_COMPLETE, _current->name);
        if (_playTimes > 0 && _loops >= _playTimes) {
            _completed = true;
            // Held at the end, so later samples keep showing the final pose.
            _time = duration;
            events.emplace_back(COMPLETE, _current->name);
            return;
        }
        // The tolerance can end a loop slightly early; max() keeps _time from going negative then.
        _time = std::max(0.0, _time - duration);
        if (raised >= MAX_LOOP_EVENTS_PER_ADVANCE) _time = std::fmod(_time, duration);
    }
}

void AnimationController::sample(std::vector<BoneTransform>& bones, std::vector<SlotPose>& slots) const {
    bones.resize(_data.bones.size());
    slots.resize(_data.slots.size());
    // Every bone and slot starts from its setup values, so those the animation has no track for
    // keep them.
    for (size_t i = 0; i < _data.bones.size(); ++i) bones[i] = _data.bones[i].setup;
    for (size_t i = 0; i < _data.slots.size(); ++i) {
        const auto& s = _data.slots[i];
        slots[i] = {s.visible, s.alpha, s.display};
    }
    if (!_current) return;
    const double t = _time;
    for (const auto& [index, keys] : _current->bones) {
        int k = keyAt(keys, t);
        BoneTransform v;
        if (k < 0)
            v = keys.front().value;
        else if (k + 1 >= static_cast<int>(keys.size()))
            v = keys[k].value;
        else {
            const auto& a = keys[k];
            const auto& b = keys[k + 1];
            // Here a.time <= t < b.time, so the divisor is positive. With keys at 0.2 and 0.6, t =
            // 0.3 gives a fraction of 0.25 before easing; if easing leaves it unchanged, x from 10
            // to 30 becomes 15.
            v = lerp(a.value, b.value, a.easing.apply((t - a.time) / (b.time - a.time)));
        }
        BoneTransform& out = bones[index];
        // Bone keys are relative to the setup pose: a setup x of 10 and a key of 5 give 15, while
        // scales 2 and 0.5 multiply to 1.
        out.x += v.x;
        out.y += v.y;
        out.rotation += v.rotation;
        out.scaleX *= v.scaleX;
        out.scaleY *= v.scaleY;
    }
    for (const auto& [index, keys] : _current->slots) {
        int k = std::max(0, keyAt(keys, t));
        const auto& a = keys[k];
        SlotPose& out = slots[index];
        // Slot keys replace the setup values. Visibility and picture switch at the keyframe; only
        // alpha is blended towards the next one.
        out.visible = a.visible;
        out.display = a.display;
        out.alpha = a.alpha;
        if (k + 1 < static_cast<int>(keys.size())) {
            const auto& b = keys[k + 1];
            out.alpha = lerp(a.alpha, b.alpha, a.easing.apply((t - a.time) / (b.time - a.time)));
        }
    }
    if (_fadeTime > 0 && _fadeElapsed < _fadeTime) {
        // The share of the new pose: 0.1 s into a 0.4 s fade gives 0.25, so three quarters still
        // come from the old pose.
        const double f = _fadeElapsed / _fadeTime;
        for (size_t i = 0; i < bones.size(); ++i) bones[i] = lerp(_fadeBones[i], bones[i], f);
        // Only alpha fades for slots; visibility and picture are already the new ones. A slot
        // hidden in the old pose counts as alpha 0, so it fades in.
        for (size_t i = 0; i < slots.size() && i < _fadeSlots.size(); ++i)
            slots[i].alpha = lerp(_fadeSlots[i].visible ? _fadeSlots[i].alpha : 0.0f, slots[i].alpha, f);
    }
}

void AnimationController::setShownPose(const std::vector<BoneTransform>& bones,
                                       const std::vector<SlotPose>& slots) {
    _shownBones = bones;
    _shownSlots = slots;
}

}  // namespace engine
