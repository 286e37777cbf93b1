#pragma once

#include <memory>

namespace engine {

class DisplayObject;
class Stage;

/// The main button of what is shown (Play on a title, Resume in a pause menu, Next on a result): Space
/// and Enter press it as a tap at its centre would, so it keeps every guard of its own. Screens, menus
/// and popups name theirs with set(); the newest one that a tap could reach now wins, so a menu opened
/// over a screen takes the keys and hands them back when it goes. Buttons are held weakly: one that is
/// disposed, off the stage, hidden, untouchable or covered by something else is skipped.
class DefaultButton {
public:
    DefaultButton() = delete;

    /// Makes `button` the newest main button (again, when it already was one).
    static void set(const std::shared_ptr<DisplayObject>& button);
    /// Forgets `button` (a screen that no longer offers it).
    static void remove(const DisplayObject* button);
    /// The newest main button on `stage` that a tap at its centre reaches; null when there is none.
    static DisplayObject* find(Stage& stage);
    /// Forgets every button (a new run; tests).
    static void clear();
};

}  // namespace engine
