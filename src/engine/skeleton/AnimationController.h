#pragma once

#include <string>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace engine {

/// The pose of one slot at a moment.
struct SlotPose {
    bool visible = true;
    float alpha = 1;
    std::optional<std::string> display;
};

/// Plays the named animations of one armature: one at a time, with an optional cross-fade from the
/// pose shown when switching. Owned by its Armature, which dispatches its events.
class AnimationController {
public:
    /// Event types dispatched by the Armature; the event's data is the animation name (std::string).
    static constexpr const char* LOOP_COMPLETE = "loopComplete";
    static constexpr const char* COMPLETE = "complete";

    explicit AnimationController(const ArmatureData& data);

    /// Switches to `name` from its start. `fadeTime` < 0 takes the animation's own fade-in time;
    /// `playTimes` < 0 its own count (0 = loops forever). Returns false (and logs) for an unknown name.
    bool gotoAndPlay(const std::string& name, double fadeTime = -1, int playTimes = -1);
    /// Resumes where stop() left it; restarts a completed animation; starts the default one (the
    /// first) when none was played yet.
    void play();
    /// Freezes the animation where it is.
    void stop();
    bool isPlaying() const { return _current && _playing && !_completed; }
    /// True once the current animation has played all its times.
    bool isCompleted() const { return _completed; }
    std::vector<std::string> animationNames() const;
    /// Name of the current (or last) animation; empty before the first.
    std::string lastAnimationName() const { return _current ? _current->name : std::string(); }
    /// Seconds into the current loop.
    double currentTime() const { return _time; }
    /// Loops completed since the current animation started.
    int completedLoops() const { return _loops; }
    double timeScale() const { return _timeScale; }
    void setTimeScale(double s) { _timeScale = s < 0 ? 0 : s; }

    /// Moves time forward; appends the events to raise (type, animation name) in order.
    void advance(double seconds, std::vector<std::pair<const char*, std::string>>& events);
    /// Samples the pose: bone local transforms (setup combined with the animation) and slot states.
    void sample(std::vector<BoneTransform>& bones, std::vector<SlotPose>& slots) const;
    /// Remembers the pose shown, the starting point of the next cross-fade.
    void setShownPose(const std::vector<BoneTransform>& bones, const std::vector<SlotPose>& slots);

private:
    const ArmatureData& _data;
    const AnimationData* _current = nullptr;
    double _time = 0;
    int _loops = 0;
    int _playTimes = 0;
    bool _playing = false;
    bool _completed = false;
    double _timeScale = 1;
    double _fadeTime = 0;
    double _fadeElapsed = 0;
    std::vector<BoneTransform> _shownBones, _fadeBones;
    std::vector<SlotPose> _shownSlots, _fadeSlots;
};

}  // namespace engine
