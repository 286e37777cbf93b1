#pragma once

#include <memory>
#include <vector>

#include "engine/animation/IAnimatable.h"
#include "engine/display/Image.h"

namespace engine {

/// An image that shows its frames in turn at a frame rate once added to a clock. Dispatches
/// Event::COMPLETE at the end of the last frame (each loop when looping).
class MovieClip : public Image, public IAnimatable {
public:
    MovieClip(std::vector<std::shared_ptr<Texture>> frames, float fps = 12);

    int numFrames() const { return static_cast<int>(_frames.size()); }
    int currentFrame() const { return _currentFrame; }
    void setCurrentFrame(int frame);
    float fps() const { return _fps; }
    void setFps(float fps);
    bool loop() const { return _loop; }
    void setLoop(bool loop) { _loop = loop; }
    bool isPlaying() const { return _playing; }
    bool isComplete() const;
    /// Total length in seconds.
    double totalTime() const { return _frames.size() / static_cast<double>(_fps); }

    void addFrame(std::shared_ptr<Texture> texture);
    void play() { _playing = true; }
    void pause() { _playing = false; }
    /// Pauses and goes back to the first frame.
    void stop();

    void advanceTime(double seconds) override;
    /// A disposed clip is done: its clock lets it go instead of holding it for the rest of the run.
    bool isFinished() const override { return isDisposed(); }
    /// A new frame is a new texture, which asks for the redraw.
    bool redrawsWhenAdvanced() const override { return false; }

private:
    std::vector<std::shared_ptr<Texture>> _frames;
    float _fps;
    double _currentTime = 0;
    int _currentFrame = 0;
    bool _loop = true;
    bool _playing = true;
};

}  // namespace engine
