#pragma once

#include "engine/core/Lifetime.h"
#include "engine/display/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace engine {
class Host;
class Image;
}  // namespace engine

namespace app {

class ButtonNext;
class ButtonRoundBack;
class EndPanelTop;
class Level;
class WorldMapPopupStars;

/// The popup of a won level: a banner that unfolds, the star meter filling to the stars of this
/// play, the gameplay's summary panel and the next and retry buttons, which act only once the panel
/// has shown everything. Every animation runs on the game clock, so a pause freezes it.
///
/// Its pivot is its centre: the game screen places it at the stage's centre. It unfolds by itself
/// the first time it reaches the stage.
class EndLevelPopup : public engine::Sprite {
public:
    /// Not bubbling, no payload: the popup has unfolded and its star meter starts filling.
    static constexpr const char* FADE_IN_COMPLETE = "FADE_IN_COMPLETE";
    /// Bubbling, no payload: "next" was released and the popup has faded out.
    static constexpr const char* TOUCH_NEXT_BUTTON = "TOUCH_NEXT_BUTTON";
    /// Bubbling, no payload: "retry" was released and the popup has faded out.
    static constexpr const char* TOUCH_RETRY_BUTTON = "TOUCH_RETRY_BUTTON";

    static constexpr const char* BANNER_TEXTURE = "worldmap_popup";
    static constexpr const char* BUTTON_SOUND = "clic";
    static constexpr const char* NEXT_BUTTON_NAME = "nextButton";
    static constexpr const char* RETRY_BUTTON_NAME = "retryButton";
    /// Its key in `dump state`: null, or {"stars"}.
    static constexpr const char* STATE_KEY = "popup";

    /// Seconds: the banner's fade and unfolding, each piece's fade, the fade out.
    static constexpr double BANNER_FADE_DURATION = 0.2;
    static constexpr double BANNER_UNFOLD_DURATION = 0.4;
    static constexpr double PIECE_FADE_DURATION = 0.1;
    static constexpr double FADE_OUT_DURATION = 0.2;

    /// Placement in the banner's space: the next button's centre from the right and bottom edges,
    /// the retry button's from the left and bottom, the summary panel's top-left corner.
    static constexpr float NEXT_BUTTON_RIGHT = 110;
    static constexpr float RETRY_BUTTON_X = 90;
    static constexpr float BUTTONS_BOTTOM = 100;
    static constexpr float PANEL_X = 50;
    static constexpr float PANEL_Y = 100;

    enum class Phase {
        Folded,          ///< built, not yet on the stage
        Unfolding,       ///< banner, buttons, star meter appearing
        Unfolded,        ///< FADE_IN_COMPLETE raised, waiting for the summary
        ShowingSummary,  ///< the panel builds its lines; the buttons do not react
        Armed,           ///< the first released button wins
        FadingOut,       ///< a button was chosen
        Closed           ///< TOUCH_NEXT_BUTTON or TOUCH_RETRY_BUTTON raised
    };

    /// For the stars of this play, clamped to 0..3.
    explicit EndLevelPopup(int stars);
    ~EndLevelPopup() override;

    /// Shows the summary panel at (PANEL_X, PANEL_Y), calls its fadeIn and arms the buttons on its
    /// SCORE_DISPLAY_COMPLETE (once the popup has unfolded, so that a hidden button never acts).
    /// Without a panel the summary counts as complete at once, so the player can always go on.
    /// Only the first call counts; later ones change nothing.
    void displayLevelScoring(std::shared_ptr<EndPanelTop> panel);
    /// The same with the panel registered for the level's class ("QuizzLevel" ->
    /// "QuizzLevelEndPanelTop", see EndPanelTop::create).
    void displayLevelScoring(const std::string& levelClassName, Level& level);

    int stars() const { return _stars; }
    Phase phase() const { return _phase; }
    /// True once FADE_IN_COMPLETE has been raised.
    bool unfolded() const { return _unfolded; }
    /// True while a released button is acted upon.
    bool armed() const { return _phase == Phase::Armed; }

    engine::Image* banner() const { return _banner.get(); }
    ButtonNext* nextButton() const { return _next.get(); }
    ButtonRoundBack* retryButton() const { return _retry.get(); }
    WorldMapPopupStars* starMeter() const { return _starMeter.get(); }
    /// The summary panel shown, or null.
    EndPanelTop* panel() const { return _panel.get(); }

    /// {"stars": n}.
    nlohmann::json state() const;
    /// Registers the `popup` part of `dump state` on a host: the newest popup alive, or null. Each
    /// popup is reported from its construction until it is disposed or destroyed.
    static void installState(engine::Host& host);
    /// The newest popup alive, or null.
    static EndLevelPopup* current();

    void dispose() override;

private:
    int _stars;
    Phase _phase = Phase::Folded;
    bool _unfolded = false;
    bool _summaryComplete = false;
    std::shared_ptr<engine::Image> _banner;
    std::shared_ptr<ButtonNext> _next;
    std::shared_ptr<ButtonRoundBack> _retry;
    std::shared_ptr<WorldMapPopupStars> _starMeter;
    std::shared_ptr<EndPanelTop> _panel;
    /// Ends when the panel's completion has been heard.
    engine::Lifetime _panelListening;
    /// Ends when a button has been chosen.
    engine::Lifetime _buttonsListening;

    void _unfold();
    void _showPieces();
    void _onUnfolded();
    void _onSummaryComplete();
    void _arm();
    void _onButton(const char* event);
};

}  // namespace app
