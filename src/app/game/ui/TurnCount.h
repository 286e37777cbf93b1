#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class Image;
class TextField;
}  // namespace engine

namespace app {

/// The HUD's turn counter in the bottom right corner: "value / total" on its tab. Its size is the
/// tab's; it is drawn as one cached picture, made again at every change.
class TurnCount : public engine::Sprite {
public:
    static constexpr const char* TEXTURE = "ingame_turncount";
    static constexpr float TEXT_X = 10;
    static constexpr float TEXT_Y = 6;
    static constexpr float TEXT_SIZE = 24;
    static constexpr const char* SEPARATOR = " / ";

    explicit TurnCount(int startValue = 1);
    ~TurnCount() override;

    int value() const { return _value; }
    void setValue(int value);
    int totalTurns() const { return _totalTurns; }
    void setTotalTurns(int total);
    /// What the counter shows.
    const std::string& text() const;

    /// The tab's rectangle: the text's box overhangs it but draws nothing there.
    engine::Rectangle getBounds(const engine::DisplayObject* targetSpace) const override;

private:
    void _redraw();

    std::shared_ptr<engine::Image> _background;
    std::shared_ptr<engine::TextField> _field;
    int _value;
    int _totalTurns = 0;
};

}  // namespace app
