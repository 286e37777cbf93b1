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
    /// The difficulty of each level of the catalogue (mean difficulty of the elements it asks).
    std::vector<double> levelDifficulties;
    bool ok() const { return errors.empty(); }
};

/// Proves the game's content complete and consistent: every name a level or a translation uses is
/// known, every element and region has a text in the five languages, capitals and reference points
/// lie in their countries, drag levels fit their region views, every picture exists at both scales,
/// every country has a shape and small ones a usable touch area, every shape has a display name,
/// every country names itself when its capital is tapped, neighbouring shapes are painted in
/// different colours, difficulties follow their rule, rounds ask only elements of their continent,
/// the catalogue follows the gameplays' rules and grows harder level after level, and the
/// application directory carries the content's licences.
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
    /// At the base view a finger lands this far (stage units) around the point it aims at.
    static constexpr double FINGER_SLACK = 3;
    /// Outlines closer than this (map-local units, about 100 m) touch.
    static constexpr double TOUCH_DISTANCE = 0.01;
    /// A difficulty score this close to a threshold may fall either side (float outlines).
    static constexpr double SCORE_TOLERANCE = 0.005;

    struct Options {
        /// Hold the catalogue to the shipped form: 36 levels starting with the fixed first eight.
        bool shippedCatalogue = true;
        /// Ask every country and every monument and mountain somewhere in the campaign.
        bool completeCampaign = true;
    };

    explicit ContentCheck(Options options) : _options(options) {}
    ContentCheck() : ContentCheck(Options{}) {}

    ContentReport run(const ContentData& data) const;

private:
    Options _options;
};

}  // namespace geo_content
