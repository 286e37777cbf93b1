/*
 * Drives taps, drags, pinches, wheel turns and zoom calls on headless stages and checks the scale,
 * position and events that result. The first tests put a Zoom on a bare square, where positions
 * can be worked out by hand; the later ones go through a whole map, with its edges, countries and
 * regions. A zoom call normally only starts a movement and the host's frames carry it on, so a
 * test starts one, lets it settle and then reads the outcome. Values that a zoom will change, such
 * as a country's base bounds, have to be taken before it starts.
 */
#include "MapWorld.h"

#include "framework/events/WheelEvent.h"
#include "framework/events/WheelHandler.h"

#include "engine/display/Quad.h"

using app::Zoom;
using maptest::EventLog;
using maptest::MapWorld;

namespace {

// A 1000 x 1000 square on a 1024 x 768 stage.
class ZoomWorld {
public:
    // The scale is set before the Zoom is built, so the Zoom meets the square already scaled. The
    // log is attached before any zoom call, which lets it catch events raised inside the call
    // itself as well as those of later frames.
    explicit ZoomWorld(bool zoomOut, float scale = 1)
        : host(engine::HostOptions{
              .screenWidth = 1024, .screenHeight = 768, .headless = true, .nullRenderer = true}) {
        framework::StageDescription::install({.width = 1024, .height = 768});
        host.setStageSize(1024, 768);
        target = std::make_shared<engine::Quad>(1000, 1000);
        host.setRoot(target);
        target->setScale(scale);
        zoom = std::make_shared<Zoom>(target, zoomOut);
        log.listen(*zoom, {Zoom::ZOOM_IN, Zoom::ZOOM_OUT, Zoom::ZOOM_IN_COMPLETE, Zoom::ZOOM_OUT_COMPLETE,
                           Zoom::ZOOM_COMPLETE, Zoom::FIRST_ZOOM});
    }
    // Returns true at once when nothing is running. The limit turns an animation that never ends
    // into a failed assertion instead of an endless loop; the final check also accepts one that
    // ends on the very last frame.
    bool settle(int limit = 600) {
        for (int i = 0; i < limit && zoom->stepping(); ++i) host.advanceFrame();
        return !zoom->stepping();
    }
    engine::Point onStage(engine::Point local) const { return target->localToGlobal(local); }

    engine::Host host;
    std::shared_ptr<engine::Quad> target;
    std::shared_ptr<Zoom> zoom;
    EventLog log;
};

using Names = std::vector<std::string>;

TEST(ZoomTo, AlreadyThereFinishesWithinTheCallWithoutZoomIn) {
    ZoomWorld w(true, 3);
    // Put local (200, 100) at the stage centre at scale 3.
    w.target->setPosition(512 - 600, 384 - 300);
    // The point is already central and the scale already the one a plain zoomTo ends at, so there
    // is no gap to animate and the completion events come before the call returns.
    w.zoom->zoomTo(engine::Point{512, 384});
    EXPECT_EQ(w.log.names(), (Names{Zoom::ZOOM_IN_COMPLETE, Zoom::ZOOM_COMPLETE}));
    EXPECT_FALSE(w.zoom->zoomed());
    EXPECT_EQ(w.zoom->zooming(), 0);
    EXPECT_FALSE(w.zoom->stepping());
    // The pivot is back at the origin and nothing moved.
    EXPECT_EQ(w.target->pivotX(), 0);
    EXPECT_NEAR(w.onStage({200, 100}).x, 512, 1e-3);
    EXPECT_NEAR(w.onStage({200, 100}).y, 384, 1e-3);
}

TEST(ZoomTo, GlidesThePointToTheCentreAndEndsZoomedIn) {
    ZoomWorld w(false);
    const engine::Point local{100, 50};
    // zoomTo takes a stage point. The square sits unscaled at the origin, so here it equals the
    // local point, (100, 50).
    w.zoom->zoomTo(w.onStage(local));
    EXPECT_EQ(w.zoom->zooming(), Zoom::ZOOMING_IN);
    EXPECT_EQ(w.zoom->previousScale(), 1.0f);
    EXPECT_EQ(w.zoom->zoomPosition(), local);
    // The first frame: a fourteenth of the scale gap, two fourteenths of each position gap.
    w.host.advanceFrame();
    // The gap from 1 to 3 is 2, so one frame brings the scale to about 1.143.
    EXPECT_NEAR(w.target->scaleX(), 1 + 2.0f / 14, 1e-5);
    // x starts from 100, not 0, because the pivot sits on the zoomed point during the movement and
    // the position is that of the pivot. The frame takes it to 100 + 824 / 14, about 158.86.
    EXPECT_NEAR(w.target->x(), 100 + 2 * (512 - 100) / 14.0f, 1e-3);
    EXPECT_NEAR(w.target->y(), 50 + 2 * (384 - 50) / 14.0f, 1e-3);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.log.names(), (Names{Zoom::ZOOM_IN, Zoom::ZOOM_IN_COMPLETE, Zoom::ZOOM_COMPLETE}));
    EXPECT_TRUE(w.zoom->zoomed());
    // Exact equality: the last frame lands on the final scale instead of stopping just short of
    // it.
    EXPECT_EQ(w.target->scaleX(), 3);
    // Once the movement ends the pivot returns to the origin, and the position must make up for
    // that or the picture would jump. The next two checks show that the point stays central.
    EXPECT_EQ(w.target->pivotX(), 0);
    EXPECT_NEAR(w.onStage(local).x, 512, 1e-3);
    EXPECT_NEAR(w.onStage(local).y, 384, 1e-3);
    EXPECT_EQ(w.zoom->zoomScale(), w.zoom->defaultZoomScale());
}

TEST(ZoomTo, ARectangleLargerThanTheViewJumpsToItsScaleOnTheFirstFrame) {
    ZoomWorld w(true, 2);
    // 2048 x 1536 stage units at scale 2: the stage holds it at scale 1.
    w.zoom->zoomTo(std::nullopt, engine::Rectangle{0, 0, 2048, 1536});
    // The stage is half the rectangle in both directions, 1024 / 2048 and 768 / 1536, so the
    // current scale 2 is halved to 1.
    EXPECT_FLOAT_EQ(w.zoom->zoomScale(), 1);
    EXPECT_EQ(w.zoom->lastZoomInPositionGlobal(), (engine::Point{1024, 768}));
    w.host.advanceFrame();
    EXPECT_EQ(w.target->scaleX(), 1);
    // Only the scale jumps. The position still has to glide to the centre, so x is not yet 512.
    EXPECT_NE(w.target->x(), 512);
    ASSERT_TRUE(w.settle());
    EXPECT_NEAR(w.onStage({512, 384}).x, 512, 1e-3);
    // A wide rectangle fills the stage width.
    ZoomWorld wide(true, 1);
    wide.zoom->zoomTo(std::nullopt, engine::Rectangle{0, 0, 512, 100});
    // The width allows 1024 / 512 = 2 and the height 768 / 100 = 7.68. The smaller factor wins,
    // since the larger would push the sides off the stage.
    EXPECT_FLOAT_EQ(wide.zoom->zoomScale(), 2);
}

TEST(ZoomTo, ScalesStayWithinTheBaseAndTheLargestScale) {
    ZoomWorld w(false);
    // Set below 3, where the zoom would otherwise end, so that the limit is what stops it.
    w.zoom->setMaxScale(2.5f);
    w.zoom->zoomTo(engine::Point{300, 300});
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.target->scaleX(), 2.5f);
    // A zoom-out asked to go below the base scale stops at it.
    w.zoom->setPreviousScale(0.4f);
    w.zoom->setLastZoomInPositionGlobal({300, 300});
    w.zoom->zoomOut(engine::Point{512, 384});
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.target->scaleX(), 1);
    EXPECT_FALSE(w.zoom->zoomed());
    EXPECT_EQ(w.log.count(Zoom::ZOOM_OUT_COMPLETE), 1);
    // Unset previous scale: back to the base scale.
    w.zoom->zoomTo(engine::Point{300, 300});
    ASSERT_TRUE(w.settle());
    // With no previous scale to return to, the zoom-out has to fall back on the base scale.
    w.zoom->setPreviousScale(std::nullopt);
    w.zoom->zoomOut(engine::Point{512, 384});
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.target->scaleX(), 1);
}

TEST(ZoomTo, PauseFreezesTheAnimationAndResumeFinishesIt) {
    ZoomWorld w(false);
    w.zoom->zoomTo(engine::Point{300, 300});
    w.host.advanceFrame();
    w.zoom->pause();
    // Read after the pause, as the values that thirty further frames must leave untouched.
    const float scale = w.target->scaleX(), x = w.target->x();
    w.host.advanceFrames(30);
    EXPECT_EQ(w.target->scaleX(), scale);
    EXPECT_EQ(w.target->x(), x);
    // A paused zoom still counts as running, so code that asks zooming() sees no end until
    // resume() has let it finish.
    EXPECT_EQ(w.zoom->zooming(), Zoom::ZOOMING_IN);
    w.zoom->resume();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.target->scaleX(), 3);
}

TEST(ZoomTouches, OneMovingFingerPansTwoPinchAndAStationaryOneStopsBoth) {
    ZoomWorld w(false);
    w.host.drag(100, 100, 140, 90, 0.2);
    EXPECT_NEAR(w.target->x(), 40, 1e-3);
    EXPECT_NEAR(w.target->y(), -10, 1e-3);

    // Finger 2 stays still while finger 1 moves: nothing moves.
    w.target->setPosition(0, 0);
    w.host.touchDown(1, 100, 100);
    w.host.touchDown(2, 300, 100);
    // This frame lets both fingers be registered as down before either moves.
    w.host.advanceFrame();
    w.host.touchMove(1, 150, 120);
    w.host.advanceFrame();
    EXPECT_EQ(w.target->x(), 0);
    EXPECT_EQ(w.target->y(), 0);
    EXPECT_EQ(w.target->scaleX(), 1);
    // The resting finger blocks the movement but is still counted, as is the moving one.
    EXPECT_EQ(w.zoom->fingers(), 2);
    // Both fingers are lifted so that the pinch below starts from none.
    w.host.touchUp(1, 150, 120);
    w.host.touchUp(2, 300, 100);
    w.host.advanceFrame();
    EXPECT_EQ(w.zoom->fingers(), 0);

    // A pinch scales about the fingers' midpoint; the first one raises FIRST_ZOOM.
    w.log.clear();
    const engine::Point mid{400, 300};
    // Taken before the pinch, since scaling changes which local point lies under the midpoint.
    const engine::Point localMid = w.target->globalToLocal(mid);
    w.host.pinch(mid.x, mid.y, 100, 200, 0.25);
    // The fingers' distance grows from 100 to 200, which doubles the scale from 1 to 2.
    EXPECT_NEAR(w.target->scaleX(), 2, 1e-3);
    EXPECT_NEAR(w.onStage(localMid).x, mid.x, 0.01);
    EXPECT_NEAR(w.onStage(localMid).y, mid.y, 0.01);
    EXPECT_EQ(w.log.count(Zoom::FIRST_ZOOM), 1);
    EXPECT_EQ(w.log.count(Zoom::ZOOM_IN), 1);
    EXPECT_EQ(w.log.names().back(), Zoom::ZOOM_IN_COMPLETE);
    EXPECT_FALSE(w.zoom->firstZoom());
    // Pinching in and out again: never beyond the limits, FIRST_ZOOM not again.
    w.host.pinch(mid.x, mid.y, 50, 400, 0.25);
    // Spreading from 50 to 400 asks for eight times the scale, 2 * 8 = 16, and is held at 3.
    EXPECT_EQ(w.target->scaleX(), 3);
    w.host.pinch(mid.x, mid.y, 400, 20, 0.25);
    // Closing from 400 to 20 asks for 3 / 20 = 0.15 and is held at the base scale, 1.
    EXPECT_EQ(w.target->scaleX(), 1);
    EXPECT_EQ(w.log.count(Zoom::FIRST_ZOOM), 1);
    EXPECT_EQ(w.log.names().back(), Zoom::ZOOM_OUT_COMPLETE);
}

TEST(ZoomTouches, EveryReleaseOfTheLastFingerCompletesEvenWhenDisabled) {
    ZoomWorld w(false);
    w.host.tap(500, 300);
    EXPECT_EQ(w.log.names(), (Names{Zoom::ZOOM_COMPLETE}));

    w.zoom->setEnabled(false);
    w.log.clear();
    w.host.pinch(400, 300, 100, 200, 0.2);
    w.host.drag(100, 100, 200, 200, 0.2);
    EXPECT_EQ(w.target->scaleX(), 1);
    EXPECT_EQ(w.target->x(), 0);
    // One event for each gesture, not for each finger: the pinch lifts two fingers but completes
    // once, and the drag adds the second event.
    EXPECT_EQ(w.log.names(), (Names{Zoom::ZOOM_COMPLETE, Zoom::ZOOM_COMPLETE}));
    EXPECT_EQ(w.zoom->fingers(), 0);
}

TEST(MapPan, TheBaseViewCannotBeDraggedAndAZoomedMapStopsAtItsEdges) {
    MapWorld world;
    world.map->setZoomable(true);
    const engine::Point start{world.map->x(), world.map->y()};
    // Each direction is tried separately, so a limit missing on one side cannot hide behind the
    // others.
    for (auto [dx, dy] :
         {std::pair{80.0f, 0.0f}, std::pair{-80.0f, 0.0f}, std::pair{0.0f, 80.0f}, std::pair{0.0f, -80.0f}}) {
        world.host.drag(500, 400, 500 + dx, 400 + dy, 0.2);
        EXPECT_NEAR(world.map->x(), start.x, 1e-3) << dx << "," << dy;
        EXPECT_NEAR(world.map->y(), start.y, 1e-3) << dx << "," << dy;
    }
    // Zoomed on Europe, a long drag to the right stops with the base view's left edge at the stage's.
    world.map->zoomTo(world.map->getPlanar(10, 50));
    ASSERT_TRUE(world.settle());
    // Four drags of 800 add up to 3200 stage units, carrying the map against its limit rather than
    // merely towards it.
    for (int i = 0; i < 4; ++i) world.host.drag(200, 400, 1000, 400, 0.3);
    // minX is a local coordinate of the map, so it is converted to the stage before being compared
    // with the left edge.
    EXPECT_NEAR(world.map->localToGlobal({*world.zoom().minX, 0}).x, 0, 1e-2);
    for (int i = 0; i < 4; ++i) world.host.drag(500, 100, 500, 700, 0.3);
    EXPECT_NEAR(world.map->localToGlobal({0, *world.zoom().minY}).y, 0, 1e-2);
}

TEST(MapZooms, ACountryThatDoesNotFitZoomsOutAndThenRemembersItsBaseCentre) {
    MapWorld world;
    // Measured in the base view, because the centre remembered at the end is expressed in that
    // view.
    const engine::Rectangle base = world.map->getCountryMCBounds("russia");
    const engine::Point baseCentre{base.x + base.width / 2, base.y + base.height / 2};
    world.map->zoomTo(world.map->getPlanar(90, 60), 10);
    ASSERT_TRUE(world.settle());
    // Guards the premise: if Russia fitted the stage at this scale, the call below would not need
    // to zoom out.
    ASSERT_GE(world.map->getCountryMCBounds("russia").width, world.W());
    EventLog log;
    // Attached after the first zoom has settled, which keeps that zoom's events out of the list.
    log.listen(world.zoom(), {Zoom::ZOOM_IN, Zoom::ZOOM_OUT, Zoom::ZOOM_OUT_COMPLETE});
    world.map->zoomToCountry("russia");
    EXPECT_EQ(world.zoom().zooming(), Zoom::ZOOMING_OUT);
    // During the movement the remembered position is the stage centre; only at completion does it
    // become the country's base centre.
    EXPECT_EQ(world.zoom().lastZoomInPositionGlobal(), (engine::Point{world.W() / 2, 384}));
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(log.names(), (std::vector<std::string>{Zoom::ZOOM_OUT, Zoom::ZOOM_OUT_COMPLETE}));
    const engine::Rectangle now = world.map->getCountryMCBounds("russia");
    EXPECT_LE(now.width, world.W() + 1);
    EXPECT_NEAR(now.x + now.width / 2, world.W() / 2, 2);
    EXPECT_NEAR(world.zoom().lastZoomInPositionGlobal().x, baseCentre.x, 0.01);
    EXPECT_NEAR(world.zoom().lastZoomInPositionGlobal().y, baseCentre.y, 0.01);
}

TEST(MapZooms, ACountryThatFitsIsFramedAndTheNextZoomOutGoesBackToTheBaseView) {
    MapWorld world;
    const engine::Rectangle base = world.map->getCountryMCBounds("kenya");
    world.map->zoomToCountry("kenya");
    // Stored as soon as the zoom starts, and what the later zoomOut returns to.
    EXPECT_EQ(world.zoom().previousScale(), world.zoom().baseScale());
    ASSERT_TRUE(world.settle());
    EXPECT_TRUE(world.zoom().zoomed());
    const engine::Rectangle framed = world.map->getCountryMCBounds("kenya");
    EXPECT_NEAR(framed.x + framed.width / 2, world.W() / 2, 2);
    EXPECT_NEAR(framed.y + framed.height / 2, 384, 2);
    world.map->zoomOut({world.W() / 2, 384});
    ASSERT_TRUE(world.settle());
    EXPECT_EQ(world.map->scaleX(), *world.zoom().baseScale());
    const engine::Rectangle back = world.map->getCountryMCBounds("kenya");
    EXPECT_NEAR(back.x, base.x, 0.05);
    EXPECT_NEAR(back.y, base.y, 0.05);
}

TEST(MapZooms, ARegionWithoutLongitudeWidthSpansFortyFiveDegreesEachSide) {
    const std::string regions = R"({"regions": [
        {"name": "europe", "position": "[4.28125,47.84029]", "longitudeWidth": 42.05469},
        {"name": "nowhere_wide", "position": "[20, 10]"}]})";
    // An earlier test may have filled the shared geography, so it is emptied before this data goes
    // in.
    app::Geography::destroyInstance();
    using Files = std::map<std::string, std::string>;
    app::Geography::instance().init(
        app::EmbeddedData(Files{{"geography/countries.json", R"({"countries": []})"},
                                {"geography/positionnable.json", R"({"positionnable": []})"},
                                {"geography/cultural.json", R"({"cultural": []})"},
                                {"geography/regions.json", regions}}));
    {
        // The inner block ends the world before the geography it uses is destroyed.
        MapWorld world(1024, 768, true, /*shippedGeography=*/false);
        for (auto [name, halfWidth] : {std::pair{"nowhere_wide", 45.0}, std::pair{"europe", 42.05469}}) {
            world.map->zoomToRegion(name);
            ASSERT_TRUE(world.zoom().zoomRect()) << name;
            // longitudeWidth is a half width, so europe spans 84.10938 degrees and the region
            // without one spans 90. Both are measured from longitude 20, wherever the region lies,
            // as only the difference counts. No frame has run yet, so the map still has its base
            // scale.
            const float expected = 2 * (world.map->getPlanarX(20) - world.map->getPlanarX(20 - halfWidth));
            EXPECT_NEAR(world.zoom().zoomRect()->width, expected, 0.01) << name;
            // The rectangle has the stage's proportions: at 1024 x 768 its height is three
            // quarters of its width.
            EXPECT_NEAR(world.zoom().zoomRect()->height, expected * 768 / world.W(), 0.01) << name;
            EXPECT_EQ(world.zoom().previousScale(), world.zoom().baseScale());
            ASSERT_TRUE(world.settle());
            // Going back to the base view gives the next region the same starting point.
            world.map->zoomOut({world.W() / 2, 384});
            ASSERT_TRUE(world.settle());
            EXPECT_EQ(world.map->scaleX(), *world.zoom().baseScale());
        }
    }
    // Leaves the geography uninitialised, so the next world that wants the shipped data loads it
    // again.
    app::Geography::destroyInstance();
}

TEST(MapZooms, ZoomToKeepsItsRectangleOnThePicture) {
    MapWorld world;
    // Next to the left edge of the world: the rectangle starts at the picture's edge.
    const float left = world.map->x();
    world.map->zoomTo(world.map->getPlanar(-178, 20));
    ASSERT_TRUE(world.zoom().zoomRect());
    // Centred on -178, a span of 90 degrees would begin at -223, off the picture. The rectangle is
    // moved right to the edge and keeps its full width, as the last check shows.
    EXPECT_NEAR(world.zoom().zoomRect()->x, left, 1e-3);
    const float wr = world.map->getPlanarX(-178 + 90) - world.map->getPlanarX(-178);
    EXPECT_NEAR(world.zoom().zoomRect()->width, wr, 1e-2);
}

TEST(MapWheel, TheFirstStepGoesToHalfTheZoomScaleOrTheLargestScaleAndBack) {
    // Zero leaves the map's own largest scale in place; 1.2 sets a limit that may cut the step
    // short.
    for (float maxScale : {0.0f, 1.2f}) {
        MapWorld world;
        if (maxScale > 0) world.zoom().setMaxScale(maxScale);
        const float expected = std::min(world.zoom().defaultZoomScale() / 2, world.zoom().maxScale());
        const engine::Point over = world.map->getPlanar(10, 45);
        world.host.wheel(over.x, over.y, 1);
        // Touches are off while the wheel zoom runs and come back once it has ended.
        EXPECT_FALSE(world.map->touchable());
        EXPECT_EQ(world.zoom().zooming(), Zoom::ZOOMING_IN);
        // Another turn while it zooms is ignored.
        world.host.wheel(over.x, over.y, 1);
        ASSERT_TRUE(world.settle());
        // A second turn that counted would have carried the scale past this single step.
        EXPECT_FLOAT_EQ(world.map->scaleX(), expected);
        EXPECT_TRUE(world.map->touchable());
        world.host.wheel(world.W() / 2, 384, -1);
        ASSERT_TRUE(world.settle());
        EXPECT_FLOAT_EQ(world.map->scaleX(), *world.zoom().baseScale());
        EXPECT_NEAR(world.map->x(), world.zoom().basePosition().x, 0.5);
        EXPECT_NEAR(world.map->y(), world.zoom().basePosition().y, 0.5);
        EXPECT_TRUE(world.map->touchable());
    }
}

TEST(MapWheel, NothingOutsideTheMapAndOneHandlerAtATime) {
    MapWorld world(1024, 768, false);
    EventLog log;
    log.listen(*world.map, {framework::WheelEvent::SCROLL});
    // The map is narrower than the stage: its left margin is outside it.
    ASSERT_GT(world.map->x(), 2);
    // The margin is more than 2 wide, so x = 1 is on the stage but beside the map.
    world.host.wheel(1, 384, 1);
    EXPECT_EQ(log.count(framework::WheelEvent::SCROLL), 0);
    EXPECT_EQ(world.zoom().zooming(), 0);
    // The untouchable map stays so after a wheel zoom.
    world.host.wheel(500, 384, 1);
    EXPECT_EQ(log.count(framework::WheelEvent::SCROLL), 1);
    ASSERT_TRUE(world.settle());
    EXPECT_FALSE(world.map->touchable());

    auto other = std::make_shared<engine::Quad>(100, 100);
    world.root->addChild(other);
    EventLog otherLog;
    otherLog.listen(*other, {framework::WheelEvent::SCROLL});
    framework::WheelHandler second(other);
    EXPECT_TRUE(second.enabled());
    // Enabled but not listening: the map's handler came first and still holds the wheel.
    EXPECT_FALSE(second.listening());
    world.host.wheel(50, 50, -1);
    EXPECT_EQ(otherLog.count(framework::WheelEvent::SCROLL), 0);
    world.map->wheelHandler()->setEnabled(false);
    // The second handler is switched off and on again after the map's has let go, and from then on
    // it listens.
    second.setEnabled(false);
    second.setEnabled(true);
    EXPECT_TRUE(second.listening());
    world.host.wheel(50, 50, -1);
    EXPECT_EQ(otherLog.count(framework::WheelEvent::SCROLL), 1);
    // A sideways swipe of a touch pad is no turn.
    world.host.wheel(50, 50, 0);
    EXPECT_EQ(otherLog.count(framework::WheelEvent::SCROLL), 1);
}

}  // namespace
