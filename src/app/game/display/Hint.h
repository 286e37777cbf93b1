#pragma once

#include "framework/utils/IPausableElement.h"

#include "engine/core/Lifetime.h"
#include "engine/core/Point.h"
#include "engine/display/Sprite.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Image;
class Quad;
class TextField;
class Tween;
}  // namespace engine

namespace framework {
class DragHandler;
}

namespace app {

class HintLabel;
class SnapPoint;

/// One geography element as the player sees it in the drag tray, on the map and among the quiz clues:
/// its picture (a flag, a country's shape, a monument, a mountain, a cultural item...) or, for a city,
/// its translated name. The picture comes from the asset store, where the geography service loaded it
/// (Geography::loadElementsAssets); a picture that is not there is logged once, with its file, and the
/// hint shows the element's name instead, so it can still be read and placed.
///
/// Geometry: the origin is the bottom centre of the picture or text. An invisible touch zone behind it
/// (a square of the picture's larger side + HINT_TOUCH_ZONE_ADD_SIZE; for a text, that wide and
/// HINT_MAX_SIZE high) gives the hint its bounds. The hint is drawn as one cached picture.
///
/// Named "hint_" + element name. A new hint takes no touches until it is made draggable. Its snap
/// point is held weakly.
class Hint : public engine::Sprite, public framework::IPausableElement {
public:
    static constexpr const char* STATE_NORMAL = "normal";
    static constexpr const char* STATE_DRAGGED = "dragged";
    static constexpr const char* STATE_DROPPED = "dropped";
    static constexpr const char* STATE_HOVERED = "hovered";

    /// Events raised on the hint; not bubbling, no payload. The two last ones only when the drag level
    /// raises them.
    static constexpr const char* FADE_IN_COMPLETE = "FADE_IN_COMPLETE";
    static constexpr const char* PLACED_ON_SNAP = "PLACED_ON_SNAP";
    static constexpr const char* DROPPED_ON_VOID = "DROPPED_ON_VOID";

    /// Seconds of fadeIn.
    static constexpr double FADE_IN_DURATION = 0.6;
    /// Size of a hint in the tray and while dragged.
    static constexpr float HINT_MAX_SIZE = 130;
    /// Size of a hint lying on the map.
    static constexpr float HINT_MAX_SIZE_ON_MAP = 75;
    /// What the touch zone adds to the picture's larger side.
    static constexpr float HINT_TOUCH_ZONE_ADD_SIZE = 50;
    /// How much a dragged hint is enlarged on top of HINT_MAX_SIZE.
    static constexpr float DRAGGED_ENLARGEMENT = 1.1f;
    /// The city names' text size.
    static constexpr float CITY_TEXT_SIZE = 24;

    /// The quiz level's fallback clue types, in order.
    static constexpr std::array<const char*, 3> DEFAULT_HINT_TYPES = {"CITY", "FL", "CO"};
    /// The quiz level's preferred clue types, in order.
    static constexpr std::array<const char*, 5> HINT_TYPES = {"FL", "MN", "CU", "ET", "TR"};

    static constexpr const char* NAME_PREFIX = "hint_";

    /// `name` is the element's (a translation key and the base of its picture's name); `type` one of
    /// the geography type codes ("CITY", "FL", "CO", "MN", "MT", "CU", "ET", "TR").
    Hint(std::string name, std::string type);
    ~Hint() override;

    /// The element's name (the display object's name is "hint_" + this).
    const std::string& elementName() const { return _elementName; }
    const std::string& type() const { return _type; }

    /// The picture's name in the asset store ("japan_flag", "eiffel_tower"); empty for a city.
    std::string getTextureName() const;
    static std::string textureNameOf(const std::string& name, const std::string& type);

    /// True for a city and for a picture that could not be found: the hint shows its name as text.
    bool showsText() const { return _showsText; }
    /// True when the hint should show a picture but its texture was not loaded.
    bool pictureMissing() const { return _pictureMissing; }

    void placeAt(float x, float y) { setPosition(x, y); }
    void placeAtPoint(engine::Point point) { setPosition(point.x, point.y); }
    /// Moves to `point` in `duration` seconds (linear, game clock), then calls `onArrived` with the
    /// hint. A new move replaces one still running (whose callback is then never called).
    void moveTo(engine::Point point, double duration, std::function<void(Hint&)> onArrived = {});
    bool moving() const;

    /// Scales the hint uniformly to `size` wide, then, if it is not `size` high, to `size` high. With
    /// its square touch zone a picture hint ends `size` by `size`. No effect on a text hint.
    void fitSize(float size);

    /// Opacity 0 to 1 in FADE_IN_DURATION (game clock), then FADE_IN_COMPLETE.
    void fadeIn();

    const std::string& state() const { return _state; }
    /// STATE_DRAGGED: fitSize(130) then x1.1; STATE_NORMAL: from STATE_DRAGGED (text) or STATE_HOVERED
    /// (picture) shrinks by 1.1; STATE_DROPPED: from STATE_DRAGGED (text) shrinks by 1.1, then
    /// fitSize(75); STATE_HOVERED: no visual change. Any other value is ignored.
    void setState(const std::string& state);

    /// True when the hint has a drag handler and it is enabled.
    bool draggable() const;
    /// True: creates the drag handler on first use, lets the hint take touches and enables it; on each
    /// DRAG_START the hint takes STATE_DRAGGED and on the following DRAG_END STATE_NORMAL. False: no
    /// touches, the handler disabled (ending a drag in progress).
    void setDraggable(bool draggable);
    /// The drag handler, once the hint was made draggable (null before).
    framework::DragHandler* dragHandler() const { return _dragHandler.get(); }

    /// The snap point the hint lies on, or null. Written by the drag level.
    std::shared_ptr<SnapPoint> snap() const { return _snap.lock(); }
    void setSnap(const std::shared_ptr<SnapPoint>& snap) { _snap = snap; }

    /// The picture, the city text and the touch zone (each null when absent).
    engine::Image* image() const { return _image.get(); }
    engine::TextField* tf() const { return _tf.get(); }
    engine::Quad* transparentBG() const { return _transparentBG.get(); }
    /// The name label, made (hidden) on first use. The caller adds it above everything in the level;
    /// the hint takes it away when it is destroyed or disposed.
    const std::shared_ptr<HintLabel>& label();
    bool hasLabel() const { return _label != nullptr; }
    /// Pictures only: shows the label centred above the picture, HintLabel::MARGIN_BOTTOM over its top.
    void showLabel();

    /// Removes and disposes the touch zone (the quiz shows its clues without it).
    void removeBackground();
    /// Disposes the picture or text (and the label); with `removeTexture`, first frees the picture's
    /// texture in the asset store.
    void destroy(bool removeTexture = false);

    /// Ends a drag in progress as if the finger had been lifted, and takes no drag until resume.
    void pause() override;
    void resume() override;

    void dispose() override;

private:
    void buildPicture();
    void buildText();
    void addTouchZone(float width, float height, engine::Point centre);
    void onDragStart();
    void onDragEnd();
    void multiplyScale(float factor);

    std::string _elementName;
    std::string _type;
    std::string _state;
    bool _showsText = false;
    bool _pictureMissing = false;
    std::shared_ptr<engine::Image> _image;
    std::shared_ptr<engine::TextField> _tf;
    std::shared_ptr<engine::Quad> _transparentBG;
    std::shared_ptr<HintLabel> _label;
    std::unique_ptr<framework::DragHandler> _dragHandler;
    std::weak_ptr<SnapPoint> _snap;
    std::weak_ptr<engine::Tween> _moveTween;
    std::weak_ptr<engine::Tween> _fadeTween;
    /// The one-shot DRAG_END listener of the drag in progress.
    engine::Lifetime _dragEndListening;
};

}  // namespace app
