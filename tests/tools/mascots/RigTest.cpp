// The rig files: loading and its errors, and the motion rules the game relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Characters.h"
#include "Pose.h"
#include "Rig.h"

namespace fs = std::filesystem;
using namespace mascots;

namespace {

const std::string ASSETS = MASCOTS_ASSETS_DIR;

// A directory that lives as long as the test's local variable. A failed ASSERT returns from the
// test body, so the destructor still cleans up; paths handed out by write() are dead after that.
class TempDir {
public:
    // Construct it only inside a running test: current_test_info() is null elsewhere. The test's
    // name keeps tests apart, and clearing the directory first drops leftovers of an interrupted
    // run.
    TempDir()
        : _path(fs::temp_directory_path() /
                ("mascots_rig_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~TempDir() { fs::remove_all(_path); }
    std::string write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is completely on
        // disk before the caller gets the path to load.
        std::ofstream(_path / name) << text;
        return (_path / name).string();
    }

private:
    fs::path _path;
};

// A small valid rig; each argument replaces one of its lists, `extra` lands at the top level.
const std::string BONES = R"([ { "name": "root" }, { "name": "arm", "parent": "root", "x": 5, "y": -10 } ])";
const std::string SLOTS = R"([ { "name": "s", "bone": "arm", "display": "p" } ])";
const std::string ANIMATIONS = R"([ { "name": "idle", "duration": 1 } ])";
// `extra` follows the animations directly, so it has to bring its own leading comma, as in `,
// "origin": [0, -50]`. The p.svg named here is never created: loading a rig works without its
// pictures.
std::string rig(const std::string& bones = BONES, const std::string& slots = SLOTS,
                const std::string& animations = ANIMATIONS, const std::string& extra = "") {
    return R"({ "armature": "a", "parts": { "p": "p.svg" }, "bones": )" + bones + R"(, "slots": )" + slots +
           R"(, "animations": )" + animations + extra + "}";
}
// `body` holds further members of the one animation, without a leading comma. The duration is 1,
// so key times from 0 to 1 are valid.
std::string withAnimation(const std::string& body) {
    return rig(BONES, SLOTS, R"([ { "name": "i", "duration": 1, )" + body + " } ]");
}

}  // namespace

TEST(Rig, ReadsBonesInCharacterSpaceAndResolvesSlotKeys) {
    TempDir dir;
    const std::string path = dir.write("ok.json", rig(BONES, SLOTS, R"([ { "name": "idle", "duration": 1,
          "slots": { "s": [ { "time": 0, "alpha": 0.5 }, { "time": 0.5, "display": null }, { "time": 1, "visible": false } ] } } ])",
                                                      R"(, "origin": [0, -50])"));
    const Rig r = Rig::load(path);
    EXPECT_EQ(r.armature, "a");
    EXPECT_EQ(r.originY, -50);
    ASSERT_EQ(r.bones.size(), 2u);
    // The root stands at (0, 0), so the arm's world position equals its own offset.
    EXPECT_EQ(r.bones[1].worldX, 5);
    EXPECT_EQ(r.bones[1].worldY, -10);
    // Fields a keyframe leaves out hold the previous keyframe's value (at first the slot's setup).
    const auto& keys = r.animations[0].slots.at("s");
    ASSERT_EQ(keys.size(), 3u);
    // A key's display is an index into the slot's list of displays: 0 is "p", and -1, from the
    // null in the second key, shows nothing.
    EXPECT_EQ(keys[0].display, 0);
    EXPECT_DOUBLE_EQ(keys[0].alpha, 0.5);
    EXPECT_EQ(keys[1].display, -1);
    EXPECT_DOUBLE_EQ(keys[1].alpha, 0.5);
    EXPECT_TRUE(keys[1].visible);
    EXPECT_FALSE(keys[2].visible);
    // The third key sets only `visible`, so it keeps the -1 of the key before it and does not fall
    // back to the setup display.
    EXPECT_EQ(keys[2].display, -1);
}

TEST(Rig, ABaseFileIsExtendedAndItsAnimationsRedefinedInPlace) {
    TempDir dir;
    // The child names its base by bare file name, which is looked up beside the child, so both go
    // into the same directory.
    dir.write("base.json", rig());
    const std::string path = dir.write("child.json", R"({ "base": "base.json", "armature": "child",
        "parts": { "q": "q.svg" },
        "bones": [ { "name": "hat", "parent": "arm", "y": -3 } ],
        "slots": [ { "name": "hat", "bone": "hat", "display": "q", "below": "s" } ],
        "animations": [ { "name": "wave", "duration": 2 }, { "name": "idle", "duration": 3 } ] })");
    const Rig r = Rig::load(path);
    EXPECT_EQ(r.armature, "child");
    // The inherited arm is at y = -10 and the hat adds -3, giving -13. The new bone comes after
    // the inherited ones, so its parent is already defined.
    EXPECT_EQ(r.bones.back().worldY, -13);
    ASSERT_EQ(r.slots.size(), 2u);
    // Slots are listed from back to front: "below": "s" inserts the hat before s instead of
    // appending it.
    EXPECT_EQ(r.slots[0].name, "hat");
    // "idle" replaces the base's animation and "wave" is appended, which makes two and not three,
    // although the child lists "wave" first.
    ASSERT_EQ(r.animations.size(), 2u);
    EXPECT_EQ(r.animations[0].name, "idle");  // still first, now the derived one
    EXPECT_EQ(r.animations[0].duration, 3);
    // Part paths are resolved against the rig file's directory. The expected path is canonicalised
    // as well, because the temporary directory may be reached through a symbolic link;
    // weakly_canonical accepts that q.svg does not exist.
    EXPECT_EQ(r.parts.at("q"), (fs::weakly_canonical(fs::path(path).parent_path() / "q.svg")).string());
}

TEST(Rig, BadFilesFailWithTheFileAndTheFault) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The cases break one rule each. Where the bones are replaced by a root alone, or by two
    // roots, the slots are passed as "[]", since the default slot hangs on "arm". The name also
    // becomes the file name: "self_base" must keep its name, or its base would no longer be
    // itself.
    const Case cases[] = {
        {"not_json", "{ nope", "is not valid JSON"},
        {"no_armature",
         R"({ "bones": [ { "name": "root" } ], "animations": [ { "name": "i", "duration": 1 } ] })",
         "names no \"armature\""},
        {"late_parent", rig(R"([ { "name": "root" }, { "name": "b", "parent": "later" } ])"),
         "must be defined before it"},
        {"second_root", rig(R"([ { "name": "root" }, { "name": "other" } ])", "[]"),
         "only the first bone may be a root"},
        {"setup_rotation", rig(R"([ { "name": "root", "rotation": 10 } ])", "[]"), "setup \"rotation\""},
        {"slot_bone", rig(BONES, R"([ { "name": "t", "bone": "nobody", "display": "p" } ])"),
         "unknown bone \"nobody\""},
        {"slot_part", rig(BONES, R"([ { "name": "t", "bone": "arm", "display": "ghost" } ])"),
         "unknown part \"ghost\""},
        {"key_bone", withAnimation(R"("bones": { "tail": [ { "time": 0 } ] })"),
         "bone \"tail\": unknown bone"},
        {"key_slot_part", withAnimation(R"("slots": { "s": [ { "time": 0, "display": "ghost" } ] })"),
         "unknown part \"ghost\""},
        {"key_order", withAnimation(R"("bones": { "arm": [ { "time": 0.5 }, { "time": 0.5 } ] })"),
         "strictly increasing"},
        {"key_outside", withAnimation(R"("bones": { "arm": [ { "time": 1.5 } ] })"), "outside [0, duration]"},
        {"easing", withAnimation(R"("bones": { "arm": [ { "time": 0, "easing": "wobbly" } ] })"),
         "unknown easing \"wobbly\""},
        {"duration", rig(BONES, SLOTS, R"([ { "name": "i", "duration": 0 } ])"),
         "\"duration\" must be positive"},
        {"self_base", R"({ "base": "self_base.json" })", "too many nested \"base\" files"},
        {"missing_base", R"({ "base": "nowhere.json" })", "nowhere.json: cannot be read"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write(std::string(c.name) + ".json", c.text);
        try {
            Rig::load(path);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.name << ": loaded";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // Checks only for some file name before the fault, not for this case's path: with
            // "missing_base" the error names the base file.
            EXPECT_NE(what.find(".json: "), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST(Pose, KeysInterpolateWithTheirEasingAndChildrenFollowParents) {
    TempDir dir;
    // An easing shapes the stretch from its own key to the next. Unlike slot keys, a bone key does
    // not hold what it leaves out: the root's last key has no x, so x runs back from 10 to 0,
    // linearly because the key at 1 names no easing. At 1.5 that gives 5.
    const Rig r = Rig::load(dir.write("pose.json", rig(BONES, SLOTS, R"([ { "name": "idle", "duration": 2,
        "bones": { "root": [ { "time": 0, "easing": "easeIn" }, { "time": 1, "x": 10, "rotation": 90 }, { "time": 2 } ],
                   "arm": [ { "time": 0.5, "scaleX": 2, "easing": "step" }, { "time": 1.5, "scaleX": 4 } ] } } ])")));
    const RigAnimation& a = r.animations[0];
    struct Case {
        double t, rootX, armScaleX;
    };
    // easeIn is cubic: half-way gives 1/8. A step holds until the next key; keys hold outside.
    const Case cases[] = {{0, 0, 2},   {0.5, 1.25, 2}, {1, 10, 2}, {1.49, 10 * (1 - 0.49), 2},
                          {1.5, 5, 4}, {2, 0, 4}};
    // At 0 the arm is before its first key and takes that key's 2; at 2 it is past its last and
    // keeps 4. At 1.49 the step still holds 2, where a linear curve would be almost at 4.
    for (const Case& c : cases) {
        const Pose p(r, a, c.t);
        EXPECT_NEAR(p.local[0].x, c.rootX, 1e-9) << c.t;
        EXPECT_NEAR(p.local[1].sx, c.armScaleX, 1e-9) << c.t;
    }
    // At t = 1 the root is turned 90 degrees clockwise: the arm's (5, -10) goes to (10 + 10, 5).
    const Pose p(r, a, 1);
    // With y pointing down, a clockwise quarter turn takes (x, y) to (-y, x), so (5, -10) becomes
    // (10, 5) before the root's x of 10 is added. The arm's own scaleX of 2 does not move its
    // origin; it affects only what hangs on the arm.
    EXPECT_NEAR(p.world[1].tx, 20, 1e-9);
    EXPECT_NEAR(p.world[1].ty, 5, 1e-9);
}

namespace {
using mascots_test::Character;
using mascots_test::CHARACTERS;

// Gives the largest distance, in rig units, that a compared point moves between two poses of the
// same rig. Both poses must come from `r`, as bones are matched by index. Slots are not looked at.
double poseDistance(const Rig& r, const Pose& a, const Pose& b) {
    double worst = 0;
    for (size_t i = 0; i < r.bones.size(); ++i) {
        // Compare where each bone puts two points, so rotations and scales count too.
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{20.0, 20.0}}) {
            double ax, ay, bx, by;
            a.world[i].apply(dx, dy, ax, ay);
            b.world[i].apply(dx, dy, bx, by);
            // Keeps the maximum, so one bone that jumps is not averaged away by the others. A bone
            // turned by 1 degree about a fixed origin moves the second point, 28.3 units out, by
            // about 0.49.
            worst = std::max(worst, std::hypot(ax - bx, ay - by));
        }
    }
    return worst;
}
}  // namespace

TEST(Characters, HaveTheirArmatureNameAndAnimationsIdleFirst) {
    for (const Character& c : CHARACTERS) {
        const Rig r = Rig::load(ASSETS + "/" + c.file + ".json");
        EXPECT_EQ(r.armature, c.armature);
        std::vector<std::string> names;
        for (const auto& a : r.animations) names.push_back(a.name);
        // The comparison includes the order, which the hand-over check below depends on when it
        // takes animations[0] as idle.
        EXPECT_EQ(names, c.animations) << c.file;
    }
}

TEST(Characters, LoopsJoinWithoutAJumpAndReactionsEndAtRest) {
    for (const Character& c : CHARACTERS) {
        const Rig r = Rig::load(ASSETS + "/" + c.file + ".json");
        for (const RigAnimation& a : r.animations) {
            const Pose start(r, a, 0), end(r, a, a.duration);
            // A playTimes of 0 marks an animation that repeats without end; only those have to
            // meet their own start again.
            if (a.playTimes == 0) {
                EXPECT_LT(poseDistance(r, start, end), 0.01)
                    << c.file << " " << a.name << " jumps at its loop";
                for (size_t s = 0; s < r.slots.size(); ++s) {
                    // poseDistance sees bones only, so a picture swapped or hidden at the seam has
                    // to be caught here, by exact comparison.
                    EXPECT_EQ(start.slots[s].display, end.slots[s].display) << c.file << " " << a.name;
                    EXPECT_EQ(start.slots[s].visible, end.slots[s].visible) << c.file << " " << a.name;
                }
            }
        }
    }
    // What plays once and then hands over to idle (or waits for the next pitch) ends where idle starts.
    const std::pair<const char*, const char*> handOvers[] = {{"teacher", "laughing"},
                                                             {"teacher", "shocked"},
                                                             {"teacher_male", "laughing"},
                                                             {"teacher_male", "shocked"},
                                                             {"baseball", "throw"}};
    for (const auto& [file, name] : handOvers) {
        const Rig r = Rig::load(ASSETS + "/" + file + ".json");
        const RigAnimation& a = r.animations[r.animationIndex(name)];
        // The limit is 1 unit here against 0.01 for loops: the end is compared with a different
        // animation's first pose, so a small offset is accepted.
        EXPECT_LT(poseDistance(r, Pose(r, a, a.duration), Pose(r, r.animations[0], 0)), 1.0)
            << file << " " << name;
    }
}
