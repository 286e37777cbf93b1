#pragma once

#include <map>
#include <string>
#include <vector>

namespace geo_content {

struct ContentData;

struct ContentReport {
    std::vector<std::string> errors;
    /// Name and value of each count, in print order.
    std::vector<std::pair<std::string, int>> counts;
    bool ok() const { return errors.empty(); }
};

/// Proves the game's content complete and consistent: every name a level or a translation uses is
/// known, every element and region has a text in the five languages, capitals and reference points
/// lie in their countries, drag levels fit their region views, every picture exists at both scales,
/// every country has a shape and small ones a usable touch area, and the catalogue follows the
/// gameplays' rules.
class ContentCheck {
public:
    static constexpr int LEVEL_COUNT = 36;
    static constexpr double NB_ELEMENTS_BY_TURN = 3;
    /// A capital or a landmark may lie this far off its country's 50m outline (coasts, islands).
    static constexpr double POSITION_TOLERANCE_KM = 10;
    /// Snap points closer than this (stage units) on a region view would overlap.
    static constexpr double MIN_SNAP_DISTANCE = 40;
    /// A shape smaller than SMALL_SHAPE_SIZE on both axes at the base view (stage units) is too small
    /// for a finger and needs a touch area at least MIN_TOUCH_SIZE across.
    static constexpr double SMALL_SHAPE_SIZE = 12;
    static constexpr double MIN_TOUCH_SIZE = 36;
    /// On wide screens the region view is shorter; there a snap point must at least be fully on screen.
    static constexpr double WIDE_SCREEN_MARGIN = 30;

    struct Options {
        /// Hold the catalogue to the shipped form: 36 levels starting with the fixed first eight.
        bool shippedCatalogue = true;
    };

    explicit ContentCheck(Options options) : _options(options) {}
    ContentCheck() : ContentCheck(Options{}) {}

    ContentReport run(const ContentData& data) const;

private:
    Options _options;
};

}  // namespace geo_content
