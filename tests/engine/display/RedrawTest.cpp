// The redraw flag: every change of what is drawn raises it, setting a value it already has does not,
// and what runs on a clock raises it only while it moves something.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClock.h"
#include "engine/animation/IAnimatable.h"
#include "engine/core/Lifetime.h"
#include "engine/core/Redraw.h"
#include "engine/display/BrightnessFilter.h"
#include "engine/display/Image.h"
#include "engine/display/MovieClip.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/particles/ParticleConfig.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/ConcreteTexture.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

using namespace engine;

namespace {

// Whether `change` raised the flag (lowered first).
bool raises(const std::function<void()>& change) {
    // take() returns the flag and lowers it. The first call discards what setup or an earlier
    // change raised, the second reports this change alone.
    Redraw::take();
    change();
    return Redraw::take();
}

TEST(Redraw, EverySetterOfWhatIsDrawnRaisesItWhenTheValueChanges) {
    auto parent = std::make_shared<Sprite>();
    auto quad = std::make_shared<Quad>(10, 10);
    auto image = std::make_shared<Image>(Texture::fromColor(4, 4, 0xff0000));
    auto text = std::make_shared<TextField>(100, 20, "a");
    parent->addChild(quad);
    auto other = Texture::fromColor(4, 4, 0x00ff00);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases share their objects and run in this order, so each value has to differ from what
    // the cases before it left behind. The child cases build on each other: the image is added
    // behind the quad, moved to index 0 and then removed.
    const Case cases[] = {
        {"x", [&] { quad->setX(3); }},
        {"y", [&] { quad->setY(3); }},
        {"position", [&] { quad->setPosition(5, 6); }},
        {"pivot x", [&] { quad->setPivotX(1); }},
        {"pivot y", [&] { quad->setPivotY(1); }},
        {"scale x", [&] { quad->setScaleX(2); }},
        {"scale y", [&] { quad->setScaleY(2); }},
        {"scale", [&] { quad->setScale(3); }},
        {"rotation", [&] { quad->setRotation(0.5f); }},
        {"alpha", [&] { quad->setAlpha(0.5f); }},
        {"visible", [&] { quad->setVisible(false); }},
        {"blend mode", [&] { quad->setBlendMode(BlendMode::Add); }},
        {"width", [&] { quad->setWidth(40); }},
        {"height", [&] { quad->setHeight(40); }},
        {"filter", [&] { quad->setFilter(std::make_shared<BrightnessFilter>(0.5f)); }},
        {"colour", [&] { quad->setColor(0x123456); }},
        {"vertex colour", [&] { quad->setVertexColor(2, 0x654321); }},
        {"vertex alpha", [&] { quad->setVertexAlpha(1, 0.25f); }},
        {"quad size", [&] { quad->setQuadSize(12, 14); }},
        {"texture", [&] { image->setTexture(other); }},
        {"texture coordinates", [&] { image->setTexCoords(1, 0.5f, 0); }},
        {"text", [&] { text->setText("b"); }},
        {"text colour", [&] { text->setColor(0xff00ff); }},
        {"text size", [&] { text->setFontSize(30); }},
        {"child added", [&] { parent->addChild(image); }},
        {"child order", [&] { parent->setChildIndex(image.get(), 0); }},
        {"child removed", [&] { parent->removeChild(image.get()); }},
        {"clip",
         [&] {
             // A clip moves no child, yet it changes how much of the children shows.
             parent->setClipRect(Rectangle{0, 0, 5, 5});
         }},
    };
    for (const auto& c : cases) EXPECT_TRUE(raises(c.change)) << c.what;
    // The same values again change nothing on screen.
    const Case same[] = {
        {"x", [&] { quad->setX(7); }},
        {"position", [&] { quad->setPosition(5, 6); }},
        {"scale", [&] { quad->setScale(3); }},
        {"rotation", [&] { quad->setRotation(0.25f); }},
        {"alpha", [&] { quad->setAlpha(0.5f); }},
        {"alpha clamped", [&] { quad->setAlpha(2); }},
        {"visible", [&] { quad->setVisible(true); }},
        {"colour", [&] { quad->setColor(0x123456); }},
        {"texture", [&] { image->setTexture(other); }},
        {"text", [&] { text->setText("b"); }},
        {"touchable and name",
         [&] {
             quad->setTouchable(false);
             quad->setName("q");
         }},
    };
    for (const auto& c : same) {
        // Unmeasured on purpose: this call may raise the flag, which raises() lowers again before
        // the repeat.
        c.change();
        EXPECT_FALSE(raises(c.change)) << c.what;
    }
}

TEST(Redraw, TheStageRaisesItForItsSizeViewportAndColour) {
    Stage stage(100, 50);
    EXPECT_TRUE(raises([&] { stage.setStageSize(200, 100); }));
    EXPECT_TRUE(raises([&] { stage.setViewport({0, 0, 400, 200}); }));
    EXPECT_TRUE(raises([&] { stage.setColor(0x112233); }));
    EXPECT_FALSE(raises([&] { stage.setColor(0x112233); }));
}

// An animatable that moves nothing by itself unless told so.
class Custom : public IAnimatable {
public:
    explicit Custom(bool redraws) : _redraws(redraws) {}
    // The count tells a quiet animatable that was advanced from one the clock skipped.
    void advanceTime(double) override { ++advanced; }
    // Asked by the clock to decide whether advancing this object calls for a redraw.
    bool redrawsWhenAdvanced() const override { return _redraws; }
    int advanced = 0;

private:
    bool _redraws;
};

// An animatable that keeps the default: what it changes is unknown, so every advance redraws.
class Unknown : public IAnimatable {
public:
    void advanceTime(double) override {}
};

TEST(Redraw, AClockRaisesItOnlyWhileSomethingOnItMoves) {
    // The delayed call is bound to this object's token, so it stays in scope for the whole test.
    Lifetime test;
    auto clock = std::make_shared<AnimationClock>();
    auto child = std::make_shared<AnimationClock>();
    // A clock can run on another clock. The parent advances the child and takes over its answer on
    // whether anything needs drawing.
    clock->add(child);
    auto quiet = std::make_shared<Custom>(false);
    child->add(quiet);
    bool called = false;
    clock->delayCall([&] { called = true; }, 1.0, test.token());
    EXPECT_FALSE(raises([&] { clock->advanceTime(0.5); })) << "a waiting call and a quiet child clock";
    EXPECT_EQ(quiet->advanced, 1);
    // 0.5 + 0.6 = 1.1 s passes the delay of 1.0. A call can change anything, so running it counts
    // as a redraw; afterwards it is off the clock, which falls silent again.
    EXPECT_TRUE(raises([&] { clock->advanceTime(0.6); })) << "the call runs";
    EXPECT_TRUE(called);
    EXPECT_FALSE(raises([&] { clock->advanceTime(0.5); }));

    auto quad = std::make_shared<Quad>(10, 10);
    // With its delay the tween lasts until 1.5 s. The first advance ends at 0.25 s, still within
    // the delay, and raises the flag although the quad has not moved; the second ends at 0.75 s,
    // while it is moving.
    clock->tween(*quad, 1.0, {.delay = 0.5, .x = 100});
    EXPECT_TRUE(raises([&] { clock->advanceTime(0.25); })) << "a tween counts while it runs, delay included";
    EXPECT_TRUE(raises([&] { clock->advanceTime(0.5); }));
    // Brings the tween's time to 2.75 s, well past its end. It may raise the flag, so it is kept
    // out of the measured calls.
    clock->advanceTime(2);  // done and dropped
    EXPECT_FALSE(raises([&] { clock->advanceTime(0.5); }));

    // Added to the child clock, so the request for a redraw has to travel up through the parent.
    child->add(std::make_shared<Unknown>());
    EXPECT_TRUE(raises([&] { clock->advanceTime(0.1); })) << "an animatable of unknown kind";
}

TEST(Redraw, AMovieClipRaisesItWhenItsFrameChangesOnly) {
    // Two frames a second, so each lasts 0.5 s: at 0.1 s the first still shows, at 0.6 s the
    // second does.
    auto clip =
        std::make_shared<MovieClip>(std::vector<std::shared_ptr<Texture>>{Texture::fromColor(2, 2, 0xff0000),
                                                                          Texture::fromColor(2, 2, 0x00ff00)},
                                    2);
    AnimationClock clock;
    clock.add(clip);
    clip->play();
    EXPECT_FALSE(raises([&] { clock.advanceTime(0.1); })) << "still on its first frame";
    EXPECT_TRUE(raises([&] { clock.advanceTime(0.5); })) << "on its second frame";
    // Stopping may itself change the frame. Only the time after it is measured, and a stopped clip
    // does not move.
    clip->stop();
    EXPECT_FALSE(raises([&] { clock.advanceTime(1); }));
}

TEST(Redraw, AParticleSystemRaisesItWhileParticlesLive) {
    // Twenty particles a second, each living 0.5 s, give a short burst whose end the test can
    // time.
    ParticleConfig config;
    config.maxParticles = 10;
    config.lifespan = 0.5f;
    config.emissionRate = 20;
    auto stars = std::make_shared<ParticleSystem>(config, Texture::fromColor(2, 2, 0xffffff));
    AnimationClock clock;
    clock.add(stars);
    // Being on the clock is not enough: before start() there are no particles to move.
    EXPECT_FALSE(raises([&] { clock.advanceTime(0.1); })) << "not started";
    // Emission runs for 0.2 s. The second advance below ends at 0.3 s, after emission has stopped
    // but within the life of the particles, so redraws must go on.
    stars->start(0.2);
    EXPECT_TRUE(raises([&] { clock.advanceTime(0.1); }));
    EXPECT_TRUE(raises([&] { clock.advanceTime(0.2); })) << "the last particles still move";
    // Far longer than a lifespan, so no particle is left to ask for a redraw.
    clock.advanceTime(1);  // all dead
    EXPECT_FALSE(raises([&] { clock.advanceTime(0.1); }));
}

TEST(Redraw, ATextureWhosePixelsChangeRaisesIt) {
    // setPixels belongs to the concrete type, hence the cast. The assertion ends the test before a
    // null pointer could be used.
    auto texture = std::dynamic_pointer_cast<ConcreteTexture>(Texture::fromColor(4, 4, 0xff0000));
    ASSERT_TRUE(texture);
    EXPECT_TRUE(raises([&] {
        // No display object here shows the texture. The flag is raised all the same, by the change
        // of pixels alone.
        texture->setPixels(SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32)));
    }));
}

}  // namespace
