/*
 * Plays a list of textures on an image by elapsed time. advanceTime() moves the clock, derives the
 * frame index from it and swaps the texture through setTexture(); the setters keep time and frame
 * index in step.
 */
#include "engine/display/MovieClip.h"

#include <cmath>
#include <stdexcept>

#include "engine/render/Texture.h"

namespace engine {

// An empty list hands Image a null texture, which makes it throw. A frame rate of zero or less
// falls back to 12.
MovieClip::MovieClip(std::vector<std::shared_ptr<Texture>> frames, float fps)
    : Image(frames.empty() ? nullptr : frames.front()), _frames(std::move(frames)), _fps(fps > 0 ? fps : 12) {
    for (auto& f : _frames) {
        if (!f) throw std::invalid_argument("MovieClip: null frame");
    }
}

void MovieClip::setCurrentFrame(int frame) {
    if (_frames.empty()) return;
    _currentFrame = std::clamp(frame, 0, numFrames() - 1);
    _currentTime = _currentFrame / static_cast<double>(_fps);
    setTexture(_frames[_currentFrame]);
}

void MovieClip::setFps(float fps) {
    if (fps <= 0) throw std::invalid_argument("MovieClip: fps must be positive");
    _fps = fps;
    // Restarts the current frame's time at the new rate; the old time could belong to another
    // frame.
    _currentTime = _currentFrame / static_cast<double>(_fps);
}

bool MovieClip::isComplete() const {
    return !_loop && _currentTime >= totalTime();
}

void MovieClip::addFrame(std::shared_ptr<Texture> texture) {
    if (!texture) throw std::invalid_argument("MovieClip: null frame");
    // The total time grows too, so a playing clip that had ended without looping carries on into
    // the new frame.
    _frames.push_back(std::move(texture));
}

void MovieClip::stop() {
    _playing = false;
    setCurrentFrame(0);
}

void MovieClip::advanceTime(double seconds) {
    if (!_playing || _frames.empty() || seconds <= 0 || isDisposed()) return;
    const double total = totalTime();
    if (!_loop && _currentTime >= total) return;
    double t = _currentTime + seconds;
    bool completed = false;
    if (t >= total) {
        completed = true;
        // Looping keeps the overshoot: 3 frames at 12 fps last 0.25 s, so 0.2 + 0.1 wraps to 0.05,
        // which is frame 0.
        t = _loop ? std::fmod(t, total) : total;
    }
    _currentTime = t;
    // The small term stops a time set as frame / fps from rounding down to the previous frame; the
    // min covers t == total, which would index past the end.
    int frame = std::min(numFrames() - 1, static_cast<int>(std::floor(_currentTime * _fps + 1e-9)));
    if (frame != _currentFrame) {
        _currentFrame = frame;
        setTexture(_frames[_currentFrame]);
    }
    // Sent last, when time and frame are settled, and once per call even if several loops went by.
    if (completed) dispatchEventWith(Event::COMPLETE);
}

}  // namespace engine
