// The region views of the drag levels on every stage shape: each drawn element's mark lies in the
// map's visible zone, clear of the tray, its validate button and the HUD, and apart from the others,
// for every list of every region of every drag level of the catalogue; and the game puts its snap
// points where the framing says.
#include "DragLevelFixture.h"

#include "app/game/display/Map.h"
#include "app/game/geography/Geography.h"
#include "app/game/levels/drag_level/DragRegionView.h"

#include <cmath>

namespace {

using app::DragRegionView;

struct Screen {
    int width, height;
};

class RegionViewFixture : public DragLevelFixture {
protected:
    /// Enters a level (all unlocked) and checks its first region's snap points against the framing.
    void checkSnapPoints(int index, Screen s) {
        enter(index, s.width, s.height, "en", probe::progress(35));
        ASSERT_NE(level(), nullptr);
        const auto& framed = level()->view();
        ASSERT_TRUE(framed.fits);
        const auto marks = snaps();
        ASSERT_EQ(marks.size(), 6u);
        ASSERT_EQ(framed.marks.size(), 6u);
        const DragRegionView view = level()->regionView();
        std::vector<engine::Point> points;
        // A zoom that finds the map nearly there already leaves it where it is (the world view on a 3:2
        // stage is within 0.01 of the base scale): the marks then stand a few units off the framing.
        const bool zoomed = std::abs(level()->map()->scaleX() - framed.scale) < 1e-3;
        for (std::size_t i = 0; i < marks.size(); ++i) {
            if (zoomed) {
                EXPECT_NEAR(marks[i].x, framed.marks[i].x, 2.5) << marks[i].element;
                EXPECT_NEAR(marks[i].y, framed.marks[i].y, 2.5) << marks[i].element;
            }
            EXPECT_TRUE(view.fits({marks[i].x, marks[i].y}, level()->regions()[0]->padding, framed.markScale))
                << marks[i].element;
            points.push_back({marks[i].x, marks[i].y});
        }
        EXPECT_TRUE(DragRegionView::distinct(points, framed.markScale));
        if (s.width != 480) {
            EXPECT_TRUE(zoomed) << "the map took the framed scale";
        }
        const auto tray = level()->tray()->getBounds(nullptr);
        for (const auto& h : hints()) {
            EXPECT_GE(h.x, tray.x) << h.element;
            EXPECT_LE(h.x, tray.right()) << h.element;
            EXPECT_NEAR(h.y, 768 + app::HintsContainer::HINTS_Y_POSITION, 0.5) << h.element;
        }
    }
};

class RegionViewTest : public RegionViewFixture, public ::testing::WithParamInterface<Screen> {};

// Every list of every region of every drag level, at this screen's stage, with the obstacles of a
// live drag level.
TEST_P(RegionViewTest, EveryListOfTheCatalogueFitsItsRegionView) {
    const Screen s = GetParam();
    enter(0, s.width, s.height);
    ASSERT_NE(level(), nullptr);
    const DragRegionView view = level()->regionView();
    ASSERT_GE(view.obstacles().size(), 5u) << "tray, validate button, mascot, pause button, turn counter";

    auto& geo = app::Geography::instance();
    const auto catalogue = shippedCatalogue();
    int lists = 0, moved = 0, smaller = 0;
    for (std::size_t i = 0; i < catalogue["levels"].size(); ++i) {
        const auto& record = catalogue["levels"][i];
        if (record["gameplay"] != "Drag") continue;
        EXPECT_EQ(app::DragLevel::checkRecord(record), "") << "level " << i;
        for (int r = 0; r < record["nbQuestions"].get<int>(); ++r) {
            const auto& region = record["regions"][static_cast<std::size_t>(r)];
            const auto* regionRecord = geo.getElementByType(region["name"].get<std::string>(), "RE");
            ASSERT_NE(regionRecord, nullptr);
            for (const auto& list : region["elements"]) {
                std::vector<DragRegionView::Place> places;
                for (const auto& name : list) {
                    const auto* e = geo.getElement(name.get<std::string>());
                    ASSERT_NE(e, nullptr) << name;
                    const auto p = nlohmann::json::parse(e->position);
                    places.push_back({name.get<std::string>(), p[0].get<double>(), p[1].get<double>()});
                }
                const auto framed = view.frame(*regionRecord, places);
                ++lists;
                moved += framed.regionOwn ? 0 : 1;
                const std::string at = "level " + std::to_string(i) + " region " + std::to_string(r) + " (" +
                                       regionRecord->name + ")";
                ASSERT_TRUE(framed.fits) << at;
                ASSERT_EQ(framed.marks.size(), places.size()) << at;
                for (std::size_t k = 0; k < places.size(); ++k)
                    EXPECT_TRUE(view.fits(framed.marks[k], regionRecord->padding, framed.markScale))
                        << at << ": " << places[k].name << " at " << framed.marks[k].x << ", "
                        << framed.marks[k].y;
                EXPECT_TRUE(DragRegionView::distinct(framed.marks, framed.markScale)) << at;
                EXPECT_GE(framed.markScale, DragRegionView::MIN_MARK_SCALE) << at;
                smaller += framed.markScale < 1 ? 1 : 0;
                if (framed.regionOwn) {
                    EXPECT_EQ(framed.frame.longitudeWidth, regionRecord->longitudeWidth) << at;
                } else {
                    // Never more than the zoom allows.
                    EXPECT_GE(framed.frame.longitudeWidth, app::Map::ZOOM_LONGITUDE_WIDTH / 2 - 1e-6) << at;
                }
            }
        }
    }
    EXPECT_EQ(lists, 36) << "twelve drag levels of three regions";
    RecordProperty("moved", moved);
    RecordProperty("smallerMarks", smaller);
    EXPECT_LE(smaller, 1) << "smaller marks stay the exception";
}

// The level zooms where the framing says: the snap points of the first region stand at the framed
// marks, each one fits, and the tray's hints lie in the tray.
TEST_P(RegionViewTest, TheSnapPointsStandWhereTheFramingPutsThem) {
    checkSnapPoints(0, GetParam());
}

// Views that move: North America at 4:3 (its marks drawn smaller), Africa at 16:9.
TEST_F(RegionViewFixture, MovedViewsPutTheSnapPointsWhereTheFramingSays) {
    for (const auto& [index, s] : {std::pair{15, Screen{1024, 768}}, std::pair{12, Screen{1136, 640}}}) {
        SCOPED_TRACE(index);
        checkSnapPoints(index, s);
        EXPECT_FALSE(level()->view().regionOwn);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, RegionViewTest,
                         ::testing::Values(Screen{1024, 768}, Screen{1136, 640}, Screen{2048, 1536},
                                           Screen{480, 320}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The framing itself, on a plain stage without obstacles.
TEST(DragRegionViewRules, TheRegionsOwnViewIsKeptWhenItsMarksFit) {
    auto& geo = app::Geography::instance();
    (void)geo;
    app::GeographyElement region;
    region.name = "test";
    region.position = "[0,0]";
    region.longitudeWidth = 40;
    const DragRegionView view(1024, 768);
    // Two places near the centre, far apart enough.
    const auto framed = view.frame(region, {{"a", -10, 0}, {"b", 10, 5}});
    EXPECT_TRUE(framed.fits);
    EXPECT_TRUE(framed.regionOwn);
    EXPECT_DOUBLE_EQ(framed.frame.longitudeWidth, 40);
    EXPECT_NEAR(framed.marks[0].x, 512 - 10 * 4096 / 360.0 * view.scaleFor(40), 0.01);
}

TEST(DragRegionViewRules, AMarkOutOfViewMovesTheViewAtTheSameScaleWhenThatIsEnough) {
    app::GeographyElement region;
    region.name = "test";
    region.position = "[0,0]";
    region.longitudeWidth = 40;
    const DragRegionView view(1024, 768);
    // 38 degrees east lies beyond the right margin of a view 40 degrees either side.
    const auto framed = view.frame(region, {{"a", 38, 0}, {"b", 0, 0}});
    ASSERT_TRUE(framed.fits);
    EXPECT_FALSE(framed.regionOwn);
    EXPECT_NEAR(framed.scale, view.scaleFor(40), 1e-9) << "moved, not widened";
    EXPECT_GT(framed.frame.longitude, 0) << "the view moves east";
    EXPECT_LE(framed.marks[0].x, 1024 - app::Map::VISIBILITY_PADDING_RIGHT);
}

TEST(DragRegionViewRules, MarksTooFarApartForTheStageWidenTheView) {
    app::GeographyElement region;
    region.name = "test";
    region.position = "[0,0]";
    region.longitudeWidth = 30;
    const DragRegionView view(1024, 768);
    const auto framed = view.frame(region, {{"a", -29, 0}, {"b", 29, 0}});
    ASSERT_TRUE(framed.fits);
    EXPECT_FALSE(framed.regionOwn);
    EXPECT_GT(framed.frame.longitudeWidth, 30);
    EXPECT_NEAR(framed.frame.longitude, 0, 1) << "hardly moved";
}

TEST(DragRegionViewRules, MarksThatWouldOverlapZoomInJustEnough) {
    app::GeographyElement region;
    region.name = "test";
    region.position = "[0,0]";
    region.longitudeWidth = 60;
    const DragRegionView view(1024, 768);
    const auto framed = view.frame(region, {{"a", 0, 0}, {"b", 3.5, 0}});
    ASSERT_TRUE(framed.fits);
    EXPECT_FALSE(framed.regionOwn);
    EXPECT_LT(framed.frame.longitudeWidth, 60);
    EXPECT_GE(std::hypot(framed.marks[0].x - framed.marks[1].x, framed.marks[0].y - framed.marks[1].y),
              DragRegionView::MIN_MARK_DISTANCE);
}

TEST(DragRegionViewRules, AMarkUnderAnObstacleMovesTheView) {
    app::GeographyElement region;
    region.name = "test";
    region.position = "[0,0]";
    region.longitudeWidth = 40;
    // A tray across the bottom middle.
    const DragRegionView view(1024, 768, {{212, 592, 600, 176}});
    const auto own = DragRegionView(1024, 768).frame(region, {{"low", 0, -20}});
    ASSERT_TRUE(own.regionOwn);
    ASSERT_GT(own.marks[0].y, 592 - DragRegionView::MARK_RADIUS) << "the place lies under the tray";
    const auto framed = view.frame(region, {{"low", 0, -20}});
    ASSERT_TRUE(framed.fits);
    EXPECT_FALSE(framed.regionOwn);
    EXPECT_TRUE(view.fits(framed.marks[0], region.padding));
}

TEST(DragRegionViewRules, MarksThatCannotBePartedKeepTheOwnViewAndSaySo) {
    app::GeographyElement region;
    region.name = "test";
    region.position = "[0,0]";
    region.longitudeWidth = 40;
    const DragRegionView view(1024, 768);
    // The same place twice can never be parted.
    const auto framed = view.frame(region, {{"a", 5, 5}, {"b", 5, 5}});
    EXPECT_FALSE(framed.fits);
    EXPECT_TRUE(framed.regionOwn);
}

}  // namespace
