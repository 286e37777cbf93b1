#pragma once

#include "framework/display/KelvoScreen.h"

#include <array>
#include <memory>

namespace engine {
class DisplayObject;
class Image;
}  // namespace engine

namespace app {

class ScreenTitleIntroButtons;
class ScreenTitleLogoKelvo;

/// The first real screen: the game's logo over an illustrated sky with three
/// drifting ships, a pulsing Play, the maker's logo and the version number, with
/// the title music. Play raises SELECT_GAME_MODE once the buttons have faded out, the globe under it
/// OPEN_ATLAS.
class ScreenTitle : public framework::KelvoScreen {
public:
    static constexpr float MARGE = 20;
    static constexpr const char* BACKGROUND = "title_background";
    static constexpr const char* SHIP = "title_ship";
    static constexpr const char* LOGO = "title_logo_EN";
    static constexpr const char* MUSIC = "title_music";
    static constexpr double MUSIC_VOLUME = 0.4;
    static constexpr double LOGO_FADE_IN = 2;

    ScreenTitle();
    ~ScreenTitle() override;

    engine::Image* ship(int index) const { return _ships.at(static_cast<std::size_t>(index)).get(); }
    engine::Image* titleLogo() const { return _logo.get(); }
    ScreenTitleLogoKelvo* makerLogo() const { return _makerLogo.get(); }
    ScreenTitleIntroButtons* buttons() const { return _buttons.get(); }
    engine::DisplayObject* versionText() const { return _version.get(); }

protected:
    void initialize() override;
    void draw() override;
    void _destroy() override;

private:
    std::shared_ptr<engine::DisplayObject> _background;
    std::array<std::shared_ptr<engine::Image>, 3> _ships;
    std::shared_ptr<engine::Image> _logo;
    std::shared_ptr<ScreenTitleLogoKelvo> _makerLogo;
    std::shared_ptr<ScreenTitleIntroButtons> _buttons;
    std::shared_ptr<engine::DisplayObject> _version;

    void _drift();
    void _onButtonTouched(const std::string& name);
};

}  // namespace app
