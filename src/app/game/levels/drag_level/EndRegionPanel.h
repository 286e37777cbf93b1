#pragma once

#include "app/game/levels/drag_level/RegionAnswers.h"

#include "engine/core/Lifetime.h"
#include "engine/display/Sprite.h"

#include <memory>
#include <string>

namespace engine {
class Image;
}

namespace app {

class ButtonNext;
class DragPerfectStamp;
class RegionAnswerList;

/// The panel shown after each region of a drag level: on a banner, the region's name and one line
/// per element with a tick or a cross, appearing one after another; "Perfect!" is stamped when every
/// element was right. Its next button ("regionNextButton") reacts from the start and raises
/// PANEL_BUTTON_NEXT_TOUCHED once. Its pivot is its centre.
class EndRegionPanel : public engine::Sprite {
public:
    /// Not bubbling, no payload.
    static constexpr const char* PANEL_BUTTON_NEXT_TOUCHED = "PANEL_BUTTON_NEXT_TOUCHED";
    static constexpr const char* NAME = "endRegionPanel";
    static constexpr const char* NEXT_BUTTON_NAME = "regionNextButton";
    static constexpr const char* BANNER_TEXTURE = "game_banner";
    static constexpr const char* STAMP_SOUND = "snd_title_btn";
    static constexpr float BANNER_SCALE = 1.15f;
    static constexpr float PADDING_LEFT = 55;
    static constexpr float PADDING_TOP = 70;
    /// The list's centre lies this much right of the banner's middle.
    static constexpr float LIST_OFFSET_X = 12;
    /// The title stands this much left of the lines.
    static constexpr float TITLE_SHIFT_X = 25;
    /// The next button's centre, from the right and bottom edges.
    static constexpr float NEXT_BUTTON_INSET = 95;
    /// The stamp's centre: from the banner's right edge, and from its top.
    static constexpr float STAMP_RIGHT = 100;
    static constexpr float STAMP_Y = 90;

    EndRegionPanel(const std::string& regionName, const RegionAnswers& answers);
    ~EndRegionPanel() override;

    /// The lines appear one after another; when all were right, the stamp comes in with a chime.
    void fadeIn();

    RegionAnswerList& list() const { return *_list; }
    ButtonNext& nextButton() const { return *_next; }
    DragPerfectStamp& stamp() const { return *_stamp; }
    /// True once the stamp has been added.
    bool stampShown() const { return _stampShown; }
    float panelWidth() const { return _width; }
    float panelHeight() const { return _height; }

private:
    void _onListShown(bool perfect);
    void _onNext();

    std::shared_ptr<engine::Image> _banner;
    std::shared_ptr<RegionAnswerList> _list;
    std::shared_ptr<ButtonNext> _next;
    std::shared_ptr<DragPerfectStamp> _stamp;
    float _width = 0;
    float _height = 0;
    bool _stampShown = false;
    engine::Lifetime _nextListening;
    engine::Lifetime _listListening;
};

}  // namespace app
