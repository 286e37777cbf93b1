#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class Image;
class TextField;
}  // namespace engine

namespace app {

/// The speech bubble of the tutorials: a bubble centred on the origin with one
/// line of text that shrinks to fit.
class TutoIndication : public engine::Sprite {
public:
    static constexpr double FADE_IN_DURATION = 0.5;
    static constexpr double FADE_OUT_DURATION = 0.5;
    static constexpr float PADDING = 30;
    static constexpr float TEXT_HEIGHT = 28;
    static constexpr float TEXT_SIZE = 28;
    static constexpr const char* TEXTURE = "ingame_quizz_question";

    explicit TutoIndication(const std::string& text);
    ~TutoIndication() override;

    /// From transparent to opaque while moving down by its height, on the game clock.
    void fadeIn();
    /// To transparent while moving up by its height; with `remove`, removed from
    /// its parent and disposed at the end.
    void fadeOut(bool remove = false);

    const std::string& text() const;
    void setText(const std::string& text);

private:
    std::shared_ptr<engine::Image> _bubble;
    std::shared_ptr<engine::TextField> _field;
    float _bubbleHeight = 0;
};

}  // namespace app
