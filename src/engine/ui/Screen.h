#pragma once

#include <functional>
#include <string>

#include "engine/display/Sprite.h"

namespace engine {

class ScreenNavigator;

/// Base of a screen shown by a ScreenNavigator. initialize() runs once, when the screen first reaches
/// the stage; draw() runs after it and whenever the stage is resized. backButtonHandler, when set,
/// receives the device back key while the screen is active.
class Screen : public Sprite {
public:
    Screen();
    ~Screen() override;

    const std::string& screenID() const { return _screenID; }
    ScreenNavigator* owner() const { return _owner; }
    bool isInitialized() const { return _initialized; }

    /// Called on the back key while this screen is active; empty: the key is not consumed.
    std::function<void()> backButtonHandler;

    /// Forces a layout pass.
    void invalidate() { draw(); }

protected:
    /// Builds the screen's content (first time on stage).
    virtual void initialize() {}
    /// Lays the content out for the current stage size.
    virtual void draw() {}

private:
    friend class ScreenNavigator;
    void onAddedToStage();

    std::string _screenID;
    ScreenNavigator* _owner = nullptr;
    bool _initialized = false;
};

}  // namespace engine
