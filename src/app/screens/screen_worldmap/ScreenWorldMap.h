#pragma once

#include "framework/display/KelvoScreen.h"

#include "engine/core/Point.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Event;
class Image;
class Quad;
class Sprite;
class TouchEvent;
}  // namespace engine

namespace app {

class ButtonRoundBack;
class ScreenWorldMapBlimbo;
class ScreenWorldMapButton;
class ScreenWorldMapPopupLevel;

/// The campaign: a painted map four screens wide that scrolls sideways under a finger
/// (and the mouse wheel), with a button for each level, the mascot beside the level
/// reached and, after a finished level, its walk to the next one, the unlock and the
/// evolution. A level's popup starts it; the back button returns to the title.
class ScreenWorldMap : public framework::KelvoScreen {
public:
    struct Location {
        int index;
        int x;
        int y;
    };
    static constexpr int NB_LEVELS = 36;
    /// Where each level's button stands on the map (map units from the first tile's top-left).
    static constexpr std::array<Location, NB_LEVELS> _lvlLocation{{
        {0, 152, 160},   {1, 210, 350},   {2, 336, 630},   {3, 420, 470},   {4, 498, 300},   {5, 629, 410},
        {6, 774, 555},   {7, 802, 312},   {8, 844, 130},   {9, 1095, 330},  {10, 1182, 530}, {11, 1319, 630},
        {12, 1450, 651}, {13, 1537, 518}, {14, 1607, 354}, {15, 1720, 197}, {16, 1880, 110}, {17, 2114, 121},
        {18, 2308, 174}, {19, 2483, 278}, {20, 2618, 380}, {21, 2380, 628}, {22, 2688, 653}, {23, 2849, 576},
        {24, 2917, 428}, {25, 2911, 146}, {26, 3099, 90},  {27, 3151, 330}, {28, 3153, 522}, {29, 3345, 640},
        {30, 3521, 701}, {31, 3524, 527}, {32, 3607, 404}, {33, 3550, 255}, {34, 3730, 130}, {35, 3970, 153},
    }};
    /// The mascot stands at a level's place plus this offset.
    static constexpr float BLIMBO_RELATIVE_X = 60;
    static constexpr float BLIMBO_RELATIVE_Y = -40;
    static constexpr float BLIMBO_ON_MAP_SCALE = 0.5f;
    static constexpr int NB_TILES = 4;
    static constexpr float TILE_WIDTH = 1024;
    static constexpr const char* TILE_PREFIX = "worldmap_bg_";
    static constexpr const char* MUSIC = "worldmap_music";
    static constexpr double MUSIC_VOLUME = 0.6;
    static constexpr const char* CLICK_SOUND = "clic";
    static constexpr double FADE_DURATION = 0.5;
    static constexpr double WALK_DURATION = 0.5;
    static constexpr double EVOLVE_MOVE_DURATION = 1;
    static constexpr double EVOLVE_RETURN_DELAY = 2;
    static constexpr double POPUP_SLIDE_DURATION = 0.5;
    static constexpr double DIM_DURATION = 0.3;
    static constexpr float DIM_ALPHA = 0.3f;
    static constexpr float BACK_BUTTON_MARGIN = 20;
    static constexpr float BACK_BUTTON_SCALE = 0.75f;
    static constexpr float BACK_BUTTON_ALPHA = 0.75f;
    /// Map units one notch of the mouse wheel (or one unit of a touch pad's swipe) scrolls.
    static constexpr float WHEEL_STEP = 80;
    /// A finger that moved the map this far is dragging it: its release on a level is no tap.
    static constexpr float DRAG_NOT_TAP = 12;

    ScreenWorldMap();
    ~ScreenWorldMap() override;

    // --- what the screen shows (tests and `dump state`) ---
    engine::Sprite* mapLayer() const { return _mapLayer.get(); }
    ScreenWorldMapButton* button(int index) const;
    ScreenWorldMapBlimbo* blimbo() const { return _blimbo.get(); }
    ButtonRoundBack* backButton() const { return _backButton.get(); }
    ScreenWorldMapPopupLevel* popup() const { return _popup.get(); }
    engine::Image* tile(int k) const { return _tiles.at(static_cast<std::size_t>(k)).get(); }
    int contentWidth() const { return _contentWidth; }
    /// The inertia of the last drag, in map units per frame.
    int speed() const { return _speed; }
    bool dragging() const { return _dragEnabled; }
    /// The level the mascot stands at or walks to; none before its entry.
    std::optional<int> mascotLevel() const { return _mascotLevel; }
    bool walking() const { return _walking; }
    bool evolving() const { return _evolving; }
    /// The level whose popup is open.
    std::optional<int> popupLevel() const { return _popupLevel; }
    /// The `worldMap` part of `dump state`.
    nlohmann::json state() const;

    /// Where the mascot stands for a level (its place plus BLIMBO_RELATIVE_*).
    static engine::Point blimboPlace(int level);

protected:
    void initialize() override;
    void _destroy() override;

private:
    std::shared_ptr<engine::Sprite> _mapLayer;
    std::array<std::shared_ptr<engine::Image>, NB_TILES> _tiles;
    std::array<std::shared_ptr<ScreenWorldMapButton>, NB_LEVELS> _buttons;
    std::shared_ptr<ScreenWorldMapBlimbo> _blimbo;
    std::shared_ptr<ButtonRoundBack> _backButton;
    std::shared_ptr<ScreenWorldMapPopupLevel> _popup;
    std::shared_ptr<engine::Quad> _dim;
    int _contentWidth = 0;
    int _speed = 0;
    int _clickedLevel = -1;
    bool _dragEnabled = false;
    bool _inertia = false;
    int _dragTouch = -1;
    float _dragDistance = 0;
    bool _leaving = false;
    bool _walking = false;
    bool _evolving = false;
    std::optional<int> _mascotLevel;
    std::optional<int> _popupLevel;

    void _addButtons();
    void _scrollToLevel(int level);
    void _constrainContainerMovement();
    void _checkVisibility();
    void _scrollBy(float dx);
    void _setDragging(bool on);
    void _onTouch(engine::TouchEvent& e);
    void _onFrame();
    void _onWheel(engine::Event& e);
    void _fadeIn();
    void _blimboEntry();
    void _walkTo(int level);
    void _onWalkEnd(int level);
    void _evolve(int xp);
    void _onButtonTriggered(int index);
    void _openPopup(int index);
    void _onClosePopup();
    void _onClickPlay();
    void _listenToPopup();
    void _back();
    /// A black rectangle over the whole screen fading from `from` to `to`, removed at the end.
    void _fade(float from, float to, bool blocksTouches, std::function<void()> then);
    void _playSound(const char* tag);
    engine::Point _stageCentreOnMap() const;
};

}  // namespace app
