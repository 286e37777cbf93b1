/*
 * Drives the map with simulated touches and checks which country, if any, it reports. A tap takes
 * two paths that have to agree: the map art receives the device pointer and leaves a pending tap
 * naming the country, then the display tree's touch on the map uses that tap up and raises the
 * event. Stage points come from getPlanar and hold only for the current view, so they are computed
 * again after a zoom. The later tests cover the blinking highlight, the silhouette pixels behind
 * it and the loading of the art, which lives in one shared instance that outlasts a single map.
 */
#include "MapWorld.h"

#include "engine/display/Image.h"
#include "engine/render/Texture.h"

#include <SDL.h>

using app::Map;
using maptest::MapWorld;
using maptest::Place;

namespace {

// Capitals on every continent, inland points of large countries and a few small states.
const Place PLACES[] = {
    {"Paris", 2.3522, 48.8566, "france"},
    {"Buenos Aires", -58.4516, -34.6137, "argentina"},
    {"Nairobi", 36.8219, -1.2921, "kenya"},
    {"Tokyo", 139.7017, 35.6895, "japan"},
    {"Canberra", 149.13, -35.2809, "australia"},
    {"Ottawa", -75.6972, 45.4215, "canada"},
    {"Brasilia", -47.8825, -15.7942, "brazil"},
    {"Cairo", 31.2357, 30.0444, "egypt"},
    {"Beijing", 116.4074, 39.9042, "china"},
    {"New Delhi", 77.209, 28.6139, "india"},
    {"Moscow", 37.6173, 55.7558, "russia"},
    {"Mexico City", -99.1332, 19.4326, "mexico"},
    {"Wellington", 175.2, -40.8, "new_zealand"},
    {"Bamako", -8.0029, 12.6392, "mali"},
    {"Madrid", -3.7038, 40.4168, "spain"},
    {"Luxembourg", 6.1296, 49.7116, "luxembourg"},
    {"Singapore", 103.8198, 1.3521, "singapore"},
    {"Valletta", 14.45, 35.89, "malta"},
    {"Andorra la Vella", 1.5218, 42.5063, "andorra"},
    {"Doha", 51.35, 25.25, "qatar"},
    {"Kigali", 30.0619, -1.9441, "rwanda"},
    {"Lesotho", 28.2336, -29.61, "lesotho"},
};

// Each place goes through a full cycle of tap, zoom in, tap and zoom out, so one map serves the
// whole table and an error left behind by one place would show up at the next.
TEST(MapTaps, EveryPlaceNamesItsCountryAtTheBaseViewAndAtTheLargestZoom) {
    MapWorld world;
    for (const Place& p : PLACES) {
        const engine::Point at = world.map->getPlanar(p.longitude, p.latitude);
        EXPECT_EQ(world.tap(at), p.country) << p.label << " at the base view";

        world.map->zoomTo(at, 10);  // 20 degrees wide: beyond the largest zoom, which caps it
        // The zoom has to finish before the tap: a tap during the animation stops it and names no
        // country.
        ASSERT_TRUE(world.settle()) << p.label;
        EXPECT_FLOAT_EQ(world.map->scaleX(), world.zoom().maxScale()) << p.label;
        // The zoom moved the map, so the earlier stage point no longer lies on the place.
        const engine::Point zoomed = world.map->getPlanar(p.longitude, p.latitude);
        EXPECT_EQ(world.tap(zoomed), p.country) << p.label << " zoomed in";

        // Returns to the base view, which the next place's first tap relies on.
        world.map->zoomOut({world.W() / 2, 384});
        ASSERT_TRUE(world.settle()) << p.label;
        EXPECT_FLOAT_EQ(world.map->scaleX(), *world.zoom().baseScale()) << p.label;
    }
}

TEST(MapTaps, OtherScreensAndPixelDensitiesNameTheSameCountries) {
    // Three shapes of screen: 3:2, 4:3 at a high density, and about 16:9. Each gets its own world,
    // because the map's scale and the art's device position are set up from the screen size.
    for (auto [sw, sh] : {std::pair{480, 320}, std::pair{2048, 1536}, std::pair{1136, 640}}) {
        MapWorld world(sw, sh);
        for (const Place& p : PLACES) {
            const engine::Point at = world.map->getPlanar(p.longitude, p.latitude);
            EXPECT_EQ(world.tap(at), p.country) << p.label << " on " << sw << "x" << sh;
        }
    }
}

TEST(MapTaps, TheEventCarriesTheStagePointAndBubbles) {
    MapWorld world;
    const engine::Point tokyo = world.map->getPlanar(139.7017, 35.6895);
    ASSERT_EQ(world.tap(tokyo), "japan");
    // Exactly one event: a tap seen by both the art and the display tree must not be reported
    // twice.
    ASSERT_EQ(world.touches.size(), 1u);
    EXPECT_NEAR(world.touches[0].position.x, tokyo.x, 1e-3);
    EXPECT_NEAR(world.touches[0].position.y, tokyo.y, 1e-3);
}

TEST(MapTaps, TheSeaAnUntouchableMapAndAZoomInProgressRaiseNothing) {
    MapWorld world;
    // Mid-Atlantic, mid-Pacific.
    EXPECT_EQ(world.tap(world.map->getPlanar(-35, 20)), std::nullopt);
    EXPECT_EQ(world.tap(world.map->getPlanar(-140, 0)), std::nullopt);

    const engine::Point paris = world.map->getPlanar(2.3522, 48.8566);
    world.map->setTouchable(false);
    EXPECT_EQ(world.tap(paris), std::nullopt);
    // Touch is switched on again so that in the next part only the running zoom can be what keeps
    // the tap from counting.
    world.map->setTouchable(true);

    world.map->zoomTo(paris);
    world.host.advanceFrame();
    // Confirms that the animation is under way after one frame. Otherwise the tap below would meet
    // a map at rest and the check would be about something else.
    ASSERT_NE(world.zoom().zooming(), 0);
    EXPECT_FALSE(world.art().visible());
    EXPECT_EQ(world.tap(world.map->getPlanar(2.3522, 48.8566)), std::nullopt);
    // The tap stopped the animation where it was and brought the art back over the picture.
    EXPECT_EQ(world.zoom().zooming(), 0);
    EXPECT_TRUE(world.art().visible());
    // The halted zoom left the map at a scale between base and target, so Paris is looked up once
    // more. This second tap meets a map at rest and counts.
    EXPECT_EQ(world.tap(world.map->getPlanar(2.3522, 48.8566)), "france");
}

TEST(MapTaps, APressAndReleaseLessThanTwentyArtUnitsApartOnEachAxis) {
    struct Case {
        float dx, dy;
        bool tap;
    };
    // The limit is strict and applies to each axis by itself: (19, 19) is a tap although its
    // length is about 26.9, while (-20, 5) fails on x alone.
    const Case cases[] = {{0, 0, true},   {19, 0, true},  {0, 19, true},   {19, 19, true}, {-19, -19, true},
                          {20, 0, false}, {0, 20, false}, {-20, 5, false}, {5, -20, false}};
    MapWorld world;
    // Converts the table's art units to stage units. At the base scale of about 0.246, 19 units
    // are about 4.7 stage units and 20 are about 4.9.
    const float s = world.map->scaleX();
    // Deep inside Brazil, where every release of the table still lands on Brazil.
    const engine::Point press = world.map->getPlanar(-52, -10);
    for (const Case& c : cases) {
        // The list collects events over the whole test, so it is emptied for the count below to
        // belong to this case.
        world.touches.clear();
        const engine::Point release{press.x + c.dx * s, press.y + c.dy * s};
        world.host.touchDown(0, press.x, press.y);
        world.host.advanceFrame();
        world.host.touchMove(0, release.x, release.y);
        world.host.advanceFrame();
        world.host.touchUp(0, release.x, release.y);
        world.host.advanceFrame();
        // Lets anything the drag set in motion come to rest, since an animation still running
        // could swallow the next press.
        ASSERT_TRUE(world.settle());
        EXPECT_EQ(world.touches.size(), c.tap ? 1u : 0u) << c.dx << "," << c.dy;
        if (c.tap && !world.touches.empty()) {
            EXPECT_EQ(world.touches[0].country, "brazil");
        }
    }
}

TEST(MapTaps, TheArtTapAndTheMapTouchMustEndLessThanOneStageUnitApart) {
    MapWorld world;
    app::MapCountries& art = world.art();
    const engine::Point paris = world.map->getPlanar(2.3522, 48.8566);
    // The art is fed by hand here, so that its release and the display tree's touch can differ.
    art.detach();
    // The limit is strict here too: 0.9 pairs and exactly 1.0 does not.
    for (auto [offset, paired] :
         {std::pair{0.0f, true}, std::pair{0.9f, true}, std::pair{1.0f, false}, std::pair{3.0f, false}}) {
        world.touches.clear();
        // The same numbers serve as device and stage coordinates because the two coincide in the
        // default world. On a denser screen they would need converting.
        art.onDevicePointerDown(0, paris.x, paris.y);
        art.onDevicePointerUp(0, paris.x, paris.y);
        // The art's release only stores the country. No event is raised until the map's own touch
        // ends.
        EXPECT_TRUE(world.map->hasPendingTap());
        world.host.touchDown(0, paris.x + offset, paris.y);
        world.host.advanceFrame();
        world.host.touchUp(0, paris.x + offset, paris.y);
        world.host.advanceFrame();
        EXPECT_EQ(world.touches.size(), paired ? 1u : 0u) << offset;
        // Paired or not, the stored tap is used up by the touch.
        EXPECT_FALSE(world.map->hasPendingTap()) << offset;
    }
    // A touch without an art tap before it raises nothing.
    world.touches.clear();
    // With the art detached, this tap reaches the display tree only, so no country is pending when
    // the touch ends.
    world.host.tap(paris.x, paris.y);
    EXPECT_TRUE(world.touches.empty());
}

TEST(MapTaps, ASmallCountrysTouchAreaNamesItAndLandBeatsANeighboursArea) {
    MapWorld world;
    // The sea 20 km south of Malta: only Malta's touch area holds it.
    const engine::Point sea = world.map->getPlanar(14.45, 35.65);
    EXPECT_EQ(world.tap(sea), "malta");
    // Rome is Italian land, though close to the Vatican's and San Marino's areas.
    EXPECT_EQ(world.tap(world.map->getPlanar(12.5, 41.85)), "italy");
    // Stops the test here if the record is missing, as the next line dereferences it.
    ASSERT_NE(world.art().country("malta"), nullptr);
    EXPECT_TRUE(world.art().country("malta")->hitbox);
}

TEST(MapTaps, APinchNeverBecomesATap) {
    MapWorld world;
    world.map->setZoomable(true);
    const engine::Point paris = world.map->getPlanar(2.3522, 48.8566);
    world.host.pinch(paris.x, paris.y, 10, 120, 0.3);
    ASSERT_TRUE(world.settle());
    EXPECT_TRUE(world.touches.empty());
    // Proves that the pinch really zoomed. Without this, the empty list of touches could just mean
    // that the gesture was ignored.
    EXPECT_GT(world.map->scaleX(), *world.zoom().baseScale());
    // Released: the art lies over the picture at its new place and size.
    EXPECT_TRUE(world.art().visible());
    EXPECT_NEAR(world.art().scale(), world.map->scaleX(), 1e-5);
    // Projects Paris through the art's own transform and through the map's. Agreement shows that
    // the art was placed again after the release, which the tap below depends on.
    const engine::Point device = world.art().localToDevice(Map::projectLocal(2.3522, 48.8566));
    const engine::Point now = world.map->getPlanar(2.3522, 48.8566);
    EXPECT_NEAR(device.x, now.x, 0.01);
    EXPECT_NEAR(device.y, now.y, 0.01);
    EXPECT_EQ(world.tap(now), "france");
}

TEST(MapHighlight, BlinksFiveTimesInHalfASecondThenRemovesItselfOnce) {
    MapWorld world;
    maptest::EventLog log;
    log.listen(*world.map, {Map::COUNTRY_BLINK_COMPLETE});
    // The test holds its own reference, so the image can still be examined after the map has let
    // go of it.
    auto image = world.art().getCountryImage("japan");
    ASSERT_NE(image, nullptr);
    const app::MapCountry* japan = world.art().country("japan");
    world.map->showCountry("japan", image);
    EXPECT_EQ(image->parent(), world.map.get());
    // The picture sits at the country's bounds in the map's local units, so it moves and scales
    // with the map as its child.
    EXPECT_EQ(image->x(), japan->bounds.x);
    EXPECT_EQ(image->y(), japan->bounds.y);
    // Sampled in the middle of each 100 ms step (frames of 1/60 s).
    const float expected[] = {0.6f, 0, 0.6f, 0, 0.6f};
    double t = 0;
    for (int step = 0; step < 5; ++step) {
        // Runs to 0.05 s, 0.15 s and so on up to 0.45 s. Half a step of distance from each change
        // keeps a one-frame rounding error from reaching the neighbouring step.
        while (t < step * 0.1 + 0.05) {
            world.host.advanceFrame();
            t += world.host.frameTime();
        }
        EXPECT_NEAR(image->alpha(), expected[step], 1e-6) << step;
        EXPECT_EQ(world.map->highlight("japan"), image.get());
        EXPECT_EQ(log.count(Map::COUNTRY_BLINK_COMPLETE), 0);
    }
    // From about 0.45 s to 0.55 s, just past the end of the fifth step.
    world.host.advanceTime(0.1);
    EXPECT_EQ(world.map->highlight("japan"), nullptr);
    EXPECT_EQ(image->parent(), nullptr);
    // Another second, in which a blink that failed to stop would raise its event again.
    world.host.advanceTime(1);
    EXPECT_EQ(log.count(Map::COUNTRY_BLINK_COMPLETE), 1);
}

TEST(MapHighlight, UnknownNamesDoNothingAndHideRemovesAtOnce) {
    MapWorld world;
    maptest::EventLog log;
    log.listen(*world.map, {Map::COUNTRY_BLINK_COMPLETE});
    // Greenland has a shape but no country record.
    auto greenland = world.art().getCountryImage("greenland");
    ASSERT_NE(greenland, nullptr);
    // Having a silhouette is not enough: without a country record the image is never attached.
    world.map->showCountry("greenland", greenland);
    EXPECT_EQ(greenland->parent(), nullptr);
    EXPECT_EQ(world.art().getCountryImage("atlantis"), nullptr);

    auto chile = world.art().getCountryImage("chile");
    world.map->showCountry("chile", chile);
    // Stops in the second step, where the alpha is 0, so the removal has to come from the hide
    // call and not from the blink ending.
    world.host.advanceTime(0.15);
    world.map->hideCountry("chile");
    world.map->hideCountry("peru");
    EXPECT_EQ(chile->parent(), nullptr);
    world.host.advanceTime(1);
    // One completion for the whole sequence: the second that passed after the hide must not add
    // another for the blink that was cut short.
    EXPECT_EQ(log.count(Map::COUNTRY_BLINK_COMPLETE), 1);
}

TEST(MapCountriesArt, SilhouettesAreWhiteAndCoverTheShapesBounds) {
    MapWorld world;
    auto image = world.art().getCountryImage("france");
    ASSERT_NE(image, nullptr);
    const app::MapCountry* france = world.art().country("france");
    EXPECT_NEAR(image->width(), france->bounds.width, 1);
    EXPECT_NEAR(image->height(), france->bounds.height, 1);
    auto* texture = image->texture()->root();
    ASSERT_NE(texture, nullptr);
    SDL_Surface* surface = texture->pixels();
    ASSERT_NE(surface, nullptr);
    const int w = surface->w, h = surface->h;
    // Rows are stepped by pitch and not by width * 4, because a surface may pad its rows. Each
    // pixel takes four bytes, with alpha last.
    const auto pixel = [surface](int x, int y) {
        return static_cast<const std::uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch +
               x * 4;
    };
    // Paris is covered, white; the corner of the box (the Atlantic) is clear.
    const engine::Point paris = Map::projectLocal(2.3522, 48.8566);
    // Texture pixels per map unit. The surface can be denser than the image's size in the map, so
    // positions have to be scaled before they index pixels.
    const float d = w / image->width();
    const int ix = static_cast<int>((paris.x - france->bounds.x) * d),
              iy = static_cast<int>((paris.y - france->bounds.y) * d);
    // Guards the raw memory read below against an index off the surface.
    ASSERT_TRUE(ix >= 0 && ix < w && iy >= 0 && iy < h);
    const std::uint8_t* p = pixel(ix, iy);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(pixel(0, 0)[3], 0);
}

TEST(MapCountriesArt, DamagedOrMissingArtNamesTheFile) {
    using Files = std::map<std::string, std::string>;
    // Two ways to fail: the file is there but does not parse, or it is absent from the data
    // altogether.
    const app::EmbeddedData broken(Files{{"geography/map_countries.bin", "MNDMAP01 not really"}});
    const app::EmbeddedData none(Files{{"geography/other.bin", "x"}});
    // Drops the shared instance, which an earlier test may have left loaded, so that loaded()
    // below reflects these attempts alone.
    app::MapCountries::destroyInstance();
    for (const app::EmbeddedData* data : {&broken, &none}) {
        try {
            app::MapCountries::instance().load(*data);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("map_countries.bin"), std::string::npos) << e.what();
        }
        // A failed load must leave the instance unloaded, so the second attempt starts from the
        // same state as the first.
        EXPECT_FALSE(app::MapCountries::instance().loaded());
    }
    app::MapCountries::destroyInstance();
    // The instance was destroyed just above, so the exception cannot come from one already
    // existing: direct construction is refused in itself.
    EXPECT_THROW(app::MapCountries direct, std::logic_error);
}

}  // namespace
