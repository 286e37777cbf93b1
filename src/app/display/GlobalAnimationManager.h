#pragma once

#include "framework/utils/SingleInstance.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Point.h"

#include <memory>
#include <vector>

namespace engine {
class DisplayObjectContainer;
class Image;
class Stage;
}  // namespace engine

namespace app {

/// Pops ticks and crosses where answers are judged and makes them vanish; hides and shows them
/// all around a pause. A single instance for the whole run. Every animation runs on the game clock.
///
/// The list holds the images weakly: their parent owns them, so a tick whose map is disposed
/// leaves the list with it.
class GlobalAnimationManager : public engine::EventDispatcher,
                               public framework::SingleInstance<GlobalAnimationManager> {
public:
    /// Not bubbling. Data: the image (a std::shared_ptr<engine::Image>) once it has popped up;
    /// none once it has vanished.
    static constexpr const char* TICK_ANIMATION_COMPLETE = "TICK_ANIMATION_COMPLETE";
    /// Seconds a tick takes to pop up or to vanish.
    static constexpr double TICK_ANIMATION_DURATION = 0.35;
    static constexpr const char* TICK_TEXTURE = "correct_small";
    static constexpr const char* CROSS_TEXTURE = "incorrect_small";

    /// Constructing it other than through `instance()` throws.
    GlobalAnimationManager();
    ~GlobalAnimationManager() override;

    /// Where ticks given no parent go (held weakly).
    void setStage(const std::shared_ptr<engine::Stage>& stage);

    /// Pops a tick (or `image`) at `position`, in stage coordinates. With a parent, `position` is
    /// converted into the parent's coordinates (the caller's point receives them) and the image goes
    /// into the parent, scaled to 1 / the parent's scale so that it shows at its natural size however
    /// far the map is zoomed; without one it goes onto the stage. Returns the image (null when there
    /// is neither a parent nor a stage).
    std::shared_ptr<engine::Image> displayTick(engine::Point& position,
                                               engine::DisplayObjectContainer* parent = nullptr,
                                               std::shared_ptr<engine::Image> image = nullptr);
    /// The same with a new cross.
    std::shared_ptr<engine::Image> displayCross(engine::Point& position,
                                                engine::DisplayObjectContainer* parent = nullptr);

    /// Makes a shown tick or cross vanish, then removes it. An image not in the list, or already
    /// vanishing, is left alone; one still popping up stops popping and vanishes.
    void fadeOutTick(const std::shared_ptr<engine::Image>& image);
    /// fadeOutTick for every image in the list now.
    void fadeOutTicks();
    /// Takes an image out of the list, removes it from its parent and disposes it, at once.
    void removeTick(engine::Image* image);
    /// removeTick for every image in the list (a screen that goes with ticks still shown).
    void removeAllTicks();
    void hideAll();
    void showAll();

    /// The ticks and crosses shown, in the order they popped up.
    std::vector<std::shared_ptr<engine::Image>> ticks() const;
    /// Whether the image is vanishing.
    bool isVanishing(const engine::Image* image) const;

private:
    struct Entry {
        std::weak_ptr<engine::Image> image;
        bool vanishing = false;
    };

    std::weak_ptr<engine::Stage> _stage;
    mutable std::vector<Entry> _ticks;
    engine::Lifetime _lifetime;

    /// Drops the images that were destroyed or disposed elsewhere.
    void _prune() const;
    Entry* _find(const engine::Image* image);
    void _onPopped(const std::shared_ptr<engine::Image>& image);
    void _onVanished(const std::shared_ptr<engine::Image>& image);
};

}  // namespace app
