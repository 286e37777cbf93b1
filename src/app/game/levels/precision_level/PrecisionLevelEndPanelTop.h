#pragma once

#include "app/display/EndPanelTop.h"

#include <memory>

namespace engine {
class Sprite;
}

namespace app {

class Combo;
class Level;

/// The precision level's summary in the end-of-level popup: a green pin with the number of perfect
/// answers, then a red pin with the summed distance of the others in kilometres, each fading in; the
/// "Perfect!" stamp when every answer was perfect. Built with its level; it keeps only the numbers.
class PrecisionLevelEndPanelTop : public EndPanelTop {
public:
    /// The frame the lines are laid out in.
    static constexpr float FRAME_WIDTH = 580;
    static constexpr float FRAME_HEIGHT = 350;
    static constexpr float GREEN_LINE_X = 265;
    static constexpr float RED_LINE_X = 250;
    /// Between a pin and its text, and between the two pins.
    static constexpr float GAP = 20;
    static constexpr float TEXT_SIZE = 64;
    static constexpr double LINE_FADE_DURATION = 0.5;
    /// From the second line's fade-in to the completion and the stamp.
    static constexpr double COMPLETE_DELAY = 0.5;
    /// The stamp: from STAMP_FROM_SCALE and alpha 0 to STAMP_SCALE and alpha 1, turned STAMP_DEGREES.
    static constexpr float STAMP_FROM_SCALE = 2;
    static constexpr float STAMP_SCALE = 0.5f;
    static constexpr float STAMP_DEGREES = 30;
    static constexpr double STAMP_DURATION = 0.5;
    static constexpr float STAMP_MARGIN = 20;
    static constexpr const char* PERFECT_KEY = "perfect";
    static constexpr const char* PERFECTS_KEY = "perfects";
    static constexpr const char* KM_SUFFIX = " km";

    /// Reads the level's score keeper (a level of another gameplay shows zeros).
    explicit PrecisionLevelEndPanelTop(Level& level);
    ~PrecisionLevelEndPanelTop() override;

    void fadeIn() override;

    int rightAnswers() const { return _rightAnswers; }
    long long distanceSum() const { return _distanceSum; }
    /// The stamp once shown, else null.
    Combo* stamp() const { return _stamp.get(); }
    engine::Sprite* greenLine() const { return _greenLine.get(); }
    engine::Sprite* redLine() const { return _redLine.get(); }

private:
    std::shared_ptr<engine::Sprite> _line(const char* pinTexture, float imageY, const std::string& text,
                                          const std::string& name);
    void _showStamp();

    int _rightAnswers = 0;
    int _combo = 0;
    int _questions = 0;
    long long _distanceSum = 0;
    bool _started = false;
    std::shared_ptr<engine::Sprite> _greenLine;
    std::shared_ptr<engine::Sprite> _redLine;
    std::shared_ptr<Combo> _stamp;
};

}  // namespace app
