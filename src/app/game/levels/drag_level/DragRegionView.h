#pragma once

#include "app/game/display/RegionFrame.h"
#include "app/game/geography/GeographyElement.h"

#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

#include <string>
#include <vector>

namespace app {

/// Frames a region of the drag level so that every mark of its elements can be seen and reached on
/// the stage the game runs on. A mark fits when its centre lies in the map's visible zone (the stage
/// less the region's padding, or the map's default margins) and its disc stays clear of the pieces
/// drawn over the map at the bottom and in the corners (the tray, its validate button, the HUD); two
/// marks must lie at least a mark's width apart.
///
/// The region's own view is kept whenever its marks fit there. Otherwise the view moves as little as
/// possible at the same scale; failing that it widens step by step (a wide stage shows less
/// latitude), or it zooms in just enough to part marks that would overlap. Only when nothing fits
/// are the marks of the view drawn a little smaller (down to MIN_MARK_SCALE).
class DragRegionView {
public:
    /// The drawn mark's radius; its disc is 50 across.
    static constexpr float MARK_RADIUS = 25;
    /// Closer than this, two marks overlap.
    static constexpr float MIN_MARK_DISTANCE = 2 * MARK_RADIUS;
    /// Each widening divides the scale by this.
    static constexpr double SCALE_STEP = 1.02;
    /// The widest view tried is the region's scale divided by this.
    static constexpr double MAX_WIDENING = 4;
    /// The marks of a crowded view may be drawn this much smaller, in steps of MARK_SCALE_STEP.
    static constexpr float MIN_MARK_SCALE = 0.9f;
    static constexpr float MARK_SCALE_STEP = 0.05f;

    /// One element's place.
    struct Place {
        std::string name;
        double longitude = 0;
        double latitude = 0;
    };

    struct Result {
        /// The view to zoom to (the region's own when `regionOwn`).
        RegionFrame frame;
        /// The map's scale once zoomed.
        double scale = 0;
        bool regionOwn = true;
        /// False when no view could fit every mark (the region's own is then kept).
        bool fits = false;
        /// Where each place's mark stands once zoomed, in the order given, in stage units.
        std::vector<engine::Point> marks;
        /// The scale the marks are drawn at.
        float markScale = 1;
    };

    /// `obstacles`: what covers the map, in stage units.
    DragRegionView(float stageWidth, float stageHeight, std::vector<engine::Rectangle> obstacles = {});

    /// The view for a region record's marks.
    Result frame(const GeographyElement& region, const std::vector<Place>& places) const;

    /// Whether a mark (drawn at `markScale`) at `point` fits with the region's `padding`.
    bool fits(engine::Point point, const RegionPadding& padding, float markScale = 1) const;
    /// The visible zone of a padding (the stage less its margins).
    engine::Rectangle visibleZone(const RegionPadding& padding) const;
    /// Whether the marks (drawn at `markScale`) lie a mark's width apart at least.
    static bool distinct(const std::vector<engine::Point>& marks, float markScale = 1);

    /// The scale at which 2 x `longitudeWidth` degrees fill the stage width, no larger than the
    /// scale at which 45 degrees do (the zoom's limit).
    double scaleFor(double longitudeWidth) const;
    /// The half-width of a view of that scale.
    double longitudeWidthFor(double scale) const;

    const std::vector<engine::Rectangle>& obstacles() const { return _obstacles; }

private:
    Result _frame(const GeographyElement& region, const std::vector<Place>& places, float markScale) const;
    bool _clear(engine::Point point, float markScale) const;
    /// The smallest shift of the marks that makes them all fit, if any.
    bool _bestShift(const std::vector<engine::Point>& marks, const engine::Rectangle& zone, float markScale,
                    engine::Point& shift) const;

    float _width;
    float _height;
    std::vector<engine::Rectangle> _obstacles;
};

}  // namespace app
