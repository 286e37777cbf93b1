/*
 * Checks the map's geometry from degrees to pixels. projectLocal turns longitude and latitude into
 * map units, getPlanar carries them on to the stage through the map's present position and scale,
 * and the art repeats the same placement in device pixels. The tests compare these steps with
 * closed formulas, with their own inverses and with each other, in the base view and zoomed. Where
 * a zoom is involved, settle has to succeed before anything is measured, as stage points shift
 * while the animation runs. The last tests cover tile layout, pausing, and leaving the stage.
 */
#include "MapWorld.h"

#include "app/game/display/EarthMap.h"

#include "framework/events/WheelHandler.h"

#include <cmath>
#include <numbers>

using app::Map;
using maptest::MapWorld;

namespace {

TEST(MapProjection, TheEquatorAtGreenwichIsOneUnitBelowTheMiddleAndBack) {
    const engine::Point p = Map::projectLocal(0, 0);
    EXPECT_FLOAT_EQ(p.x, Map::MAP_WIDTH / 2);
    // The vertical offset of one unit is part of the projection, so unprojectLocal has to take it
    // off again for the equator to come back as 0.
    EXPECT_FLOAT_EQ(p.y, Map::MAP_HEIGHT / 2 + 1);
    // Starts from values that are wrong for this point, so an output left unwritten would fail.
    double lon = 99, lat = 99;
    Map::unprojectLocal(p.x, p.y, lon, lat);
    EXPECT_NEAR(lon, 0, 1e-12);
    EXPECT_NEAR(lat, 0, 1e-12);

    MapWorld world;
    const engine::Point stage = world.map->getPlanar(0, 0);
    const engine::Point back = world.map->getLongLat(stage.x, stage.y);
    // Looser than the check above, because this round trip also passes through the map's scale and
    // position on the stage.
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 0, 1e-3);
}

TEST(MapProjection, RoundTripsAndEdges) {
    struct Case {
        double lon, lat;
    };
    // Both sides of the 180th meridian are listed because each must come back with its own sign:
    // -180 may not turn into 180, although they are the same meridian.
    const Case cases[] = {{-180, 0},        {180, 0},   {2.35, 48.86}, {-58.38, -34.6},
                          {149.13, -35.28}, {-170, 80}, {170, -80}};
    for (const Case& c : cases) {
        const engine::Point p = Map::projectLocal(c.lon, c.lat);
        double lon, lat;
        Map::unprojectLocal(p.x, p.y, lon, lat);
        EXPECT_NEAR(lon, c.lon, 1e-3) << c.lon << "," << c.lat;
        EXPECT_NEAR(lat, c.lat, 1e-3) << c.lon << "," << c.lat;
    }
    // The edges are the same at other latitudes: x depends on longitude alone.
    EXPECT_FLOAT_EQ(Map::projectLocal(-180, 10).x, 0);
    EXPECT_FLOAT_EQ(Map::projectLocal(180, 10).x, Map::MAP_WIDTH);
    // North is up.
    EXPECT_LT(Map::projectLocal(0, 60).y, Map::projectLocal(0, -60).y);
}

TEST(MapDistance, KnownDistancesAlongTheGreatCircle) {
    MapWorld world;
    struct Case {
        const char* what;
        double lon1, lat1, lon2, lat2, km;
    };
    // The expected lengths are rounded, hence the one per cent allowed below. In the Fiji row the
    // longitudes differ by about 350 degrees one way and under 10 the other, so a plain
    // subtraction would give the wrong route.
    const Case cases[] = {
        {"Paris - Madrid", 2.3522, 48.8566, -3.7038, 40.4168, 1054},
        {"Paris - Tokyo", 2.3522, 48.8566, 139.6917, 35.6895, 9710},
        // Suva to Apia, the short way across the 180th meridian.
        {"Fiji - Samoa", 178.4419, -18.1416, -171.7518, -13.8333, 1150},
        {"Oslo - Helsinki, at 60 degrees north", 10.7522, 59.9139, 24.9384, 60.1699, 786},
        {"one place", 12.5, 41.9, 12.5, 41.9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double exact = Map::greatCircleKm(c.lon1, c.lat1, c.lon2, c.lat2);
        // The added 1e-9 serves the row of length 0, where one per cent leaves no room for
        // rounding.
        EXPECT_NEAR(exact, c.km, c.km * 0.01 + 1e-9);
        // Through the stage points of the two places, as the precision level measures a touch.
        const engine::Point a = world.map->getPlanar(c.lon1, c.lat1),
                            b = world.map->getPlanar(c.lon2, c.lat2);
        // Allows half a kilometre because the places are first turned into stage points and back,
        // which costs some precision. The reverse direction must give the same length.
        EXPECT_NEAR(world.map->getDistanceKm(a, b), exact, 0.5);
        EXPECT_NEAR(world.map->getDistanceKm(b, a), exact, 0.5);
    }
    // Half the circumference between antipodes.
    EXPECT_NEAR(Map::greatCircleKm(0, 0, 180, 0), Map::EARTH_CIRCUMFERENCE / 2, 1e-6);
    // At a pole the longitude has no effect, so pole to pole is half the circumference whatever
    // the two longitudes are.
    EXPECT_NEAR(Map::greatCircleKm(-30, 90, 150, -90), Map::EARTH_CIRCUMFERENCE / 2, 1e-6);
}

TEST(MapDistance, ALocalUnitMeasuresLessTowardsThePoles) {
    // Mercator stretches both axes by 1 / cos(latitude): a local unit is worth cos(latitude) of its
    // length at the equator, in both directions.
    MapWorld world;
    // Length of one map unit at the equator, where the full width of the map is one trip round the
    // globe.
    const double unitKm = Map::EARTH_CIRCUMFERENCE / Map::MAP_WIDTH;
    for (double lat : {0.0, 35.0, -60.0, 70.0}) {
        const engine::Point local = Map::projectLocal(10, lat);
        for (engine::Point step : {engine::Point{1, 0}, engine::Point{0, 1}}) {
            const engine::Point a = world.map->localToGlobal(local);
            const engine::Point b = world.map->localToGlobal(local + step);
            // At -60 degrees the cosine is 0.5, so a step of one unit is worth half of what it is
            // at the equator. The sign of the latitude makes no difference.
            const double expected = unitKm * std::cos(lat * std::numbers::pi / 180);
            EXPECT_NEAR(world.map->getDistanceKm(a, b), expected, expected * 0.01) << lat;
        }
    }
    // getDistancePx still measures the flat picture, in stage units.
    const engine::Point paris{2.3522f, 48.8566f}, buenosAires{-58.3816f, -34.6037f};
    const engine::Point a = world.map->getPlanar(paris.x, paris.y),
                        b = world.map->getPlanar(buenosAires.x, buenosAires.y);
    // The two measures take different input: getDistancePx takes longitude and latitude,
    // getDistanceKm takes stage points.
    EXPECT_NEAR(world.map->getDistancePx(paris, buenosAires), std::hypot(a.x - b.x, a.y - b.y), 1e-3);
}

TEST(MapInitialScaling, FitsTheStageHeightAddsTheSouthernShareAndCentres) {
    // 1024 x 768 and a wide 1136 x 640 screen.
    for (auto [sw, sh] : {std::pair{1024, 768}, std::pair{1136, 640}}) {
        MapWorld world(sw, sh);
        const float W = world.W();
        // 768 / 4096 = 0.1875, the scale at which the whole square map is as tall as the stage.
        const float fitted = 768.0f / 4096;
        const float y83 = static_cast<float>(Map::projectLocal(0, Map::LATITUDE_VERTICAL_LIMIT).y) * fitted;
        // The limit latitude falls at about 726 on the fitted map. The remaining 42 units, as a
        // share of 726, add about 0.058, which gives 0.2458.
        const float expected = fitted + (768 - y83) / y83;
        EXPECT_NEAR(world.map->scaleX(), expected, 1e-5) << sw;
        EXPECT_NEAR(world.map->scaleX(), 0.2458, 1e-3);
        EXPECT_EQ(world.map->scaleY(), world.map->scaleX());
        // Whole units only: at width 1024 the map is about 1006.6 wide, the rest of 17.4 is cut to
        // 17, and the shift halves that to 8.
        EXPECT_EQ(world.map->x(), static_cast<float>(static_cast<int>(W - 4096 * world.map->scaleX()) >> 1))
            << sw;
        EXPECT_EQ(world.map->y(), 0);

        app::Zoom& z = world.zoom();
        ASSERT_TRUE(z.baseScale());
        EXPECT_EQ(*z.baseScale(), world.map->scaleX());
        EXPECT_EQ(z.basePosition(), (engine::Point{world.map->x(), 0}));
        // 45 degrees of longitude fill the stage at the largest zoom.
        EXPECT_NEAR(z.maxScale() * 4096 / 8, W, 0.01) << sw;
        // The limits are kept in map units and not stage units. The map is narrower than the stage
        // here, so the left limit is negative: the stage edge lies outside the picture.
        EXPECT_NEAR(*z.minX, world.map->globalToLocal({0, 0}).x, 1e-3);
        EXPECT_NEAR(*z.maxX, world.map->globalToLocal({W, 0}).x, 1e-3);
        EXPECT_EQ(*z.minY, 0);
        EXPECT_NEAR(*z.maxY, 768 / world.map->scaleX(), 1e-2);

        // The map art lies over the picture, and remembers that place.
        app::MapCountries& art = world.art();
        // The art works in device pixels, so the map's scale and position are multiplied by this
        // factor before they are compared.
        const float csf = world.host.stage().contentScaleFactor();
        EXPECT_TRUE(art.visible());
        EXPECT_NEAR(art.scale(), world.map->scaleX() * csf, 1e-6);
        EXPECT_NEAR(art.x(), world.map->x() * csf, 1e-3);
        EXPECT_EQ(art.originalScale, art.scale());
        EXPECT_EQ(art.originalX, art.x());
        EXPECT_TRUE(world.map->wheelHandler()->enabled());
    }
}

TEST(MapInitialScaling, TheArtFollowsTheViewPortOnAHighDensityScreen) {
    MapWorld world(2048, 1536);
    app::MapCountries& art = world.art();
    // The stage stays 1024 x 768 while the screen has twice the pixels each way, hence the factor
    // of 2 here and in the positions below.
    EXPECT_NEAR(art.scale(), world.map->scaleX() * 2, 1e-5);
    const engine::Point paris = world.map->getPlanar(2.3522, 48.8566);
    const engine::Point device = art.localToDevice(Map::projectLocal(2.3522, 48.8566));
    EXPECT_NEAR(device.x, paris.x * 2, 1e-2);
    EXPECT_NEAR(device.y, paris.y * 2, 1e-2);
}

TEST(MapVisibility, EverywhereUntilZoomedThenTheStageLessItsMargins) {
    MapWorld world;
    // In the base view the margins do not apply, so points near the edges of the map count as
    // visible too.
    EXPECT_TRUE(world.map->isPointVisible(-179, 80));
    EXPECT_TRUE(world.map->isPointVisible(170, -80));

    const engine::Point paris = world.map->getPlanar(2.35, 48.85);
    world.map->zoomTo(paris);
    ASSERT_TRUE(world.settle());
    // The margins matter only once the map is zoomed, so the checks below would mean nothing
    // without this.
    ASSERT_TRUE(world.zoom().zoomed());
    EXPECT_TRUE(world.map->isPointVisible(2.35, 48.85));
    EXPECT_FALSE(world.map->isPointVisible(140, 35));
    // A point 100 stage units inside the left edge: outside the default margin of 105, inside one of 50.
    const engine::Point ll = world.map->getLongLat(100, 384);
    EXPECT_FALSE(world.map->isPointVisible(ll.x, ll.y));
    // Only the left margin is changed, and the padding has to be handed over again after each edit
    // for the map to use it.
    app::RegionPadding padding;
    padding.left = 50;
    world.map->setVisibilityPadding(padding);
    EXPECT_TRUE(world.map->isPointVisible(ll.x, ll.y));
    // A zero margin counts as missing.
    padding.left = 0;
    // The default of 105 applies again, so the point at 100 is hidden. A margin of 0 cannot be
    // used to reach the very edge of the stage.
    world.map->setVisibilityPadding(padding);
    EXPECT_FALSE(world.map->isPointVisible(ll.x, ll.y));
}

TEST(MapBounds, CountryBoundsNowAndInTheBaseViewAndBaseViewPositions) {
    MapWorld world;
    const engine::Rectangle base = world.map->getCountryMCBounds("france");
    ASSERT_FALSE(base.isEmpty());
    EXPECT_TRUE(base.contains(world.map->getPlanar(2.35, 48.85)));
    // Metropolitan France only: French Guiana is far outside.
    EXPECT_FALSE(base.contains(world.map->getPlanar(-53, 4)));
    // An unknown name gives an empty rectangle and not an error, so callers have to check isEmpty.
    EXPECT_TRUE(world.map->getCountryMCBounds("atlantis").isEmpty());

    const engine::Point paris = world.map->getPlanar(2.35, 48.85);
    world.map->zoomToCountry("france");
    ASSERT_TRUE(world.settle());
    const engine::Rectangle zoomed = world.map->getCountryMCBounds("france");
    EXPECT_GT(zoomed.width, base.width * 3);
    // The second argument asks for the bounds as they would be in the base view, although the map
    // is zoomed.
    const engine::Rectangle again = world.map->getCountryMCBounds("france", true);
    EXPECT_NEAR(again.x, base.x, 1e-3);
    EXPECT_NEAR(again.width, base.width, 1e-3);
    // The art is back where the zoom left it.
    EXPECT_NEAR(world.map->getCountryMCBounds("france").width, zoomed.width, 1e-3);

    const engine::Point parisNow = world.map->getPlanar(2.35, 48.85);
    // Takes a point of the present view and tells where the same place lies on the stage in the
    // base view.
    const engine::Point parisBase = world.map->getOriginalPosInGlobal(parisNow);
    EXPECT_NEAR(parisBase.x, paris.x, 0.01);
    EXPECT_NEAR(parisBase.y, paris.y, 0.01);
    const engine::Point centre = world.map->getOriginalCenterInGlobal(zoomed);
    EXPECT_NEAR(centre.x, base.x + base.width / 2, 0.05);
    EXPECT_NEAR(centre.y, base.y + base.height / 2, 0.05);
    // Nothing moved for the computation.
    EXPECT_EQ(world.map->getPlanar(2.35, 48.85), parisNow);
}

TEST(EarthMapTiles, TwoByTwoWithTheOverlapsAndTheWholeSquareAsBounds) {
    // No textures are given: the layout has to follow from the tile numbers alone.
    app::EarthMap earth(app::EarthMap::Tiles{});
    EXPECT_EQ(earth.tileRect(0), (engine::Rectangle{0, 0, 2048, 2048}));
    // Tiles run left to right, then down. The second column and row start 0.18 early, so
    // neighbours overlap slightly.
    EXPECT_FLOAT_EQ(earth.tileRect(1).x, 2048 - 0.18f);
    EXPECT_FLOAT_EQ(earth.tileRect(1).y, 0);
    EXPECT_FLOAT_EQ(earth.tileRect(2).x, 0);
    EXPECT_FLOAT_EQ(earth.tileRect(2).y, 2048 - 0.18f);
    EXPECT_FLOAT_EQ(earth.tileRect(3).x, 2048 - 0.18f);
    EXPECT_FLOAT_EQ(earth.tileRect(3).y, 2048 - 0.18f);
    // Two tiles of 2048 with the overlap would end at 4095.82, so the bounds have to be the full
    // square and not the sum of the tiles.
    EXPECT_EQ(earth.getBounds(&earth), (engine::Rectangle{0, 0, 4096, 4096}));
}

TEST(MapLifecycle, LeavingTheStageStopsListeningAndHidesTheArt) {
    MapWorld world;
    const engine::Point paris = world.map->getPlanar(2.3522, 48.8566);
    EXPECT_EQ(world.tap(paris), "france");
    // Paused, the animation stands still and no country can be tapped; resumed, both come back.
    world.map->zoomTo(paris);
    // One frame puts the map in mid-zoom, so the pause has an animation to hold and resume has one
    // to finish.
    world.host.advanceFrame();
    world.map->pause();
    const float scale = world.map->scaleX();
    world.host.advanceFrames(20);
    EXPECT_EQ(world.map->scaleX(), scale);
    EXPECT_FALSE(world.art().visible());
    world.map->resume();
    EXPECT_TRUE(world.art().visible());
    ASSERT_TRUE(world.settle());
    EXPECT_TRUE(world.zoom().zoomed());

    auto keep = world.map;
    world.root->removeChild(world.map.get());
    EXPECT_FALSE(world.art().visible());
    EXPECT_FALSE(world.map->wheelHandler()->enabled());
    // The art is shared and can outlive the map, so a listener left on it would call into a map
    // that is no longer there.
    EXPECT_FALSE(world.art().hasEventListener(app::MapCountries::TOUCH));
    // A map disposed while a country blinks leaves nothing that calls into it.
    world.root->addChild(world.map);
    EXPECT_TRUE(world.art().visible());
    world.map->showCountry("france", world.art().getCountryImage("france"));
    world.root->removeChild(world.map.get(), true);
    world.map.reset();
    // Drops the test's remaining references, so that nothing here keeps the map alive.
    keep.reset();
    // Runs well past the half second a blink lasts, so any callback still scheduled for the map
    // would fire now.
    world.host.advanceTime(1);
}

}  // namespace
