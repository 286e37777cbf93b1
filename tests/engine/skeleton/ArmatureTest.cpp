#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/skeleton/AnimationController.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/ArmatureDisplay.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/SkeletonWorldClock.h"

using namespace engine;

namespace {

// tester.png is the packer's output for tests/tools/skeleton_packer/data/tester.json at scale 1:
// root -> body (y -4) -> head (y -30), arm (10, -24); parts body 20x30 pivot (10, 30), head 16x16
// pivot (8, 16), arm 6x14 pivot (3, 0).
std::vector<std::uint8_t> testerBytes() {
    std::ifstream in(std::string(MUNDORA_TEST_DATA_DIR) + "/tester.png", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::shared_ptr<Armature> buildTester(SkeletonFactory& factory) {
    bool done = false, ok = false;
    factory.decode(testerBytes(), "tester.png", [&](bool success) {
        done = true;
        ok = success;
    });
    EXPECT_FALSE(done) << "completion must not run inside decode()";
    EXPECT_FALSE(factory.isDecoded());
    factory.update();
    EXPECT_TRUE(done);
    EXPECT_TRUE(ok) << factory.error();
    return factory.buildArmature("tester");
}

// The quad of the slot showing a given part (by its texture), or nullptr.
const ArmatureDisplay::SlotQuad* quadOf(const Armature& a, const SkeletonFactory& f,
                                        const std::string& part) {
    for (const auto& q : a.display()->quads())
        if (q.texture == f.parts().at(part)) return &q;
    return nullptr;
}

void expectCorner(const Point& p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-3);
    EXPECT_NEAR(p.y, y, 1e-3);
}

TEST(SkeletonFactoryTest, DecodesThePackedFileAndBuildsTheSetupPose) {
    SkeletonFactory factory;
    auto armature = buildTester(factory);
    ASSERT_TRUE(armature);
    EXPECT_EQ(factory.armatureNames(), std::vector<std::string>{"tester"});
    EXPECT_EQ(armature->animation().animationNames(), (std::vector<std::string>{"idle", "wave", "laughing"}));
    EXPECT_FALSE(armature->animation().isPlaying());
    // Draw order: body, arm, head; the eyes slot is empty.
    ASSERT_EQ(armature->display()->quads().size(), 3u);
    auto* head = quadOf(*armature, factory, "head");
    ASSERT_TRUE(head);
    expectCorner(head->corners[0], -8, -50);
    expectCorner(head->corners[3], 8, -34);
    auto* arm = quadOf(*armature, factory, "arm");
    expectCorner(arm->corners[0], 7, -28);
    auto bounds = armature->display()->getBounds(armature->display().get());
    EXPECT_NEAR(bounds.y, -50, 1e-3);
    EXPECT_NEAR(bounds.bottom(), -4, 1e-3);
    EXPECT_EQ(factory.buildArmature("nobody"), nullptr);
}

TEST(SkeletonFactoryTest, BrokenFilesFailThroughTheCompletion) {
    auto good = testerBytes();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* mention;
    };
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<std::uint8_t> flipped = good;
    flipped[40] ^= 0xff;  // inside the first chunks: a CRC no longer matches
    const Case cases[] = {{"empty", {}, "not a PNG"},
                          {"truncated", truncated, "cut short"},
                          {"corrupt chunk", flipped, "CRC"},
                          {"text file", {'h', 'i'}, "not a PNG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SkeletonFactory factory;
        bool ok = true, called = false;
        factory.decode(c.bytes, "embedded/skeletons/1x/teacher.png", [&](bool success) {
            ok = success;
            called = true;
        });
        factory.update();
        EXPECT_TRUE(called);
        EXPECT_FALSE(ok);
        EXPECT_NE(factory.error().find("embedded/skeletons/1x/teacher.png"), std::string::npos)
            << factory.error();
        EXPECT_NE(factory.error().find(c.mention), std::string::npos) << factory.error();
        EXPECT_EQ(factory.buildArmature("tester"), nullptr);
    }
}

TEST(AnimationControllerTest, PlaysOnceThenGoesToIdleOnTheLoopEnd) {
    SkeletonFactory factory;
    auto armature = buildTester(factory);
    ASSERT_TRUE(armature);
    auto& anim = armature->animation();
    std::vector<std::string> events;
    armature->addEventListener(
        AnimationController::LOOP_COMPLETE,
        [&](Event& e) {
            events.push_back("loop:" + *e.dataAs<std::string>());
            if (*e.dataAs<std::string>() == "wave") anim.gotoAndPlay("idle");
        },
        armature->lifetime());
    armature->addEventListener(
        AnimationController::COMPLETE,
        [&](Event& e) { events.push_back("complete:" + *e.dataAs<std::string>()); }, armature->lifetime());

    ASSERT_TRUE(anim.gotoAndPlay("wave", 0, 1));
    for (int i = 0; i < 15; ++i) armature->advanceTime(1.0 / 60);  // 0.25 s: half way
    EXPECT_NEAR(anim.currentTime(), 0.25, 1e-9);
    auto* arm = quadOf(*armature, factory, "arm");
    ASSERT_TRUE(arm);
    EXPECT_NEAR(arm->alpha, 0.5, 1e-3);  // alpha 1 -> 0 linearly
    // Rotated -45 degrees (anticlockwise) about the arm bone at (10, -28): its top-right corner.
    EXPECT_NEAR(arm->corners[1].x, 10 + 3 * 0.70710678f, 1e-3);
    EXPECT_NEAR(arm->corners[1].y, -28 - 3 * 0.70710678f, 1e-3);

    for (int i = 0; i < 15; ++i) armature->advanceTime(1.0 / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"loop:wave", "complete:wave"}));
    EXPECT_EQ(anim.lastAnimationName(), "idle");
    EXPECT_TRUE(anim.isPlaying());
    EXPECT_FALSE(anim.isCompleted());

    // Idle loops forever: one loop event per second, never a completion.
    events.clear();
    for (int i = 0; i < 180; ++i) armature->advanceTime(1.0 / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"loop:idle", "loop:idle", "loop:idle"}));
    EXPECT_FALSE(anim.gotoAndPlay("dancing"));
    EXPECT_EQ(anim.lastAnimationName(), "idle");
}

TEST(AnimationControllerTest, StopFreezesMidAnimationAndPlayResumesFromThere) {
    SkeletonFactory factory;
    auto armature = buildTester(factory);
    auto& anim = armature->animation();
    int completions = 0;
    armature->addEventListener(
        AnimationController::COMPLETE, [&](Event&) { ++completions; }, armature->lifetime());
    anim.gotoAndPlay("wave", 0, 1);
    armature->advanceTime(0.2);
    anim.stop();
    EXPECT_FALSE(anim.isPlaying());
    const auto frozen = quadOf(*armature, factory, "head")->corners[0];
    armature->advanceTime(5);
    EXPECT_NEAR(anim.currentTime(), 0.2, 1e-9);
    expectCorner(quadOf(*armature, factory, "head")->corners[0], frozen.x, frozen.y);
    EXPECT_EQ(completions, 0);

    anim.play();
    armature->advanceTime(0.2);
    EXPECT_EQ(completions, 0);
    armature->advanceTime(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(anim.isCompleted());
    EXPECT_FALSE(anim.isPlaying());
    // Held on its last pose: head scaled (2, 0.5) about its bone at (0, -34).
    auto* head = quadOf(*armature, factory, "head");
    expectCorner(head->corners[0], -16, -42);
    expectCorner(head->corners[3], 16, -34);
    // play() on a completed animation starts it again.
    anim.play();
    EXPECT_TRUE(anim.isPlaying());
    EXPECT_NEAR(anim.currentTime(), 0, 1e-9);
}

TEST(AnimationControllerTest, StepEasingSlotKeyframesAndCrossFade) {
    SkeletonFactory factory;
    auto armature = buildTester(factory);
    auto& anim = armature->animation();
    anim.play();  // the default (first) animation: idle
    EXPECT_EQ(anim.lastAnimationName(), "idle");
    armature->advanceTime(0.85);  // the eyes close between 0.8 and 0.9
    EXPECT_TRUE(quadOf(*armature, factory, "eyes_closed"));
    armature->advanceTime(0.1);
    EXPECT_FALSE(quadOf(*armature, factory, "eyes_closed"));

    // Laughing fades in over its own 0.2 s; its root jumps (step) to x 5 at 0.3 s.
    anim.gotoAndPlay("laughing");
    const float startX = quadOf(*armature, factory, "body")->corners[0].x;
    armature->advanceTime(0.1);
    EXPECT_NEAR(quadOf(*armature, factory, "body")->corners[0].x, startX, 1e-3);
    armature->advanceTime(0.25);
    EXPECT_NEAR(quadOf(*armature, factory, "body")->corners[0].x, -10 + 5, 1e-3);
    // Without fade the switch is immediate.
    anim.gotoAndPlay("wave", 0, 1);
    EXPECT_NEAR(quadOf(*armature, factory, "body")->corners[0].x, -10 + 5, 1e-3);  // pose of the last advance
    armature->advanceTime(0.01);
    EXPECT_NEAR(quadOf(*armature, factory, "body")->corners[0].x, -10, 1e-3);
}

TEST(SkeletonWorldClockTest, AdvancesOncePerFrameByRealElapsedTime) {
    SkeletonFactory factory;
    auto a = buildTester(factory);
    auto b = buildTester(factory);
    auto& clock = SkeletonWorldClock::shared();
    clock.reset();
    double now = 100;
    clock.setTimeSource([&] { return now; });
    clock.add(a);
    clock.add(b);
    clock.add(a);
    EXPECT_EQ(clock.numArmatures(), 2);
    a->animation().gotoAndPlay("idle");
    b->animation().gotoAndPlay("idle");
    clock.advanceToNow();  // the first call only starts counting
    now += 0.25;
    clock.advanceToNow();  // both clips ask in the same frame
    clock.advanceToNow();
    EXPECT_NEAR(a->animation().currentTime(), 0.25, 1e-9);
    EXPECT_NEAR(b->animation().currentTime(), 0.25, 1e-9);
    // A listener that disposes another armature mid-advance is safe; a dead one is dropped.
    a->addEventListener(
        AnimationController::LOOP_COMPLETE, [&](Event&) { b->dispose(); }, a->lifetime());
    now += 1.0;
    clock.advanceToNow();
    EXPECT_TRUE(b->isDisposed());
    a.reset();
    EXPECT_EQ(clock.numArmatures(), 1);
    clock.remove(b.get());
    EXPECT_EQ(clock.numArmatures(), 0);
    // A time source that starts again (the next run's runtime) is followed from its new start.
    auto c = buildTester(factory);
    clock.add(c);
    c->animation().gotoAndPlay("idle");
    now = 0.5;
    clock.advanceToNow();
    now = 0.75;
    clock.advanceToNow();
    EXPECT_NEAR(c->animation().currentTime(), 0.25, 1e-9);
    clock.setTimeSource(nullptr);
    clock.reset();
}

}  // namespace
