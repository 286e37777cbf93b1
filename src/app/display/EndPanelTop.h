#pragma once

#include "engine/display/Sprite.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace app {

class Level;

/// Base of the per-gameplay summary panels of the end-of-level popup. Takes no touches and holds
/// nothing of its own: a subclass, constructed with its level, builds and animates its lines in
/// fadeIn() and calls _dispatchEnd() when the last one shows.
///
/// Panels are found by name, the level's class name followed by "EndPanelTop" ("QuizzLevel" ->
/// "QuizzLevelEndPanelTop"), in a registry each gameplay fills with add().
class EndPanelTop : public engine::Sprite {
public:
    /// No payload, does not bubble: the summary shows all its lines.
    static constexpr const char* SCORE_DISPLAY_COMPLETE = "SCORE_DISPLAY_COMPLETE";
    /// What follows the level's class name in its panel's name.
    static constexpr const char* NAME_SUFFIX = "EndPanelTop";

    /// Builds the panel of a level; the panel may keep the level (it outlives the popup).
    using Factory = std::function<std::shared_ptr<EndPanelTop>(Level& level)>;

    EndPanelTop();
    ~EndPanelTop() override;

    /// Builds and animates the summary; the base does nothing.
    virtual void fadeIn();
    /// True once SCORE_DISPLAY_COMPLETE has been raised.
    bool complete() const { return _complete; }

    /// The panel's name for a level class: "QuizzLevel" gives "QuizzLevelEndPanelTop".
    static std::string nameFor(const std::string& levelClassName);
    /// Registers (or replaces) the panel class of a name ("QuizzLevelEndPanelTop").
    static void add(const std::string& panelName, Factory factory);
    /// Forgets a registered name (tests registering a panel of their own).
    static void remove(const std::string& panelName);
    static bool has(const std::string& panelName);
    /// The factory of a name, or null.
    static const Factory* factory(const std::string& panelName);
    static std::vector<std::string> names();
    /// A new panel for `level`, by the level's class name ("QuizzLevel"). With no panel registered
    /// for it, or a factory that gives none, logs one line naming the panel and returns null.
    static std::shared_ptr<EndPanelTop> create(const std::string& levelClassName, Level& level);

protected:
    /// Raises SCORE_DISPLAY_COMPLETE; calls after the first change nothing.
    void _dispatchEnd();

private:
    bool _complete = false;
};

}  // namespace app
