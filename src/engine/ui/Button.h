#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/display/DisplayObjectContainer.h"

namespace engine {

class Image;
class Texture;
class TouchEvent;

/// An image button with an up and a down state and an optional text label. Dispatches
/// Event::TRIGGERED (bubbling) when a touch that began on it ends over it. While pressed it shows the
/// down state, or the up state scaled by scaleWhenDown when there is no down texture.
class Button : public DisplayObjectContainer {
public:
    /// Builds the label display object for a button's text; without a factory (the default) a button
    /// shows no label of its own and its user sets one with setLabel.
    using LabelFactory = std::function<std::shared_ptr<DisplayObject>(Button&, const std::string& text)>;

    explicit Button(std::shared_ptr<Texture> upState, std::string text = "",
                    std::shared_ptr<Texture> downState = nullptr);
    ~Button() override;

    const std::shared_ptr<Texture>& upState() const { return _upState; }
    void setUpState(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& downState() const { return _downState; }
    void setDownState(std::shared_ptr<Texture> texture);

    const std::string& text() const { return _text; }
    void setText(std::string text);
    /// Replaces the label object (centred over the button unless positioned by the caller).
    void setLabel(std::shared_ptr<DisplayObject> label);
    DisplayObject* label() const { return _label.get(); }

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    float scaleWhenDown() const { return _scaleWhenDown; }
    void setScaleWhenDown(float s) { _scaleWhenDown = s; }
    float alphaWhenDisabled() const { return _alphaWhenDisabled; }
    void setAlphaWhenDisabled(float a) { _alphaWhenDisabled = a; }
    bool isDown() const { return _isDown; }
    /// The image showing the current state.
    Image* image() const { return _image.get(); }

    static void setLabelFactory(LabelFactory factory);

    void dispose() override;

private:
    void onTouch(TouchEvent& event);
    void setDown(bool down);

    std::shared_ptr<Texture> _upState;
    std::shared_ptr<Texture> _downState;
    std::shared_ptr<DisplayObjectContainer> _contents;
    std::shared_ptr<Image> _image;
    std::shared_ptr<DisplayObject> _label;
    std::string _text;
    bool _enabled = true;
    bool _isDown = false;
    float _scaleWhenDown = 0.9f;
    float _alphaWhenDisabled = 0.5f;
};

}  // namespace engine
