#pragma once

#include "engine/core/Lifetime.h"
#include "engine/core/Point.h"
#include "engine/display/Sprite.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class Image;
}

namespace app {

class ButtonTitle;
class Hint;

/// The drag level's tray at the bottom of the screen: the spots where the hints of a turn wait, its
/// background and the "Validate" button ("validateButton").
///
/// The container's position is the bottom middle of its background. The hints are not its children:
/// it only remembers them, weakly, one per slot, and places them in its parent's space. Its height is
/// the background's. It takes touches only while the validate button is shown.
class HintsContainer : public engine::Sprite {
public:
    /// Gap between neighbouring hints.
    static constexpr float MARGIN = 25;
    /// Vertical offset of every spot from the container's position.
    static constexpr float HINTS_Y_POSITION = -35;
    static constexpr const char* BACKGROUND_TEXTURE = "ingame_drag_hintcontainer";
    static constexpr const char* VALIDATE_BUTTON_NAME = "validateButton";
    /// Raised (bubbling, no payload) when the validate button is released; the drag level's
    /// VALIDATE_ANSWER.
    static constexpr const char* VALIDATE_ANSWER = "VALIDATE_ANSWER";
    /// Seconds of every slide of the background and of the button.
    static constexpr double SLIDE_DURATION = 0.5;
    /// The button's place at creation, below the tray.
    static constexpr float VALIDATE_BUTTON_START_Y = 300;
    /// Its place while shown: in the tray's own place at the bottom of the screen (the background
    /// has slid away), so that it never covers the map above the tray.
    static constexpr float VALIDATE_BUTTON_SHOWN_Y = 100;
    /// Where the background and the button go to be out of sight, below the screen.
    static constexpr float HIDDEN_Y = 400;

    /// `nbSpots` slots (the drag level uses 3); the game screen's atlases must be loaded.
    explicit HintsContainer(int nbSpots);
    ~HintsContainer() override;

    /// Shows the background and puts the hint in the first empty slot; false (nothing changes) when
    /// the hint is null, already in a slot, or every slot is taken.
    bool addHint(const std::shared_ptr<Hint>& hint);
    /// Makes one spot per filled slot, in slot order: the first at x 0, then alternately to the right
    /// and to the left of the outermost spot on that side, MARGIN apart, all at HINTS_Y_POSITION; then
    /// puts each hint at its spot (container position + spot, in the container's parent's space).
    /// The spots of an earlier call are replaced.
    void placeHints();
    /// Empties the hint's slot (nothing when it has none).
    void removeHint(const Hint* hint);
    /// Puts a hint in a given slot (a hint glued back to a tray spot), leaving any slot it held.
    void setHintAt(int slot, const std::shared_ptr<Hint>& hint);
    /// The slot of a hint, or -1.
    int slotOf(const Hint* hint) const;
    /// The spot of the hint's slot, or none.
    std::optional<engine::Point> getSpotByHint(const Hint* hint) const;
    /// The spot of a slot, or none (no spot was made for it).
    std::optional<engine::Point> spotOfSlot(int slot) const;
    /// The spots made by the last placeHints, in the order in which they were made.
    const std::vector<engine::Point>& spots() const { return _spots; }
    void clearSpots();
    /// One entry per slot, null for an empty slot.
    std::vector<std::shared_ptr<Hint>> hints() const;
    int nbSpots() const { return static_cast<int>(_slots.size()); }

    /// The background slides to y 0.
    void showContainer();
    /// The container takes touches; the button slides up to y 0 and the background down out of sight;
    /// the button's release raises VALIDATE_ANSWER once.
    void showValidateButton();
    /// No touches; the button slides down out of sight and is not listened to any more.
    void hideValidateButton();
    bool validateButtonShown() const { return _validateShown; }

    engine::Image* bg() const { return _bg.get(); }
    ButtonTitle* validateButton() const { return _validateButton.get(); }

    /// The background's bounds.
    engine::Rectangle getBounds(const engine::DisplayObject* targetSpace) const override;

private:
    void slide(engine::DisplayObject& object, float y);

    std::shared_ptr<engine::Image> _bg;
    std::shared_ptr<ButtonTitle> _validateButton;
    std::vector<std::weak_ptr<Hint>> _slots;
    std::vector<engine::Point> _spots;
    /// Index in _spots of each slot's spot, -1 for none.
    std::vector<int> _slotSpot;
    bool _validateShown = false;
    /// Ends when the validate button stops being listened to.
    engine::Lifetime _validateListening;
};

}  // namespace app
