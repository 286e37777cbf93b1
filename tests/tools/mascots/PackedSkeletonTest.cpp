// The packed skeleton files the game embeds, decoded by the game's own runtime: every character
// builds by name, plays the animations its callers ask for, and draws exactly the poses that the
// previews show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Characters.h"
#include "PartImage.h"
#include "Pose.h"
#include "Rig.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/ArmatureDisplay.h"
#include "engine/skeleton/SkeletonFactory.h"

using namespace mascots;

namespace {

const std::string ASSETS = MASCOTS_ASSETS_DIR;
const std::string PACKED = std::string(MUNDORA_BUILD_DIR) + "/embedded/skeletons/";

using mascots_test::Character;
using mascots_test::CHARACTERS;
const std::pair<const char*, double> SCALES[] = {{"1x", 1.0}, {"0.5x", 0.5}};

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes a packed file and builds its character, or fails the test.
struct Loaded {
    engine::SkeletonFactory factory;
    std::shared_ptr<engine::Armature> armature;
};
std::unique_ptr<Loaded> load(const std::string& path, const std::string& name) {
    auto l = std::make_unique<Loaded>();
    const auto bytes = readBytes(path);
    EXPECT_FALSE(bytes.empty()) << path << " is missing";
    bool done = false, ok = false;
    l->factory.decode(bytes, path, [&](bool success) {
        done = true;
        ok = success;
    });
    l->factory.update();
    EXPECT_TRUE(done && ok) << path << ": " << l->factory.error();
    if (ok) l->armature = l->factory.buildArmature(name);
    EXPECT_TRUE(l->armature) << path << " has no armature " << name;
    return l;
}

// Plays `animation` from its start without a cross-fade and moves it to t.
void seek(engine::Armature& armature, const std::string& animation, double t) {
    armature.animation().gotoAndPlay(animation, 0);
    armature.advanceTime(t);
}

}  // namespace

TEST(PackedSkeletons, EveryCharacterBuildsByNameWithItsAnimationsAtBothScales) {
    for (const Character& c : CHARACTERS) {
        for (const auto& [dir, scale] : SCALES) {
            const std::string path = PACKED + dir + "/" + c.file + ".png";
            auto l = load(path, c.armature);
            if (!l->armature) continue;
            EXPECT_EQ(l->factory.armatureNames(), std::vector<std::string>{c.armature}) << path;
            EXPECT_EQ(l->armature->animation().animationNames(), c.animations) << path;
            for (const std::string& name : c.animations) {
                // A reaction or a dance step a child can follow: neither a flicker nor a wait.
                seek(*l->armature, name, 0);
                double played = 0;
                while (!l->armature->animation().isCompleted() &&
                       l->armature->animation().completedLoops() == 0 && played < 10) {
                    l->armature->advanceTime(0.05);
                    played += 0.05;
                }
                EXPECT_GE(played, 0.5) << path << " " << name;
                EXPECT_LE(played, 3.0) << path << " " << name;
            }
        }
    }
}

TEST(PackedSkeletons, TheGameDrawsThePosesThePreviewsShow) {
    for (const Character& c : CHARACTERS) {
        const Rig rig = Rig::load(ASSETS + "/" + c.file + ".json");
        for (const auto& [dir, scale] : SCALES) {
            std::map<std::string, PartImage> parts;
            for (const RigSlot& s : rig.slots) {
                for (const auto& d : s.displays) {
                    if (!parts.count(d)) parts.emplace(d, PartImage::render(rig.parts.at(d), scale));
                }
            }
            const std::string path = PACKED + dir + "/" + c.file + ".png";
            auto l = load(path, c.armature);
            if (!l->armature) continue;
            for (const RigAnimation& a : rig.animations) {
                for (double f : {0.0, 0.23, 0.5, 0.77, 0.97}) {
                    const double t = a.duration * f;
                    seek(*l->armature, a.name, t);
                    const Pose pose(rig, a, t);
                    const std::string where = path + " " + a.name + " at " + std::to_string(t);
                    // Bones: the packed numbers are pixels of the scale, around the chosen origin.
                    for (size_t b = 0; b < rig.bones.size(); ++b) {
                        const engine::Matrix* m = l->armature->boneMatrix(rig.bones[b].name);
                        ASSERT_TRUE(m) << where;
                        double x, y;
                        pose.world[b].apply(0, 0, x, y);
                        EXPECT_NEAR(m->tx, (x - rig.originX) * scale, 0.05)
                            << where << " bone " << rig.bones[b].name;
                        EXPECT_NEAR(m->ty, (y - rig.originY) * scale, 0.05)
                            << where << " bone " << rig.bones[b].name;
                        EXPECT_NEAR(m->a, pose.world[b].a, 1e-3) << where;
                        EXPECT_NEAR(m->b, pose.world[b].b, 1e-3) << where;
                    }
                    // Pictures: one quad per visible slot, its corners where the preview puts the part.
                    const auto& quads = l->armature->display()->quads();
                    size_t q = 0;
                    for (size_t s = 0; s < rig.slots.size(); ++s) {
                        const SlotValues& v = pose.slots[s];
                        if (!v.visible || v.display < 0) continue;
                        ASSERT_LT(q, quads.size()) << where;
                        const PartImage& img = parts.at(rig.slots[s].displays[v.display]);
                        const int bone = rig.boneIndex(rig.slots[s].bone);
                        double x, y;
                        pose.place(bone, rig, img.left, img.top, x, y);
                        EXPECT_NEAR(quads[q].corners[0].x, (x - rig.originX) * scale, 0.05)
                            << where << " slot " << rig.slots[s].name;
                        EXPECT_NEAR(quads[q].corners[0].y, (y - rig.originY) * scale, 0.05)
                            << where << " slot " << rig.slots[s].name;
                        pose.place(bone, rig, img.left + img.width / scale, img.top + img.height / scale, x,
                                   y);
                        EXPECT_NEAR(quads[q].corners[3].x, (x - rig.originX) * scale, 0.05)
                            << where << " slot " << rig.slots[s].name;
                        EXPECT_NEAR(quads[q].corners[3].y, (y - rig.originY) * scale, 0.05)
                            << where << " slot " << rig.slots[s].name;
                        EXPECT_NEAR(quads[q].alpha, v.alpha, 1e-3) << where;
                        ++q;
                    }
                    EXPECT_EQ(q, quads.size()) << where;
                }
            }
        }
    }
}

// The baseball game shows its own ball at (mascot x + 130, mascot y - 55) 1850 ms after it starts the
// "throw" animation: the pitcher's hand lets go of the drawn ball right there and then.
TEST(PackedSkeletons, ThePitcherReleasesTheBallWhereAndWhenTheGameThrowsIt) {
    constexpr double RELEASE_TIME = 1.85, FRAME = 1.0 / 60, BALL_X = 130, BALL_Y = -55, TOLERANCE = 8;
    const Rig rig = Rig::load(ASSETS + "/baseball.json");
    const int ballSlot = rig.slotIndex("ball");
    ASSERT_GE(ballSlot, 0);
    const PartImage ball = PartImage::render(rig.parts.at("ball"), 1);
    const double cx = ball.left + ball.width / 2.0, cy = ball.top + ball.height / 2.0;
    const RigBone& hand = rig.bones[rig.boneIndex(rig.slots[ballSlot].bone)];
    for (const auto& [dir, scale] : SCALES) {
        const std::string path = PACKED + dir + "/baseball.png";
        auto l = load(path, "blimboBaseball");
        if (!l->armature) continue;
        // The game's delay and the animation advance frame by frame: a frame either side must do too.
        for (double t : {RELEASE_TIME - FRAME, RELEASE_TIME, RELEASE_TIME + FRAME}) {
            seek(*l->armature, "throw", t);
            const engine::Matrix* m = l->armature->boneMatrix(hand.name);
            ASSERT_TRUE(m);
            const auto p =
                m->transformPoint(float((cx - hand.worldX) * scale), float((cy - hand.worldY) * scale));
            EXPECT_NEAR(p.x / scale, BALL_X, TOLERANCE) << path << " at " << t;
            EXPECT_NEAR(p.y / scale, BALL_Y, TOLERANCE) << path << " at " << t;
        }
        seek(*l->armature, "throw", RELEASE_TIME - FRAME);
        // Held (and drawn) until the release, gone from then on.
        const size_t before = l->armature->display()->quads().size();
        l->armature->advanceTime(2 * FRAME);
        EXPECT_EQ(l->armature->display()->quads().size(), before - 1) << path;
    }
}
