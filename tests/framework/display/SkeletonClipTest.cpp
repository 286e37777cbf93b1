/*
 * Follows a SkeletonClip from raw bytes to a playing character and on to its release. Decoding
 * finishes some frames after construction, so a clip is empty at first and the tests advance the
 * host until isBuilt() turns true. From then on its armature runs on a world clock shared by the
 * whole process, which the fixture resets before and after each test. Removal from the stage is
 * final, whether it comes before or after decoding ends.
 */
#include "framework/display/SkeletonClip.h"

#include "engine/core/Log.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/skeleton/AnimationController.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonWorldClock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using framework::SkeletonClip;

namespace {

// The engine's test character: animations idle (1 s, loops), wave (0.5 s), laughing (0.6 s).
std::vector<std::uint8_t> tester() {
    std::ifstream in(std::string(MUNDORA_SOURCE_DIR) + "/tests/engine/skeleton/data/tester.png",
                     std::ios::binary);
    // A file that cannot be opened yields an empty vector, not an error; SetUp checks for that.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SkeletonClipTest : public ::testing::Test {
protected:
    engine::Host host{engine::HostOptions{
        .screenWidth = 1024, .screenHeight = 768, .headless = true, .nullRenderer = true}};
    std::shared_ptr<engine::Sprite> root = std::make_shared<engine::Sprite>();

    void SetUp() override {
        // A fatal failure here skips the test body, so missing data is reported once and plainly.
        ASSERT_FALSE(tester().empty());
        engine::SkeletonWorldClock::shared().reset();
        host.setStageSize(1024, 768);
        host.setRoot(root);
    }
    void TearDown() override { engine::SkeletonWorldClock::shared().reset(); }

    std::shared_ptr<SkeletonClip> built(double scale = 1) {
        auto clip = std::make_shared<SkeletonClip>(tester(), "tester", scale);
        root->addChild(clip);
        // The limit of 30 frames keeps a failed decode from looping forever. The clip may
        // therefore come back unbuilt, and callers check isBuilt() first.
        for (int i = 0; i < 30 && !clip->isBuilt(); ++i) host.advanceFrame();
        return clip;
    }
    // Needs a built clip: the armature is null after a release.
    std::string playing(const SkeletonClip& clip) { return clip.armature()->lastAnimationName(); }
};

TEST_F(SkeletonClipTest, EmptyUntilDecodedThenIdleAtLogicalSize) {
    auto clip = std::make_shared<SkeletonClip>(tester(), "tester", 0.5);
    root->addChild(clip);
    EXPECT_FALSE(clip->isBuilt());
    EXPECT_EQ(clip->numChildren(), 0);
    clip->playOnceAndGoToIdle("wave");  // before decoding: nothing, no crash
    for (int i = 0; i < 30 && !clip->isBuilt(); ++i) host.advanceFrame();
    ASSERT_TRUE(clip->isBuilt());
    EXPECT_EQ(clip->numChildren(), 1);
    EXPECT_EQ(clip->idleState(), "idle");
    // The earlier request for wave was dropped, not kept for later, so the clip starts in idle.
    EXPECT_EQ(playing(*clip), "idle");
    EXPECT_TRUE(clip->armature()->isPlaying());
    // The clip undoes the scale its data was made at: 1 / 0.5 = 2.
    EXPECT_FLOAT_EQ(clip->scaleX(), 2);
    EXPECT_TRUE(engine::SkeletonWorldClock::shared().contains(clip->armatureObject().get()));
}

TEST_F(SkeletonClipTest, PlaysAReactionOnceThenIdleEvenAcrossAPause) {
    auto clip = built();
    ASSERT_TRUE(clip->isBuilt());
    clip->playOnceAndGoToIdle("laughing");
    clip->playOnceAndGoToIdle("laughing");  // still one wait for the end
    // Halfway through the 0.6 s reaction.
    host.advanceTime(0.3);
    EXPECT_EQ(playing(*clip), "laughing");

    clip->pause();
    const double at = clip->armature()->currentTime();
    // Far longer than the reaction lasts, so any time counted during the pause would end it.
    host.advanceTime(2);
    EXPECT_EQ(playing(*clip), "laughing");
    EXPECT_DOUBLE_EQ(clip->armature()->currentTime(), at);

    clip->resume();
    // 0.3 + 0.2 = 0.5 s played, still short of 0.6; the next 0.3 s goes past the end and brings
    // idle back.
    host.advanceTime(0.2);
    EXPECT_EQ(playing(*clip), "laughing") << "the reaction continues where it stopped";
    host.advanceTime(0.3);
    EXPECT_EQ(playing(*clip), "idle");
    // Idle lasts 1 s, so this runs through its loop point more than once.
    host.advanceTime(2);
    EXPECT_EQ(playing(*clip), "idle") << "idle loops on";
}

TEST_F(SkeletonClipTest, SeveralClipsShareOneClockAdvancedByRealTime) {
    auto a = built();
    auto b = built();
    ASSERT_TRUE(a->isBuilt() && b->isBuilt());
    a->playAnimation("laughing");
    b->playAnimation("laughing");
    host.advanceTime(0.25);
    // Time moves in frames, so the position may be off by up to one frame at 60 a second. The two
    // clips must still agree with each other, because one clock advances both.
    EXPECT_NEAR(a->armature()->currentTime(), 0.25, 1.0 / 60 + 1e-9);
    EXPECT_DOUBLE_EQ(a->armature()->currentTime(), b->armature()->currentTime());
}

TEST_F(SkeletonClipTest, RemovalFreesEverythingAndIsFinal) {
    auto clip = built();
    ASSERT_TRUE(clip->isBuilt());
    // Held weakly, so that the test itself does not keep the armature alive past the release.
    std::weak_ptr<engine::Armature> armature = clip->armatureObject();
    root->removeChild(clip.get());
    EXPECT_TRUE(clip->isReleased());
    EXPECT_EQ(clip->numChildren(), 0);
    EXPECT_EQ(clip->armature(), nullptr);
    EXPECT_TRUE(armature.expired());
    EXPECT_EQ(engine::SkeletonWorldClock::shared().numArmatures(), 0);
    // Putting a released clip back on the stage must not build it again.
    root->addChild(clip);
    host.advanceFrames(3);
    EXPECT_EQ(clip->numChildren(), 0);
    clip->playOnceAndGoToIdle("wave");  // ignored
}

TEST_F(SkeletonClipTest, RemovedBeforeDecodingEndsNeverBuilds) {
    auto clip = std::make_shared<SkeletonClip>(tester(), "tester", 1);
    root->addChild(clip);
    root->removeChild(clip.get());
    // Gives the decoding time to finish, so that a late completion would show up as a built clip.
    host.advanceFrames(10);
    EXPECT_FALSE(clip->isBuilt());
    // Destroyed while decoding: the completion must not reach it.
    auto gone = std::make_shared<SkeletonClip>(tester(), "tester", 1);
    gone.reset();
    host.advanceFrames(5);
}

TEST_F(SkeletonClipTest, BrokenDataOrUnknownCharacterLeavesTheClipEmpty) {
    // Two ways to fail: bytes that are no image at all, and good data that holds no character of
    // the given name.
    for (const auto& [bytes, name] : {std::pair{std::vector<std::uint8_t>{'n', 'o'}, std::string("tester")},
                                      std::pair{tester(), std::string("nobody")}}) {
        engine::Log::clear();
        auto clip = std::make_shared<SkeletonClip>(bytes, name, 1);
        root->addChild(clip);
        host.advanceFrames(10);
        EXPECT_FALSE(clip->isBuilt()) << name;
        EXPECT_EQ(clip->numChildren(), 0);
        // With no armature these calls must do nothing, and the removal below must also cope with
        // an empty clip.
        clip->playOnceAndGoToIdle("wave");
        clip->pause();
        clip->resume();
        root->removeChild(clip.get(), true);
    }
}

}  // namespace
