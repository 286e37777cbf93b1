#pragma once

#include "app/game/levels/Level.h"
#include "app/game/levels/drag_level/DragRegionView.h"
#include "app/game/levels/drag_level/RegionAnswers.h"

#include "engine/core/Lifetime.h"
#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Event;
class Image;
}  // namespace engine

namespace app {

class DragLevelScore;
class EndRegionPanel;
class HintsContainer;
class Hint;
class SnapPoint;
struct GeographyElement;

/// The gameplay in which the player puts elements in their places on the map. For each region of
/// the record the map zooms in, six elements are drawn from the region's lists (countries as flags,
/// monuments and mountains as pictures, cities as names) and come in turns of three in the tray at
/// the bottom; the player drags each onto one of the marks standing at the elements' true places and
/// validates. Right hints are ticked and stay, wrong ones are crossed and slide to their places.
/// After each region a panel lists its elements; after the last the map zooms out and the level
/// ends. Stars follow the right answers and the record's thresholds.
///
/// A record it cannot play (unknown region or element, lists of different lengths or not a multiple
/// of 3, a name twice in a list, no thresholds) is refused at construction (std::invalid_argument),
/// so the game screen sends the player back to the world map.
///
/// Each region is framed so that every mark is visible, clear of the tray, its validate button and
/// the HUD, and apart from the others (DragRegionView); the region's own view is kept when it allows.
class DragLevel : public Level {
public:
    /// Bubbling, no payload: raised by the tray's validate button.
    static constexpr const char* VALIDATE_ANSWER = "VALIDATE_ANSWER";
    /// Not bubbling, no payload: a turn's hints are in the tray.
    static constexpr const char* TURN_STARTED = "TURN_STARTED";

    /// Seconds.
    static constexpr double START_REGION_DELAY = 0.5;
    static constexpr double END_DELAY = 1;
    static constexpr double DELAY_AFTER_CORRECTION = 0.15;
    static constexpr double DELAY_AFTER_ANSWER_CHECK = 0.75;
    static constexpr double TURN_SUCCESS_ANIMATION_DURATION = 0.5;
    static constexpr double HINT_MOVE_BACK_DURATION = 0.08;
    static constexpr double HINT_MOVE_CORRECTION_DURATION = 0.5;
    static constexpr double HINT_SNAP_DURATION = 0.03;
    /// From the tray's slide to its hints.
    static constexpr double TRAY_FILL_DELAY = 0.5;
    static constexpr double HINT_FADE_DURATION = 0.2;
    static constexpr int NB_ELEMENTS_BY_TURN = 3;
    /// Ticks and crosses pop this far below a judged hint.
    static constexpr float MARK_OFFSET_Y = 70;
    static constexpr const char* TURN_SUCCESS_SOUND = "snd_game_star";
    /// The region that shows the whole world: no zoom-out after it.
    static constexpr const char* WORLD = "world";

    /// Where the play of a region stands (`dump state` level.step).
    enum class Step {
        Waiting,     ///< before the first region
        Zooming,     ///< the map zooms to the region
        Loading,     ///< the region's pictures load
        Filling,     ///< the tray slides up and fills
        Placing,     ///< the player places the turn's hints
        Judging,     ///< ticks and crosses pop
        Correcting,  ///< the wrong hints slide to their places
        TurnEnd,     ///< the marks leave
        Panel,       ///< the end-of-region panel waits for "next"
        Leaving,     ///< the map zooms out of the region
        Ending,      ///< the closing sequence
        Stopped      ///< time is up: nothing moves on
    };

    DragLevel(std::shared_ptr<Map> map, nlohmann::json& record);
    ~DragLevel() override;

    /// Checks a level record for play; empty when it can be played, else what is wrong.
    static std::string checkRecord(const nlohmann::json& record);

    void launch(bool showTuto = false) override;
    /// Ends a drag in progress, as if the finger had been lifted there, then stops taking touches.
    void pause() override;

    /// The snap point of the region named `name`, or null.
    std::shared_ptr<SnapPoint> getSnapByName(const std::string& name) const;
    /// The region's hints, in the order they were built (turn t uses 3t to 3t + 2).
    const std::vector<std::shared_ptr<Hint>>& hints() const { return _hints; }
    const std::vector<std::shared_ptr<SnapPoint>>& snapPoints() const { return _snapPoints; }
    std::vector<std::shared_ptr<SnapPoint>> enabledSnapPoints() const;
    /// The hints of the current turn, and those of them lying on snap points (in placing order).
    const std::vector<std::shared_ptr<Hint>>& turnHints() const { return _turnHints; }
    const std::vector<std::shared_ptr<Hint>>& placedHints() const { return _placedHints; }
    /// Null until play starts.
    DragLevelScore* scoreHandler() const { return _score.get(); }
    /// One record per started region.
    const std::vector<RegionAnswers>& regionsAnswers() const { return _regionsAnswers; }
    /// The region records played, resolved when play starts.
    const std::vector<const GeographyElement*>& regions() const { return _regions; }
    HintsContainer* tray() const { return _tray.get(); }
    EndRegionPanel* regionPanel() const { return _panel.get(); }
    /// 1-based.
    int currentRegion() const { return _currentRegion; }
    /// 0-based, within the region.
    int currentTurn() const { return _currentTurn; }
    int nbRegions() const { return _nbRegions; }
    int nbElementsByRegions() const { return _nbElementsByRegions; }
    int turnsPerRegion() const { return _nbElementsByRegions / NB_ELEMENTS_BY_TURN; }
    Step step() const { return _step; }
    static const char* stepName(Step step);
    /// How the current region is framed.
    const DragRegionView::Result& view() const { return _view; }

    /// What covers the map where marks must not lie, in stage units: the tray and its validate button
    /// where they rest, and the HUD's pieces.
    std::vector<engine::Rectangle> markObstacles() const;
    /// The framing of the regions on this stage, with the obstacles measured at its first use.
    DragRegionView regionView() const;

    nlohmann::json state() const override;
    void dispose() override;

protected:
    void _startLevel() override;
    void _onTimeUp() override;
    void _end() override;

private:
    struct Drawn {
        std::string name;
        std::string type;
        double longitude = 0;
        double latitude = 0;
    };

    // Regions.
    void _startRegion();
    void _zoomToRegion();
    std::vector<Drawn> _draw();
    void _loadRegion();
    void _onRegionLoaded();
    void _endRegion();
    void _onPanelNext();
    void _finishRegion();
    /// Destroys the region's hints with their pictures and its snap points.
    void _releaseRegion();
    void _nextRegion();
    // Turns.
    void _startTurn();
    void _fillTray();
    void _addDraggableHint(const std::shared_ptr<Hint>& hint);
    // Dragging.
    void _onDragStart(const std::shared_ptr<Hint>& hint);
    void _onDragMoved(const std::shared_ptr<Hint>& hint);
    void _onDragOver(const std::shared_ptr<Hint>& hint);
    void _onDragEnd(const std::shared_ptr<Hint>& hint);
    void _onDropEnter(const std::shared_ptr<SnapPoint>& snap, const engine::DisplayObject* dragged);
    void _onDropExit(const std::shared_ptr<SnapPoint>& snap, const engine::DisplayObject* dragged);
    std::shared_ptr<SnapPoint> _nearestSnap(const Hint& hint) const;
    void _glue(const std::shared_ptr<Hint>& hint, const std::shared_ptr<SnapPoint>& snap,
               double duration = HINT_SNAP_DURATION);
    void _glueToSpot(const std::shared_ptr<Hint>& hint, int slot, double duration = HINT_MOVE_BACK_DURATION);
    void _swap(const std::shared_ptr<Hint>& dragged, const std::shared_ptr<Hint>& occupant);
    void _onHintArrived(Hint& hint);
    void _listenToSnap(const std::shared_ptr<SnapPoint>& snap);
    void _disableSnap(const std::shared_ptr<SnapPoint>& snap);
    engine::Point _onSnapTarget(const Hint& hint, const SnapPoint& snap) const;
    // Judging.
    void _onValidate();
    void _onMarkPopped(engine::Event& e);
    void _correct();
    void _endTurn();
    void _goOn();

    bool _timeUp() const;
    bool _isTurnHint(const Hint* hint) const;
    const nlohmann::json& _regionRecord() const;
    std::string _regionName() const;
    engine::Point _regionPoint(const GeographyElement* region) const;
    void _endPlay();

    int _nbRegions = 0;
    int _nbElementsByRegions = 0;
    int _currentRegion = 1;
    int _currentTurn = 0;
    Step _step = Step::Waiting;
    bool _judging = false;
    bool _ending = false;

    std::vector<const GeographyElement*> _regions;
    std::vector<RegionAnswers> _regionsAnswers;
    std::vector<Drawn> _drawn;
    DragRegionView::Result _view;
    mutable std::vector<engine::Rectangle> _obstacles;
    std::vector<std::shared_ptr<Hint>> _hints;
    std::vector<std::shared_ptr<SnapPoint>> _snapPoints;
    std::vector<std::shared_ptr<Hint>> _turnHints;
    std::vector<std::shared_ptr<Hint>> _placedHints;
    std::vector<std::shared_ptr<Hint>> _validHints;
    std::vector<std::shared_ptr<Hint>> _wrongHints;
    std::weak_ptr<Hint> _dragged;
    std::shared_ptr<HintsContainer> _tray;
    std::unique_ptr<DragLevelScore> _score;
    std::shared_ptr<EndRegionPanel> _panel;
    /// The ticks and crosses of the turn being judged.
    std::vector<std::shared_ptr<engine::Image>> _marks;
    int _marksPopped = 0;
    int _marksExpected = 0;
    int _arrivals = 0;

    /// Every step of the play: delayed calls, tweens' ends, listeners on the map, the geography, the
    /// marks and the panel. Ends with the play.
    engine::Lifetime _play;
    engine::Lifetime _zoomListening;
    engine::Lifetime _loadListening;
    engine::Lifetime _validateListening;
    engine::Lifetime _marksListening;
    engine::Lifetime _panelListening;
    /// The five drag listeners of each hint of the turn, and the drop listeners of each enabled snap.
    std::map<const Hint*, engine::Lifetime> _hintListening;
    std::map<const SnapPoint*, engine::Lifetime> _snapListening;
};

}  // namespace app
