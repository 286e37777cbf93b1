// The precision level played through the real game: questions at the base view, perfect and measured
// answers with their pins, line and sign, touches after a pinch, a pan or the wheel, pause, time up,
// the closing sequence, the stars and the summary panel, and data the level cannot ask.
#include "PrecisionFixture.h"

#include "app/display/EndLevelPopup.h"
#include "app/game/GlobalContent.h"
#include "app/game/LevelManager.h"
#include "app/game/ScoreManager.h"
#include "app/game/display/DottedLine.h"
#include "app/game/display/MapArtData.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Pin.h"
#include "app/game/display/Sign.h"
#include "app/game/geography/Geography.h"
#include "app/game/levels/Level.h"
#include "app/game/levels/precision_level/PrecisionLevelEndPanelTop.h"
#include "app/game/levels/precision_level/PrecisionQuestionBubble.h"
#include "app/game/ui/Combo.h"
#include "app/game/ui/TurnCount.h"
#include "app/speech/SpeakButton.h"
#include "app/tuto/ITutoManager.h"
#include "app/tuto/Tuto.h"

#include "framework/events/WheelHandler.h"
#include "framework/utils/StageDescription.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/text/TextField.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>
#include "app/support/TestOwner.h"

using app::Level;
using app::Map;
using app::Pin;
using app::PrecisionLevel;

namespace {

// Length of one degree measured along a meridian, used to turn kilometres into a change of
// latitude. It must not be used for longitude, whose degrees shrink towards the poles.
constexpr double KM_PER_DEGREE = Map::EARTH_CIRCUMFERENCE / 360;

// Adds to the fixture what the answer tests share: the asked place in degrees, touch points at a
// chosen distance from it, stage and draw-order checks, and recorded event times. The helpers read
// the current level at each call, so their results follow the question being asked at that moment.
class PrecisionLevelTest : public PrecisionFixture {
protected:
    // The tutorial manager is installed through a static call and so is not tied to one test's
    // game. Clearing it here keeps the counting manager of the tutorial test from reaching the
    // tests that run after it.
    void TearDown() override {
        PrecisionFixture::TearDown();
        app::ITutoManager::install(nullptr);
    }

    /// The asked country's reference position (longitude, latitude).
    std::pair<double, double> asked() const {
        // The record holds its position as JSON text inside a string, longitude first, so it is
        // parsed again here. Swapping the two numbers would still compile and move every place.
        const auto j = nlohmann::json::parse(level()->country()->position);
        return {j[0].get<double>(), j[1].get<double>()};
    }
    /// A stage point `km` along the asked country's meridian, towards the equator.
    engine::Point alongTheMeridian(double km) const {
        // Moving only in latitude makes the great-circle distance equal to the requested one. At
        // latitude 46, 3000 km is about 27 degrees, so the point lands near latitude 19. A place
        // on the equator or south of it moves north instead. A distance longer than the way to the
        // equator simply carries on into the other hemisphere.
        const auto [lon, lat] = asked();
        const double degrees = km / KM_PER_DEGREE;
        return map().getPlanar(lon, lat > 0 ? lat - degrees : lat + degrees);
    }
    bool onStage(const engine::DisplayObject& o) const {
        return const_cast<engine::DisplayObject&>(o).isOnStage();
    }
    // A child with a higher index is drawn later, so comparing two indexes tells which one lies in
    // front. Both objects must be direct children of the level for that comparison to mean
    // anything.
    int childIndex(const engine::DisplayObject& o) const { return level()->getChildIndex(&o); }
    static bool inside(engine::Point p, const engine::Rectangle& r) {
        return p.x >= r.x && p.x <= r.right() && p.y >= r.y && p.y <= r.bottom();
    }
    /// Records the level's QUESTION_FINISHED and END_LEVEL with the host's time.
    struct Events {
        // One entry per event, so the sizes show how often each was raised and the values show
        // when.
        std::vector<double> finished, ended;
    };
    // The listeners hold the record through a shared pointer, so the times stay readable after the
    // level has gone. It has to be called after the level exists and before the answer whose
    // events are wanted, since earlier events are not recorded.
    std::shared_ptr<Events> recordEvents() {
        auto events = std::make_shared<Events>();
        level()->addEventListener(PrecisionLevel::QUESTION_FINISHED, [this, events](engine::Event&) {
            events->finished.push_back(host->time());
        }, testOwner());
        level()->addEventListener(Level::END_LEVEL,
                                  [this, events](engine::Event&) { events->ended.push_back(host->time()); }, testOwner());
        return events;
    }
    /// Waits for the end of the play: the popup armed, or the lose screen.
    bool waitForResult(double seconds = 20) {
        // Both endings count as a result. A caller that goes on to read the popup therefore relies
        // on its play not being lost, because the lose screen also makes this return true.
        return waitUntil(
            [&] {
                return (app::EndLevelPopup::current() && app::EndLevelPopup::current()->armed()) ||
                       screen() == app::Game::SCREEN_LOSE;
            },
            seconds);
    }
};

TEST_F(PrecisionLevelTest, TheFirstQuestionNamesACountryAtTheBaseViewWithoutAZoom) {
    enter();
    PrecisionLevel& l = *level();
    const float W = static_cast<float>(framework::StageDescription::current().width),
                H = static_cast<float>(framework::StageDescription::current().height);
    EXPECT_TRUE(atBaseView());
    EXPECT_EQ(zoomer().zooming(), app::Zoom::IDLE);
    EXPECT_EQ(zoomer().previousScale(), zoomer().baseScale());
    // The bubble rises from the bottom edge and names the country.
    app::PrecisionQuestionBubble& bubble = *l.bubble();
    // The width is cut to a whole number and halved by a shift, so the expected x is a whole
    // pixel: 1024 gives 512, and an odd 1025 would also give 512 rather than 512.5.
    EXPECT_EQ(bubble.x(), static_cast<float>(static_cast<int>(W) >> 1));
    EXPECT_EQ(bubble.y(), H - 10);
    EXPECT_EQ(bubble.bg().scaleY(), -1);
    EXPECT_EQ(bubble.bg().alpha(), 0.75f);
    // The map under it can be touched: only its speaker button takes touches.
    EXPECT_FALSE(bubble.bg().touchable());
    EXPECT_FALSE(bubble.text().touchable());
    // These points are in the bubble's own coordinates. The bubble's origin sits 10 above the
    // bottom edge and its body rises from there, so the y values are negative. The three probes
    // cover its left, middle and right.
    for (const engine::Point at :
         {engine::Point{-300, -60}, engine::Point{0, -100}, engine::Point{300, -40}}) {
        engine::DisplayObject* hit = bubble.hitTest(at);
        EXPECT_TRUE(hit == nullptr || hit == bubble.speakButton()) << at.x << " " << at.y;
    }
    const std::string name = l.country()->name;
    EXPECT_EQ(bubble.text().text(), framework::T::instance().trans(name) + " ?");
    run(0.25);
    EXPECT_EQ(bubble.alpha(), 1);
    EXPECT_EQ(hud().turnCount().text(), "1 / 10");
    // The map takes touches, pinches and the wheel.
    EXPECT_TRUE(map().touchable());
    EXPECT_TRUE(map().zoomable());
    EXPECT_TRUE(map().wheelHandler()->enabled());
    // The zoom controller already holds the middle of the asked country's bounds as its zoom-in
    // point, although no zoom has run. Bounds starting at x 100 with a width of 60 would give 130.
    const engine::Rectangle b = map().getCountryMCBounds(name, true);
    EXPECT_EQ(zoomer().lastZoomInPositionGlobal(), (engine::Point{b.x + b.width / 2, b.y + b.height / 2}));

    const nlohmann::json s = levelState();
    EXPECT_EQ(s["gameplay"], "Precision");
    EXPECT_EQ(s["question"], 0);
    EXPECT_EQ(s["questions"], 10);
    EXPECT_EQ(s["country"], name);
    EXPECT_FLOAT_EQ(s["target"]["x"].get<float>(), target().x);
    EXPECT_FLOAT_EQ(s["target"]["y"].get<float>(), target().y);
    EXPECT_TRUE(s["lastDistanceKm"].is_null());
    EXPECT_TRUE(s["lastRating"].is_null());
    EXPECT_EQ(s["perfect"], 0);
    EXPECT_EQ(s["distanceSum"], 0);
    EXPECT_EQ(s["waiting"], true);
    // Where the map lies, so a script can find any place.
    const nlohmann::json m = host->state()["map"];
    EXPECT_FLOAT_EQ(m["scale"].get<float>(), map().scaleX());
    EXPECT_FLOAT_EQ(m["x"].get<float>(), map().x());
    EXPECT_FLOAT_EQ(m["y"].get<float>(), map().y());
}

TEST_F(PrecisionLevelTest, TenQuestionsAskTenDifferentCountriesOfTheList) {
    enter();
    // The catalogue nests its names: the first region's first element is itself the list of
    // countries. The tests that replace the list keep this array within an array.
    const nlohmann::json list = shippedCatalogue()["levels"][LEVEL]["regions"][0]["elements"][0];
    std::vector<std::string> asked;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(levelState()["question"], i);
        asked.push_back(level()->country()->name);
        EXPECT_NE(std::find(list.begin(), list.end(), asked.back()), list.end()) << asked.back();
        // After the tenth answer no question follows, so this helper returns once the level has
        // left its playing phase. For the nine before it, the call returns with the next question
        // waiting, which the check at the top of the loop needs.
        answerPerfectly();
    }
    // std::unique only removes neighbours that are equal, so the names are sorted first. It
    // returns the end of the range just when nothing was removed, that is, when all the names
    // differ.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(std::unique(asked.begin(), asked.end()), asked.end()) << "no country is asked twice";
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(app::EndLevelPopup::current()->stars(), 3);
}

TEST_F(PrecisionLevelTest, APerfectAnswerZoomsToTheCountryPinsTheTouchSaysPerfectAndBlinks) {
    enter();
    auto events = recordEvents();
    const std::string name = level()->country()->name;
    const engine::Point touched = target();
    // The touch is kept in map coordinates because the zoom that follows moves the map under the
    // stage. The same place is turned back into a stage point once the country is framed.
    const engine::Point local = map().globalToLocal(touched);
    // Half a second of waiting gives the recorded answer time a known value to be compared with
    // below.
    run(0.5);
    tap(touched);
    // The map stops taking touches at once.
    EXPECT_FALSE(level()->waitingForAnswer());
    EXPECT_FALSE(map().touchable());
    EXPECT_FALSE(map().zoomable());
    EXPECT_FALSE(map().wheelHandler()->enabled());
    ASSERT_EQ(level()->answerTimes().size(), 1u);
    EXPECT_NEAR(level()->answerTimes()[0], 0.5, 0.1);

    // The green pin drops on the touch once the country is framed.
    Pin& pin = level()->answerPin();
    // The pin being in comes before the sign and the count. Stopping at this moment lets the
    // checks below see the framed map while the perfect count is still 0.
    ASSERT_TRUE(waitUntil([&] { return pin.pinned(); }, 5));
    EXPECT_EQ(zoomer().zooming(), app::Zoom::IDLE);
    EXPECT_GT(map().scaleX(), *zoomer().baseScale());
    const engine::Point now = map().localToGlobal(local);
    EXPECT_NEAR(pin.x(), now.x, 0.01);
    EXPECT_NEAR(pin.y(), now.y, 0.01);
    EXPECT_FALSE(onStage(level()->guessPin()));
    EXPECT_FALSE(onStage(*level()->dottedLine()));
    EXPECT_EQ(levelState()["perfect"], 0) << "counted when the pin is in";

    ASSERT_TRUE(waitUntil([&] { return onStage(*level()->sign()); }, 1));
    const double pinnedAt = host->time();
    app::Sign& sign = *level()->sign();
    EXPECT_EQ(sign.mainText().text(), "Perfect!");
    EXPECT_EQ(sign.ratingText().text(), "");
    // The sign's anchor is 25 left of the pin at the pin's height, then moved as needed to stay
    // within the area the HUD leaves visible. Comparing with keptInside makes the check hold for
    // countries near an edge too.
    EXPECT_EQ(sign.place(), sign.keptInside({pin.x() - 25, pin.y()}, hud().visibleRectangle()));
    EXPECT_NE(map().highlight(name), nullptr) << "the country blinks";
    nlohmann::json s = levelState();
    EXPECT_EQ(s["perfect"], 1);
    EXPECT_EQ(s["lastRating"], "PERFECT");
    EXPECT_TRUE(s["lastDistanceKm"].is_null());
    EXPECT_EQ(s["distanceSum"], 0);
    EXPECT_EQ(app::ScoreManager::instance().currentScore(), 2);

    // The blink (0.5 s), then 0.9 s: the question is over; 0.8 s later the clearing starts.
    ASSERT_TRUE(waitUntil([&] { return !events->finished.empty(); }, 5));
    EXPECT_NEAR(events->finished[0] - pinnedAt, 0.5 + 0.9, 0.1);
    // This stops at 0.75 s, just short of the 0.8 s at which the clearing starts, so everything
    // must still be at full strength. The next 0.15 s leads to 0.9 s, about halfway through the
    // sign's 0.2 s fade.
    run(0.75);
    EXPECT_TRUE(onStage(pin));
    EXPECT_EQ(sign.alpha(), 1);
    run(0.15);
    EXPECT_LT(sign.alpha(), 1) << "the sign fades in 0.2 s";
    ASSERT_TRUE(waitUntil([&] { return !onStage(pin); }, 1));
    // The pin outlasts the sign: it leaves 0.4 s after the clearing starts, so 1.2 s after the
    // question finished.
    EXPECT_NEAR(host->time() - events->finished[0], 0.8 + 0.4, 0.05);
    EXPECT_FALSE(onStage(sign));
    EXPECT_EQ(hud().turnCount().text(), "2 / 10");
    // Back to the base view for the next question.
    ASSERT_TRUE(waitForQuestion(5));
    EXPECT_TRUE(atBaseView());
    EXPECT_EQ(levelState()["question"], 1);
    EXPECT_NE(level()->country()->name, name);
    EXPECT_TRUE(map().touchable());
}

TEST_F(PrecisionLevelTest, AMeasuredAnswerFramesBothPlacesWithTwoPinsTheLineAndTheSign) {
    enter();
    auto events = recordEvents();
    // Read before the answer, because asked() follows the level's current country and would
    // describe another place once the next question starts.
    const auto [lon, lat] = asked();
    // 3000 km along the meridian: a miss, in the sea or on another country.
    const engine::Point touched = alongTheMeridian(3000);
    const engine::Point local = map().globalToLocal(touched);
    // Raising the map's event directly with no country avoids depending on what the map art shows
    // at this point, which may be sea or some other land.
    mapTouch(touched, std::nullopt);
    EXPECT_FALSE(map().touchable());
    Pin& guess = level()->guessPin();
    Pin& answer = level()->answerPin();
    ASSERT_TRUE(waitUntil([&] { return onStage(guess); }, 5));
    EXPECT_EQ(zoomer().zooming(), app::Zoom::IDLE);
    // Both places show, inside what the HUD leaves free.
    const engine::Point g = map().localToGlobal(local), a = map().getPlanar(lon, lat);
    // The pins belong to the level and not to the zoomed map, so their places are compared with
    // stage points worked out after the zoom. The points taken before it would no longer match.
    EXPECT_NEAR(guess.x(), g.x, 0.01);
    EXPECT_NEAR(guess.y(), g.y, 0.01);
    EXPECT_NEAR(answer.x(), a.x, 0.01);
    EXPECT_NEAR(answer.y(), a.y, 0.01);
    EXPECT_TRUE(inside(g, hud().visibleRectangle())) << g.x << "," << g.y;
    EXPECT_TRUE(inside(a, hud().visibleRectangle())) << a.x << "," << a.y;
    EXPECT_GT(map().scaleX(), *zoomer().baseScale()) << "3000 km is framed closer than the world";
    // The line runs from the red pin to the green one, beneath both.
    app::DottedLine& line = *level()->dottedLine();
    EXPECT_TRUE(onStage(line));
    EXPECT_EQ(line.begin(), guess.position());
    EXPECT_EQ(line.end(), answer.position());
    // Being below the smaller of the two pin indexes puts the line behind both pins, whichever of
    // them is in front.
    EXPECT_LT(childIndex(line), std::min(childIndex(guess), childIndex(answer)));
    // The touch lies nearer the equator: lower on the screen in the north, higher in the south, and the
    // lower pin is drawn in front.
    if (a.y < g.y)
        EXPECT_GT(childIndex(guess), childIndex(answer));
    else
        EXPECT_GT(childIndex(answer), childIndex(guess));
    // The sign between them, with the great-circle distance.
    app::Sign& sign = *level()->sign();
    EXPECT_TRUE(onStage(sign));
    const nlohmann::json s = levelState();
    // The level reports whole kilometres, and the touch went through stage coordinates held as
    // floats, so the distance may differ slightly from the 3000 asked for. The exact value
    // reported is then used for the sum and the sign's text.
    const int km = s["lastDistanceKm"].get<int>();
    EXPECT_NEAR(km, 3000, 2);
    EXPECT_EQ(s["distanceSum"], km);
    EXPECT_EQ(s["lastRating"], "GOOD");
    EXPECT_EQ(s["perfect"], 0);
    EXPECT_EQ(sign.mainText().text(), std::to_string(km) + " km");
    EXPECT_EQ(sign.ratingText().text(), "Good!");
    // The anchor is the midpoint between the two places, shifted 25 to the left. With pins at x
    // 300 and 500 it would be 375, before the sign is kept inside the visible area.
    EXPECT_EQ(sign.place(),
              sign.keptInside({(g.x + a.x) / 2 - 25, (g.y + a.y) / 2}, hud().visibleRectangle()));
    EXPECT_EQ(app::ScoreManager::instance().currentScore(), 2);
    // The green pin blinks the country once it is in, not waited for; the question ends 0.9 s after
    // the pins were placed.
    const double placedAt = host->time();
    // A miss does not wait for the blink, so only 0.9 s pass here, where a perfect answer takes
    // 0.5 s of blinking and then 0.9 s.
    ASSERT_TRUE(waitUntil([&] { return !events->finished.empty(); }, 3));
    EXPECT_NEAR(events->finished[0] - placedAt, 0.9, 0.05);
    ASSERT_TRUE(waitForQuestion(5));
    EXPECT_TRUE(atBaseView());
    EXPECT_FALSE(onStage(line));
    EXPECT_EQ(line.segments(), 0);
}

TEST_F(PrecisionLevelTest, TheSignRatesEachMissAndTheLowerPinIsInFront) {
    // Countries small enough that the misses below land outside them.
    enter([](nlohmann::json& r) {
        // Four questions serve the three rated misses in the loop and the southern touch after it.
        // With fewer, the level would close before the last check had a question to answer.
        r["nbQuestions"] = 4;
        r["regions"][0]["elements"] =
            nlohmann::json::array({nlohmann::json::array({"france", "japan", "egypt", "mexico"})});
    });
    struct Case {
        double km;
        const char* rating;
        const char* text;
    };
    long long sum = 0;
    // The distances fall on different sides of the rating limits: 800 km is still SUPER, 1005 km
    // is already GOOD and 5005 km is FAR. The 5 km over the round numbers outweighs the 2 km
    // tolerance of the measured distance.
    for (const Case& c :
         {Case{800, "SUPER", "Super!"}, Case{1005, "GOOD", "Good!"}, Case{5005, "FAR", "Too far"}}) {
        SCOPED_TRACE(c.km);
        mapTouch(alongTheMeridian(c.km), std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return onStage(*level()->sign()); }, 5));
        const nlohmann::json s = levelState();
        EXPECT_EQ(s["lastRating"], c.rating);
        EXPECT_NEAR(s["lastDistanceKm"].get<int>(), c.km, 2);
        EXPECT_EQ(level()->sign()->ratingText().text(), c.text);
        sum += s["lastDistanceKm"].get<int>();
        EXPECT_EQ(s["distanceSum"], sum);
        // The next touch is computed from the country asked then, and the map takes no answer
        // during the feedback, so each case must wait for the new question.
        ASSERT_TRUE(waitForQuestion(6));
    }
    // A touch south of the place: the answer pin lies higher.
    const auto [lon, lat] = asked();
    // Subtracting latitude moves the touch south wherever the country lies, unlike
    // alongTheMeridian, which turns towards the equator. Here 1500 km is about 13.5 degrees. Stage
    // y grows downwards, so the guess pin ends up with the larger y.
    const engine::Point below = map().getPlanar(lon, lat - 1500 / KM_PER_DEGREE);
    mapTouch(below, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return onStage(level()->guessPin()); }, 5));
    EXPECT_LT(level()->answerPin().y(), level()->guessPin().y());
    EXPECT_GT(childIndex(level()->guessPin()), childIndex(level()->answerPin())) << "the guess pin in front";
}

TEST_F(PrecisionLevelTest, ATouchInsideTheCountryIsPerfectWhateverItsDistanceFromItsReferencePosition) {
    enter([](nlohmann::json& r) { r["nbQuestions"] = 2; });
    // The point of the asked country's land farthest from its reference position (on a grid).
    const std::string name = level()->country()->name;
    const auto [lon, lat] = asked();
    const app::MapCountry* shape = app::MapCountries::instance().country(name);
    ASSERT_NE(shape, nullptr);
    engine::Point farthest;
    double farthestKm = -1;
    // The country's bounds are sampled on a grid of 41 by 41 points, edges included, in map
    // coordinates. Points outside the country are skipped, and the one with the greatest real
    // distance is kept.
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const engine::Point p{shape->focusBounds.x + shape->focusBounds.width * i / 40,
                                  shape->focusBounds.y + shape->focusBounds.height * j / 40};
            if (!PrecisionLevel::insideCountry(name, p)) continue;
            double plon, plat;
            Map::unprojectLocal(p.x, p.y, plon, plat);
            const double km = Map::greatCircleKm(plon, plat, lon, lat);
            if (km > farthestKm) {
                farthestKm = km;
                farthest = p;
            }
        }
    // Guards the meaning of the test: the touch must be far enough from the reference position
    // that a rule based on distance alone would show kilometres. It also fails if no grid point
    // was inside the country, since the distance would still be -1.
    ASSERT_GT(farthestKm, 100) << name;
    // Reported as another country (a neighbour's touch area, say): the land decides.
    mapTouch(map().localToGlobal(farthest), std::string("atlantis"));
    ASSERT_TRUE(waitUntil([&] { return onStage(*level()->sign()); }, 5));
    EXPECT_EQ(levelState()["perfect"], 1);
    EXPECT_EQ(level()->sign()->mainText().text(), "Perfect!");
    EXPECT_FALSE(onStage(level()->guessPin()));
}

TEST_F(PrecisionLevelTest, ASmallCountrysTouchAreaCountsEvenOverItsNeighboursLand) {
    // A country with a record whose enlarged touch area reaches over another country's land (the
    // game's geography, once it runs).
    enter();
    auto& art = app::MapCountries::instance();
    art.ensureLoaded();
    const app::MapArtData& data = *art.art();
    std::string small;
    engine::Point overNeighbour;
    for (const auto& [name, country] : art.countries()) {
        // Only countries with an enlarged touch area can reach over a neighbour, and only those
        // with a geography record can be asked as a question later.
        if (!country.hitbox || !app::Geography::instance().getCountry(name)) continue;
        for (const app::MapArtData::Disc& d : data.discs(country.shape))
            for (int i = -10; i <= 10 && small.empty(); ++i)
                for (int j = -10; j <= 10 && small.empty(); ++j) {
                    // Each disc is sampled in steps of a tenth of its radius, in map coordinates.
                    // That keeps the found point valid for the second game started below, whatever
                    // its view.
                    const engine::Point p{d.centre.x + d.radius * static_cast<float>(i) / 10,
                                          d.centre.y + d.radius * static_cast<float>(j) / 10};
                    // The grid is a square, so its corners lie outside the disc: i and j of 10
                    // give 1.41 radii and are dropped, while 6 and 7 give 0.92 and stay. The 0.95
                    // limit also keeps the point off the disc's very edge, where rounding could
                    // decide.
                    if (std::hypot(p.x - d.centre.x, p.y - d.centre.y) > 0.95f * d.radius) continue;
                    const app::MapArtData::Hit hit = data.shapeAt(p);
                    // The point must hit another country's drawn land. A hit that comes from a
                    // touch area is refused, as it would not show the small country winning over
                    // real land.
                    if (hit.shape >= 0 && hit.shape != country.shape && !hit.hitbox) {
                        small = name;
                        overNeighbour = p;
                    }
                }
        // The inner loops stop by themselves once a name is found. This leaves the outer one, so
        // the first match is kept.
        if (!small.empty()) break;
    }
    ASSERT_FALSE(small.empty()) << "no touch area reaches over a neighbour";
    // The game is started a second time, now with the found country as its only question. The
    // first start was needed to have the geography loaded for the search.
    enter([&](nlohmann::json& r) {
        r["nbQuestions"] = 1;
        r["regions"][0]["elements"] = nlohmann::json::array({nlohmann::json::array({small})});
    });
    ASSERT_EQ(level()->country()->name, small);
    EXPECT_TRUE(PrecisionLevel::insideCountry(small, overNeighbour));
    const std::string neighbour = data.name(data.shapeAt(overNeighbour).shape);
    mapTouch(map().localToGlobal(overNeighbour), neighbour);
    ASSERT_TRUE(waitUntil([&] { return onStage(*level()->sign()); }, 5));
    EXPECT_EQ(levelState()["perfect"], 1) << small << " touched on " << neighbour << "'s land";
}

TEST_F(PrecisionLevelTest, EveryCountryOfTheShippedPrecisionListsIsFoundAtItsReferencePosition) {
    // The scripts touch the countries there: the reference position lies on the country's own land.
    const nlohmann::json catalogue = shippedCatalogue();
    auto& art = app::MapCountries::instance();
    art.ensureLoaded();
    int checked = 0;
    for (const auto& record : catalogue["levels"]) {
        if (record["gameplay"] != "Precision") continue;
        for (const auto& list : record["regions"][0]["elements"])
            for (const auto& n : list) {
                const std::string name = n.get<std::string>();
                ASSERT_NE(art.country(name), nullptr) << name;
                // The country records are the embedded ones: read them from the shipped file.
                std::ifstream in(std::string(MUNDORA_SOURCE_DIR) + "/assets/geography/data/countries.json");
                // Being static, the file is parsed on the first pass only and reused for every
                // later country, although the stream is opened each time.
                static const nlohmann::json countries = nlohmann::json::parse(in);
                const auto it = std::find_if(countries["countries"].begin(), countries["countries"].end(),
                                             [&](const nlohmann::json& c) { return c["name"] == name; });
                ASSERT_NE(it, countries["countries"].end()) << name;
                const auto pos = nlohmann::json::parse((*it)["position"].get<std::string>());
                const engine::Point local = Map::projectLocal(pos[0].get<double>(), pos[1].get<double>());
                const app::MapArtData::Hit hit = art.art()->shapeAt(local);
                // A negative shape means that nothing was hit. It has to stop the test here,
                // because the shape is used to look up a name on the next line.
                ASSERT_GE(hit.shape, 0) << name;
                EXPECT_EQ(art.art()->name(hit.shape), name) << name << " at its reference position";
                EXPECT_TRUE(PrecisionLevel::insideCountry(name, local)) << name;
                ++checked;
            }
    }
    // Keeps the test from passing on an empty or wrongly filtered catalogue. Entries are counted
    // per list, so a country that stands in several lists counts each time.
    EXPECT_GT(checked, 100);
}

TEST_F(PrecisionLevelTest, ATouchAboveOrBelowTheWorldIsNoAnswer) {
    enter();
    const float x = target().x;
    for (float localY : {-12.0f, static_cast<float>(Map::MAP_HEIGHT) + 12}) {
        // Only x is taken from the conversion of the stage point. The y is set in map coordinates,
        // 12 beyond the upper or lower edge, so the touch is outside the world at any scale.
        mapTouch(map().localToGlobal({map().globalToLocal({x, 0}).x, localY}), std::nullopt);
        EXPECT_TRUE(level()->waitingForAnswer()) << localY;
        EXPECT_TRUE(map().touchable());
        EXPECT_EQ(levelState()["answered"], 0);
    }
    // The player may touch again.
    tap(target());
    EXPECT_FALSE(level()->waitingForAnswer());
}

TEST_F(PrecisionLevelTest, TheCountryIsTouchedWhereItLiesAfterAPinchAPanOrTheWheel) {
    enter([](nlohmann::json& r) { r["nbQuestions"] = 3; });
    // Pinch about the country: twice as close.
    const engine::Point before = target();
    // The fingers go from 100 to 200 apart, which should double the scale. The check asks only for
    // more than 1.5 times, leaving room for how the gesture is taken up.
    host->pinch(before.x, before.y, 100, 200, 0.4);
    run(0.1);
    EXPECT_GT(map().scaleX(), *zoomer().baseScale() * 1.5f);
    EXPECT_TRUE(level()->waitingForAnswer()) << "a pinch is no answer";
    answerPerfectly();
    EXPECT_EQ(levelState()["perfect"], 1);
    EXPECT_TRUE(atBaseView()) << "the next question starts from the whole world";

    // Pinch, then pan the country towards the middle.
    host->pinch(target().x, target().y, 100, 180, 0.4);
    // The pinch moved the country on the stage, so its place is read again to start the drag on
    // it. The drag's end, 500 by 380, is near the middle of the 1024 by 768 stage.
    const engine::Point pinched = target();
    host->drag(pinched.x, pinched.y, 500, 380, 0.4);
    run(0.1);
    EXPECT_TRUE(level()->waitingForAnswer()) << "a pan is no answer";
    EXPECT_NE(target(), pinched);
    answerPerfectly();
    EXPECT_EQ(levelState()["perfect"], 2);

    // The wheel zooms in about the pointer; the map takes touches again once it is over.
    host->wheel(target().x, target().y, 1);
    host->advanceFrame();
    EXPECT_FALSE(map().touchable()) << "during the wheel's zoom";
    // A tap during the wheel's zoom would be lost, because the map is untouchable until the
    // controller is idle again.
    ASSERT_TRUE(waitUntil([&] { return zoomer().zooming() == app::Zoom::IDLE; }, 5));
    EXPECT_TRUE(map().touchable());
    EXPECT_GT(map().scaleX(), *zoomer().baseScale());
    answerPerfectly();
    EXPECT_EQ(levelState()["perfect"], 3);
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(app::EndLevelPopup::current()->stars(), 3);
}

TEST_F(PrecisionLevelTest, AMissTooWideForTheBaseViewKeepsTheBaseView) {
    enter([](nlohmann::json& r) {
        r["nbQuestions"] = 1;
        r["regions"][0]["elements"] = nlohmann::json::array({nlohmann::json::array({"australia"})});
    });
    // The far left of the world, at Australia's height: wider apart than what the HUD leaves free.
    const engine::Point a = target();
    const engine::Point left{map().localToGlobal({40, 0}).x, a.y};
    // Confirms the setup: the two places are farther apart at the base scale than the free width,
    // so no closer view could show both. Without this the check of the base view could pass for
    // another reason.
    ASSERT_GT(a.x - left.x, hud().visibleRectangle().width);
    mapTouch(left, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return onStage(level()->guessPin()); }, 5));
    EXPECT_TRUE(atBaseView()) << "not a base-scale view pushed off the world's edge";
    EXPECT_NEAR(level()->guessPin().x(), left.x, 0.01);
    EXPECT_NEAR(level()->answerPin().x(), a.x, 0.01);
}

TEST_F(PrecisionLevelTest, PauseFreezesTheAnswerAndResumeGivesTheMapBackEvenZoomedIn) {
    enter();
    // Zoomed in by the wheel: the zoom controller counts as zoomed.
    host->wheel(target().x, target().y, 1);
    // Idle and zoomed are separate states: the zoom has finished, but the map still lies closer
    // than its base view. The pause must cope with that state, so both are waited for.
    ASSERT_TRUE(waitUntil([&] { return zoomer().zooming() == app::Zoom::IDLE && zoomer().zoomed(); }, 5));
    ASSERT_TRUE(host->tapObject("pauseButton"));
    ASSERT_TRUE(waitUntil([&] { return host->findObject("resumeButton") != nullptr; }, 3));
    EXPECT_FALSE(map().touchable());
    EXPECT_FALSE(level()->touchable());
    EXPECT_FALSE(map().wheelHandler()->enabled()) << "the wheel turns under the pause menu too";
    ASSERT_TRUE(host->tapObject("resumeButton"));
    run(0.2);
    EXPECT_TRUE(map().touchable()) << "a question still waits for its answer";
    EXPECT_TRUE(map().wheelHandler()->enabled());
    answerPerfectly();

    // During the feedback the map stays untouchable through a pause.
    mapTouch(alongTheMeridian(2000), std::nullopt);
    // The pause comes straight after the miss, while the answer is still being shown. Resuming
    // must then give back the state from before the pause, not simply a touchable map.
    ASSERT_TRUE(host->tapObject("pauseButton"));
    ASSERT_TRUE(waitUntil([&] { return host->findObject("resumeButton") != nullptr; }, 3));
    ASSERT_TRUE(host->tapObject("resumeButton"));
    run(0.1);
    EXPECT_FALSE(map().touchable());
    EXPECT_FALSE(map().wheelHandler()->enabled());
    ASSERT_TRUE(waitForQuestion(6));
    // One perfect answer and one miss make two. Taps on the pause and resume buttons have not been
    // counted as answers.
    EXPECT_EQ(levelState()["answered"], 2);
}

TEST_F(PrecisionLevelTest, TimeUpWhileWaitingTakesTheBubbleAwayAndClosesTheLevel) {
    // The duration is in milliseconds, so the clock runs for 9 s: enough for one perfect answer,
    // then it ends with the second question still open.
    enter([](nlohmann::json& r) { r["duration"] = 9000; });
    auto events = recordEvents();
    answerPerfectly();
    ASSERT_TRUE(waitUntil([&] { return hud().timebar().timeUp(); }, 10));
    EXPECT_FALSE(map().touchable());
    EXPECT_FALSE(map().zoomable());
    EXPECT_FALSE(map().wheelHandler()->enabled());
    EXPECT_FALSE(level()->touchable());
    EXPECT_FALSE(level()->waitingForAnswer());
    ASSERT_NE(level()->bubble(), nullptr);
    run(0.25);
    EXPECT_EQ(level()->bubble(), nullptr) << "faded out in 0.2 s and gone";
    // A touch now is no answer; TIME'S UP! plays 2.7 s, then the closing sequence.
    tap({512, 384});
    // The count stays at the one answer given before the time ran out, since the level no longer
    // waits for one.
    EXPECT_EQ(levelState()["answered"], 1);
    ASSERT_TRUE(waitForResult());
    ASSERT_EQ(events->ended.size(), 1u);
    EXPECT_TRUE(atBaseView());
    // One perfect answer before the time ran out: not a lost play.
    EXPECT_EQ(app::EndLevelPopup::current()->stars(), 2);
}

TEST_F(PrecisionLevelTest, TimeRunningOutDuringTheLastFeedbackEndsTheLevelOnce) {
    enter([](nlohmann::json& r) {
        r["nbQuestions"] = 2;
        r["duration"] = 16000;
    });
    auto events = recordEvents();
    answerPerfectly();
    // With less than 400 ms left, the answer is still accepted but its feedback, which blinks and
    // waits for 1.4 s after the pin is in, must outlast the clock. That makes the time-up and the
    // last question's end compete to close the level.
    ASSERT_TRUE(waitUntil([&] { return hud().timebar().millisecondsToGo() < 400; }, 16));
    ASSERT_TRUE(level()->waitingForAnswer());
    tap(target());
    ASSERT_TRUE(waitUntil([&] { return hud().timebar().timeUp(); }, 2));
    // The feedback goes on: the pin drops, the sign says so, the country blinks.
    ASSERT_TRUE(waitUntil([&] { return level()->sign() && onStage(*level()->sign()); }, 5));
    ASSERT_TRUE(waitForResult(10));
    // Extra time after the popup lets a second END_LEVEL show itself, if one were still to come,
    // before the events are counted.
    run(3);
    EXPECT_EQ(events->ended.size(), 1u) << "the end runs once";
    EXPECT_EQ(events->finished.size(), 2u);
    EXPECT_EQ(app::EndLevelPopup::current()->stars(), 3);
    EXPECT_EQ(probe::readProgress(dataDir)["levels"][LEVEL]["score"], 3);
}

TEST_F(PrecisionLevelTest, TheLastQuestionClosesTheLevelAndThePanelSumsItUp) {
    enter([](nlohmann::json& r) { r["nbQuestions"] = 2; });
    auto events = recordEvents();
    answerPerfectly();
    // A plain tap is used for the last answer because answerPerfectly would keep advancing until
    // the level's phase changed. The test needs to stop on the very frame the second question
    // finishes.
    tap(target());
    ASSERT_TRUE(waitUntil([&] { return events->finished.size() == 2; }, 8));
    // Everything of the questions goes at once; the map returns to the whole world.
    EXPECT_FALSE(onStage(level()->answerPin()));
    EXPECT_EQ(level()->sign(), nullptr);
    EXPECT_EQ(level()->dottedLine(), nullptr);
    EXPECT_EQ(level()->bubble(), nullptr);
    EXPECT_EQ(app::ScoreManager::instance().currentScore(), 3) << "every question perfect";
    double zoomedOutAt = -1;
    // The listener writes to a local variable through a reference, so the event must arrive while
    // this test is still running. The start value of -1 tells below whether it arrived at all.
    zoomer().addEventListener(
        app::Zoom::ZOOM_OUT_COMPLETE, [&](engine::Event&) { zoomedOutAt = host->time(); },
        level()->lifetime());
    ASSERT_TRUE(waitUntil([&] { return !events->ended.empty(); }, 5));
    ASSERT_GE(zoomedOutAt, 0);
    EXPECT_NEAR(events->ended[0] - zoomedOutAt, 0.25, 0.05);
    EXPECT_TRUE(atBaseView());

    // The popup's panel: perfects, kilometres, then the stamp.
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(app::EndLevelPopup::current()->stars(), 3);
    auto* panel = dynamic_cast<app::PrecisionLevelEndPanelTop*>(host->findAnyObject("precisionPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->complete());
    auto* perfects = dynamic_cast<engine::TextField*>(host->findAnyObject("perfectLineText"));
    auto* km = dynamic_cast<engine::TextField*>(host->findAnyObject("distanceLineText"));
    ASSERT_TRUE(perfects && km);
    EXPECT_EQ(perfects->text(), "2 Perfects!");
    EXPECT_EQ(km->text(), "0 km");
    EXPECT_EQ(panel->greenLine()->x(), 265);
    EXPECT_EQ(panel->redLine()->x(), 250);
    EXPECT_EQ(panel->redLine()->y(), panel->greenLine()->y() + 20);
    ASSERT_NE(panel->stamp(), nullptr);
    // Gives the stamp time to finish its entrance, so the scale, alpha and rotation below are its
    // resting values; the rotation is 30 degrees in radians.
    run(0.6);
    EXPECT_EQ(panel->stamp()->scaleX(), 0.5f);
    EXPECT_EQ(panel->stamp()->alpha(), 1);
    EXPECT_NEAR(panel->stamp()->rotation(), std::numbers::pi / 6, 1e-5);
    EXPECT_EQ(panel->stamp()->x(), 580 - 20);
    EXPECT_EQ(panel->stamp()->tf().text(), "Perfect!");
}

TEST_F(PrecisionLevelTest, MissesGiveTheStarsOfTheirSummedDistance) {
    struct Case {
        int threshold;
        int stars;
    };
    // One answer is perfect and the other misses by about 5990 km, so the sum is about 5990.
    // Limits of 40000 and 6000 are not exceeded and give two stars, and 5000 is exceeded and gives
    // one. Even the widest limit does not give three, as one answer was not perfect.
    for (const Case& c : {Case{40000, 2}, Case{6000, 2}, Case{5000, 1}}) {
        SCOPED_TRACE(c.threshold);
        enter([&](nlohmann::json& r) {
            r["nbQuestions"] = 2;
            // The braces make a JSON array with one number, such as [6000], rather than a bare
            // number.
            r["scoring"] = {c.threshold};
        });
        answerPerfectly();
        mapTouch(alongTheMeridian(5990), std::nullopt);
        ASSERT_TRUE(waitForResult());
        EXPECT_EQ(app::EndLevelPopup::current()->stars(), c.stars);
        const long long sum = levelState()["distanceSum"].get<long long>();
        EXPECT_NEAR(static_cast<double>(sum), 5990, 2);
        auto* perfects = dynamic_cast<engine::TextField*>(host->findAnyObject("perfectLineText"));
        auto* km = dynamic_cast<engine::TextField*>(host->findAnyObject("distanceLineText"));
        ASSERT_TRUE(perfects && km);
        EXPECT_EQ(perfects->text(), "1 Perfect!");
        EXPECT_EQ(km->text(), std::to_string(sum) + " km");
        EXPECT_EQ(host->findAnyObject("perfectStamp"), nullptr) << "no stamp without every answer perfect";
    }
}

TEST_F(PrecisionLevelTest, ANameTheMapCannotAskIsLeftOutAndTheTurnsFollow) {
    enter([](nlohmann::json& r) {
        r["nbQuestions"] = 3;
        r["regions"][0]["elements"] =
            nlohmann::json::array({nlohmann::json::array({"atlantis", "france", "japan"})});
    });
    // The search returns -1 when the log has no such entry, so any other value means the skipped
    // name was reported.
    EXPECT_NE(engine::Log::find("\"atlantis\" is not a country of the map"), -1);
    // Three questions were requested, but only two names can be asked. The level's count, its
    // state and the HUD must all use 2, or the play would wait for a third question that never
    // comes.
    EXPECT_EQ(level()->questions(), 2);
    EXPECT_EQ(levelState()["questions"], 2);
    EXPECT_EQ(hud().turnCount().text(), "1 / 2");
    answerPerfectly();
    answerPerfectly();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(app::EndLevelPopup::current()->stars(), 3);
}

class CountingTuto : public app::Tuto {
public:
    // Does nothing but count, so the tutorial stays running until the test itself finishes it.
    void init(app::Level&) override { ++inits; }
    int inits = 0;
};
class CountingTutorials : public app::ITutoManager {
public:
    bool isAvailable(const std::string& name) const override { return name == "PrecisionLevelTuto"; }
    // Hands the new tutorial to the level and keeps a second reference to it, so the test can read
    // its count and finish it from outside. Other names get null, in line with isAvailable.
    std::shared_ptr<app::Tuto> createTuto(const std::string& name) override {
        if (name != "PrecisionLevelTuto") return nullptr;
        tuto = std::make_shared<CountingTuto>();
        return tuto;
    }
    std::shared_ptr<CountingTuto> tuto;
};

TEST_F(PrecisionLevelTest, TheTutorialIsStartedAtEachQuestionWhileItRuns) {
    auto tutorials = std::make_shared<CountingTutorials>();
    // The manager is installed in the hook that runs during start-up, after the catalogue is
    // prepared and before the level is entered. Installing it after enter() returned would miss
    // the first question.
    enter({}, 1024, 768, "en", [tutorials] { app::ITutoManager::install(tutorials); });
    ASSERT_NE(tutorials->tuto, nullptr);
    EXPECT_EQ(tutorials->tuto->inits, 1);
    answerPerfectly();
    EXPECT_EQ(tutorials->tuto->inits, 2);
    // Finishing takes the tutorial off the level. The test's own reference keeps the object alive,
    // so its count can still be read after the next question.
    tutorials->tuto->finishTuto();
    EXPECT_EQ(level()->tuto(), nullptr);
    answerPerfectly();
    EXPECT_EQ(tutorials->tuto->inits, 2) << "not after it has finished";
}

}  // namespace

namespace {

// What is left of the precision level's pieces anywhere in the run.
int livePieces() {
    // Counts the live display objects of these types, including those that are on no stage, so a
    // piece that was removed but is still held somewhere shows up. An object is counted once even
    // if it matches more than one type.
    int n = 0;
    engine::DisplayObject::forEachLive([&](const engine::DisplayObject& d) {
        if (dynamic_cast<const app::PrecisionLevel*>(&d) || dynamic_cast<const app::Pin*>(&d) ||
            dynamic_cast<const app::Sign*>(&d) || dynamic_cast<const app::DottedLine*>(&d) ||
            dynamic_cast<const app::PrecisionQuestionBubble*>(&d))
            ++n;
    });
    return n;
}

TEST_F(PrecisionLevelTest, LeavingInTheMiddleOfAFeedbackOrRetryingLeavesNothingBehind) {
    enter();
    // Leave while the measured answer's pins drop and its zoom runs.
    mapTouch(alongTheMeridian(3000), std::nullopt);
    // A tenth of a second leaves the zoom and the pins of the answer unfinished, so their tweens
    // and delayed calls are still pending when the level is left.
    run(0.1);
    ASSERT_TRUE(host->tapObject("pauseButton"));
    ASSERT_TRUE(waitUntil([&] { return host->findObject("leaveButton") != nullptr; }, 3));
    ASSERT_TRUE(host->tapObject("leaveButton"));
    ASSERT_TRUE(waitForScreen(app::Game::SCREEN_WORLDMAP, 20));
    // Calls still pending from the feedback would come due within these 3 s, so a late one that
    // keeps or creates a piece is seen by the count.
    run(3);
    EXPECT_EQ(livePieces(), 0);

    // Retry from the popup: a new level, the old one's pieces gone.
    enter([](nlohmann::json& r) { r["nbQuestions"] = 1; });
    tap(target());
    ASSERT_TRUE(waitForResult());
    // A weak pointer, so that the test does not keep the old level alive itself. It expires only
    // when the last real owner has let go.
    std::weak_ptr<engine::DisplayObject> first = level()->sharedAs<engine::DisplayObject>();
    ASSERT_TRUE(host->tapObject("retryButton"));
    ASSERT_TRUE(waitForQuestion(15));
    EXPECT_TRUE(first.expired());
    // The new level's own pieces: the level, two pins, the sign, the line and the bubble.
    EXPECT_EQ(livePieces(), 6);
}

}  // namespace
