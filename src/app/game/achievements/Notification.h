#pragma once

#include "engine/display/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Stage;
class TextField;
class Timer;
}  // namespace engine

namespace app {

/// The banner that announces an unlocked achievement near the bottom of the
/// screen, above every screen. Banners queue: only the first of the queue shows,
/// for DISPLAY_TIME or until touched, then the next one.
class Notification : public engine::Sprite {
public:
    static constexpr double DISPLAY_TIME = 3000;  // ms
    static constexpr double FADE_DURATION = 0.3;
    static constexpr const char* TEXTURE = "achievement_unlocked";
    static constexpr const char* SOUND = "achievement_unlocked";

    explicit Notification(const std::string& title = "", const std::string& description = "",
                          const std::string& imagePath = "");
    ~Notification() override;

    /// Queues the banner (once); it shows when it is first in the queue.
    void fadeIn();

    const std::string& title() const;
    void setTitle(const std::string& title);
    const std::string& description() const;
    void setDescription(const std::string& description);

    /// The stage banners are shown on (held weakly).
    static void setStage(const std::shared_ptr<engine::Stage>& stage);
    /// The banners waiting or showing, first is showing.
    static const std::vector<std::shared_ptr<Notification>>& queue();
    /// Empties the queue (a new run).
    static void clearQueue();

    /// The whole banner answers touches, whatever its pictures.
    engine::DisplayObject* hitTest(engine::Point localPoint) override;
    void dispose() override;

private:
    std::shared_ptr<engine::Sprite> _content;
    std::shared_ptr<engine::TextField> _title;
    std::shared_ptr<engine::TextField> _description;
    std::shared_ptr<engine::Timer> _timer;
    float _width = 0;
    float _height = 0;
    bool _showing = false;
    bool _hiding = false;

    void _show();
    void _hide();
    void _onHidden();
};

}  // namespace app
