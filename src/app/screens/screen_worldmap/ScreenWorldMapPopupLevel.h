#pragma once

#include "engine/display/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace engine {
class Button;
class DisplayObject;
class Image;
class TextField;
}  // namespace engine

namespace app {

class ScreenWorldMapPlayButton;
class WorldMapPopupStars;

/// The details of a level, opened from its place on the world map: its stars, the
/// picture of its gameplay, the minigame that follows it, its number, where it is
/// played, how many questions or rounds and the time allowed; a close button and Play.
/// Its origin is its centre.
class ScreenWorldMapPopupLevel : public engine::Sprite {
public:
    static constexpr const char* CLOSE_POPUP = "ScreenWorldMapPopupLevel.CLOSE_POPUP";
    static constexpr const char* CLICK_PLAY = "ScreenWorldMapPopupLevel.CLICK_PLAY";
    static constexpr const char* BACKGROUND = "worldmap_popup";
    static constexpr const char* CLOSE_TEXTURE = "worldmap_close_button";
    static constexpr float TITLE_SIZE = 64;
    static constexpr float BODY_SIZE = 30;
    static constexpr double TITLE_FADE_DELAY = 0.1;
    static constexpr double BODY_FADE_DELAY = 0.2;
    static constexpr double TEXT_FADE_DURATION = 0.5;

    explicit ScreenWorldMapPopupLevel(int levelIndex);
    ~ScreenWorldMapPopupLevel() override;

    /// The stars fill, then the title and the body fade in.
    void fadeIn();

    int levelIndex() const { return _levelIndex; }
    engine::Image* background() const { return _background.get(); }
    WorldMapPopupStars* stars() const { return _stars.get(); }
    /// The gameplay's picture; null for a level of no known kind.
    engine::Image* picture() const { return _picture.get(); }
    /// The minigame's badge; null when no minigame follows the level.
    engine::Image* badge() const { return _badge.get(); }
    engine::TextField* title() const { return _title.get(); }
    engine::TextField* body() const { return _body.get(); }
    engine::Button* closeButton() const { return _close.get(); }
    ScreenWorldMapPlayButton* playButton() const { return _play.get(); }

    /// The body's text for a level record: where it is played, "\n\n", the count of
    /// questions (rounds for a drag level), and for a timed level "\n " and the time allowed.
    static std::string bodyText(const nlohmann::json& record);

private:
    int _levelIndex;
    std::shared_ptr<engine::Image> _background;
    std::shared_ptr<WorldMapPopupStars> _stars;
    std::shared_ptr<engine::Image> _picture;
    std::shared_ptr<engine::Image> _badge;
    std::shared_ptr<engine::TextField> _title;
    std::shared_ptr<engine::TextField> _body;
    std::shared_ptr<engine::Button> _close;
    std::shared_ptr<ScreenWorldMapPlayButton> _play;
};

}  // namespace app
