/*
 * Drives ScreenLoader with a real navigator on a stage, a store that loads when told to, and a
 * sound manager that writes down its calls. A normal request passes through fixed stages:
 * loadScreen, a frame that brings up the loading screen, the store's finish, the delay on the
 * clock, and another frame that shows the target. Tests step through these by hand or with load(),
 * and can slip further requests in between. The loader and the stage description outlive a test,
 * so TearDown resets both.
 */
#include "framework/display/KelvoScreen.h"
#include "framework/utils/ILoaderAssets.h"
#include "framework/utils/ILoading.h"
#include "framework/utils/ISoundManager.h"
#include "framework/utils/ScreenLoader.h"
#include "framework/utils/StageDescription.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Log.h"
#include "engine/display/Stage.h"
#include "engine/ui/ScreenNavigator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

using framework::ScreenLoader;
using framework::SoundRef;

namespace {

// A store that holds names and loads its queue when the test says so. Like the real store it
// loads one queue at a time: files queued during a load wait for the next one, and a second
// loadQueue while a load runs is a programming error.
class FakeStore : public framework::ILoaderAssets {
public:
    std::set<std::string> sounds, atlases, textures;
    /// Queued for the next load; the running load's files.
    std::vector<std::string> queue, loadingFiles, removed;
    std::function<void(double)> progress;
    // When set, finish leaves the sounds out but still completes the load, as if the files were
    // unreadable.
    bool failSounds = false;
    bool running = false;
    int loads = 0;

    bool hasSound(const std::string& n) const override { return sounds.count(n) != 0; }
    bool hasTextureAtlas(const std::string& n) const override { return atlases.count(n) != 0; }
    bool hasTexture(const std::string& n) const override { return textures.count(n) != 0; }
    // The sound is simply its own name in a string, which lets FakeSounds print which file was
    // registered under a tag.
    SoundRef getSound(const std::string& n) const override {
        return hasSound(n) ? SoundRef(std::make_shared<std::string>(n)) : SoundRef();
    }
    void enqueue(const std::string& path, bool) override { queue.push_back(path); }
    void loadQueue(std::function<void(double)> onProgress) override {
        if (running) throw std::logic_error("FakeStore: the queue is already being loaded");
        ++loads;
        loadingFiles = std::move(queue);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before new
        // files are queued.
        queue.clear();
        progress = std::move(onProgress);
        running = true;
        // An empty queue completes inside this call, so the callback gets 1.0 before loadQueue
        // returns. finish insists on a running load, hence the flag is set first.
        if (loadingFiles.empty()) finish();
    }
    /// Reports a ratio of the running load short of its end.
    void report(double ratio) {
        auto p = progress;
        if (running && p) p(ratio);
    }
    void finish() {
        ASSERT_TRUE(running) << "no load runs";
        const std::vector<std::string> files = std::move(loadingFiles);
        loadingFiles.clear();
        for (const auto& path : files) {
            const auto slash = path.rfind('/');
            const auto dot = path.rfind('.');
            // Assets are held by bare name: textures/0.5x/t/bg.jpg becomes bg. Two files with the
            // same name in different folders therefore count as one.
            const std::string name = path.substr(slash + 1, dot - slash - 1);
            const std::string ext = path.substr(dot + 1);
            if (ext == "ogg" || ext == "mp3") {
                if (!failSounds) sounds.insert(name);
            } else if (ext == "xml") {
                // An image with an xml of the same path in this load belongs to an atlas. The xml
                // branch has recorded it or will do so, and it must not count as a plain texture
                // too.
                atlases.insert(name);
            } else if (std::find(files.begin(), files.end(), path.substr(0, dot) + ".xml") == files.end()) {
                textures.insert(name);
            }
        }
        // The flag and the callback are cleared before the callback runs, because it may start the
        // next load. With the flag still set loadQueue would throw, and clearing the callback
        // afterwards would erase the new load's.
        running = false;
        auto p = std::move(progress);
        progress = nullptr;
        if (p) p(1.0);
    }
    // The removal is logged even if the name was not held, so a needless removal shows up in a
    // test's expectation.
    void removeSound(const std::string& n) override { sounds.erase(n), removed.push_back("sound:" + n); }
    void removeTextureAtlas(const std::string& n) override {
        atlases.erase(n), removed.push_back("atlas:" + n);
    }
    void removeTexture(const std::string& n) override {
        textures.erase(n), removed.push_back("texture:" + n);
    }
};

// Keeps a log of calls in order and a set of the tags registered now; the first shows what
// happened, the second what is left.
class FakeSounds : public framework::ISoundManager {
public:
    std::vector<std::string> calls;
    std::set<std::string> registered;
    void registerSound(const std::string& tag, SoundRef sound, bool multiple) override {
        // Reads the sound as the string that FakeStore's getSound wraps, so sounds from elsewhere
        // don't fit here.
        calls.push_back("register " + tag + " " + *sound.as<std::string>() + (multiple ? " multiple" : ""));
        registered.insert(tag);
    }
    void unregisterSound(const std::string& tag) override {
        calls.push_back("unregister " + tag);
        registered.erase(tag);
    }
    int playSound(const std::string& tag, double volume, int, double) override {
        // to_string writes six decimals, so 0.500000 is cut to 0.5.
        calls.push_back("play " + tag + " " + std::to_string(volume).substr(0, 3));
        return 1;
    }
    void playMusic(const std::string& tag, double volume, double) override {
        calls.push_back("music " + tag + " " + std::to_string(volume).substr(0, 3));
    }
    bool hasSoundRegistered(const std::string& tag) const override { return registered.count(tag) != 0; }
};

class Loading : public framework::KelvoScreen, public framework::ILoading {
public:
    void update(double ratio) override { last = ratio; }
    // Static because the navigator creates the screen through a factory and the test holds no
    // pointer to it.
    static inline double last = -1;
};

class ScreenLoaderTest : public ::testing::Test {
protected:
    // One test calls this again for each of its cases. The loader, navigator and store are then
    // new, while the stage, the clock and the FakeSounds object stay the same.
    void SetUp() override {
        ScreenLoader::destroyInstance();
        engine::Log::clear();
        nav = std::make_shared<engine::ScreenNavigator>();
        stage->addChild(nav);
        for (const char* id : {"a", "b", "c"})
            nav->addScreen(id, framework::KelvoScreen::createNavigatorItem(
                                   framework::KelvoScreen::factoryOf<framework::KelvoScreen>()));
        nav->addScreen("loading", framework::KelvoScreen::createNavigatorItem(
                                      framework::KelvoScreen::factoryOf<Loading>()));
        store = std::make_shared<FakeStore>();
        loader().setClock(clock);
        // The loader gets the address of a fixture member, so TearDown destroys the loader while
        // that member still exists.
        loader().soundManager = &sounds;
    }
    void TearDown() override {
        ScreenLoader::destroyInstance();
        // Puts back the default description, so a scale set by one test does not change the paths
        // of the next.
        framework::StageDescription::install({});
    }
    static ScreenLoader& loader() { return ScreenLoader::instance(); }
    void init(const char* manifest) {
        loader().init(nav, store, framework::parseAssetManifest(nlohmann::json::parse(manifest)), "loading");
    }
    // Takes one request all the way to its screen. If the store already has everything no load
    // runs, and the finish is skipped.
    void load(const std::string& id) {
        loader().loadScreen(nullptr, id);
        frame();
        if (store->running) store->finish();
        clock->advanceTime(loader().delayBeforeScreen);
        frame();
    }
    /// The stage's safe point, where the navigator switches screens.
    void frame() { stage->advanceTime(0); }

    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>(100, 100);
    std::shared_ptr<engine::ScreenNavigator> nav;
    std::shared_ptr<FakeStore> store;
    std::shared_ptr<engine::AnimationClock> clock = std::make_shared<engine::AnimationClock>();
    FakeSounds sounds;
};

TEST_F(ScreenLoaderTest, EnqueuesWhatTheStoreLacksWithKindPathsAndScale) {
    init(R"({"a":[{"name":"global/interfaces","atlas":true},{"name":"t/bg","type":"jpg"},
                  {"name":"global/clic","sound":true,"type":"ogg"},{"name":"t/music","music":true},
                  {"name":"t/cached"}]})");
    // Already held by the store, so t/cached must be missing from the queue below.
    store->textures.insert("cached");
    // The scale has to be in place before the request, since the paths are built from it. It shows
    // in the texture paths and not in the audio ones.
    framework::StageDescription::install({.scaleFactor = 0.5});
    loader().loadScreen(nullptr, "a");
    frame();
    EXPECT_EQ(nav->activeScreenID(), "loading");
    EXPECT_EQ(store->loadingFiles,
              (std::vector<std::string>{"textures/0.5x/global/interfaces.png",
                                        "textures/0.5x/global/interfaces.xml", "textures/0.5x/t/bg.jpg",
                                        "audio/global/clic.ogg", "audio/t/music.mp3"}));
    EXPECT_TRUE(loader().loading());
    store->finish();
    EXPECT_DOUBLE_EQ(Loading::last, 1.0);
    // The default delay lies between these two steps: the loading screen is still up after 0.39 s
    // and gone after 0.41 s.
    clock->advanceTime(0.39);
    frame();
    EXPECT_EQ(nav->activeScreenID(), "loading");
    clock->advanceTime(0.02);
    frame();
    EXPECT_EQ(nav->activeScreenID(), "a");
    EXPECT_FALSE(loader().loading());
    // Textures need no registration, so just the sound and the music appear.
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"register clic clic", "register music music"}));
}

TEST_F(ScreenLoaderTest, FamiliesRegisterUnderOneTagAndUnregisterByTheirOpener) {
    init(R"({"a":[{"name":"s/hit1","sound":true,"family":true},{"name":"s/hit2","sound":true,"family":true},
                  {"name":"s/hit3","sound":true,"family":true},{"name":"s/jingle","sound":true,"play":true},
                  {"name":"s/theme","music":true,"play":true}],
             "b":[]})");
    load("a");
    // The first of the family opens the tag and the others are added with multiple. Sounds marked
    // play start right after their own registration, not after the whole list.
    EXPECT_EQ(sounds.calls,
              (std::vector<std::string>{"register hit hit1", "register hit hit2 multiple",
                                        "register hit hit3 multiple", "register jingle jingle",
                                        "play jingle 0.5", "register theme theme", "music theme 0.5"}));
    sounds.calls.clear();
    load("b");
    // The three hit files share one tag, so it is unregistered once, yet all their files leave the
    // store.
    EXPECT_EQ(sounds.calls,
              (std::vector<std::string>{"unregister hit", "unregister jingle", "unregister theme"}));
    EXPECT_TRUE(store->sounds.empty());
}

TEST_F(ScreenLoaderTest, OnlyTheSoundsTheLastUnloadedScreenLackedAreRegistered) {
    init(R"({"a":[{"name":"g/clic","sound":true},{"name":"a/only","sound":true}],
             "b":[{"name":"g/clic","sound":true},{"name":"b/only","sound":true}]})");
    load("a");
    sounds.calls.clear();
    load("b");
    // clic is in both lists and is left alone. The two files called only share a name, so a's must
    // be removed before b's needs are worked out; otherwise b's would look already loaded and
    // would not be fetched or registered.
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"unregister only", "register only only"}));
    EXPECT_EQ(store->removed, (std::vector<std::string>{"sound:only"}));
    EXPECT_EQ(loader().lastUnloadedScreen(), "a");
    EXPECT_EQ(loader().lastLoadedScreen(), "b");
}

TEST_F(ScreenLoaderTest, NothingToLoadShowsAtOnceWithoutCompletion) {
    init(R"({"a":[{"name":"g/x"}],"b":[{"name":"g/x"}]})");
    int completions = 0;
    loader().setOnLoadComplete([&completions] { ++completions; });
    load("a");
    EXPECT_EQ(completions, 1);
    // The single asset of b is already held, so one frame shows it, without a load or a delay, and
    // the completion callback stays silent.
    loader().loadScreen(nullptr, "b");
    frame();
    EXPECT_EQ(nav->activeScreenID(), "b");
    EXPECT_EQ(loader().lastLoadedScreen(), "b");
    EXPECT_EQ(completions, 1);
}

TEST_F(ScreenLoaderTest, InactiveOrLastLoadedTargetsAreShownWithoutTouchingAssets) {
    init(R"({"a":[{"name":"g/x"}],"b":[{"name":"g/y"}]})");
    load("a");
    // The last loaded screen is asked for again: nothing is unloaded or fetched.
    loader().loadScreen(nullptr, "a");
    frame();
    EXPECT_EQ(nav->activeScreenID(), "a");
    // An inactive loader just passes the request to the navigator. The assets of a stay in the
    // store, and a remains the last loaded screen even though b shows.
    loader().active = false;
    loader().loadScreen(nullptr, "b");
    frame();
    EXPECT_EQ(nav->activeScreenID(), "b");
    EXPECT_TRUE(store->removed.empty());
    EXPECT_EQ(store->loads, 1);
    EXPECT_EQ(loader().lastLoadedScreen(), "a");
}

TEST_F(ScreenLoaderTest, ASoundThatFailedToLoadIsSkippedWithALogLine) {
    init(R"({"a":[{"name":"g/broken","sound":true}]})");
    store->failSounds = true;
    load("a");
    EXPECT_EQ(nav->activeScreenID(), "a");
    EXPECT_TRUE(sounds.calls.empty());
    // The store reported the load as complete, so the missing sound is noticed at registration,
    // and the screen opens all the same.
    EXPECT_TRUE(engine::Log::contains("sound broken is not loaded"));
}

TEST_F(ScreenLoaderTest, ItsListsAreItsOwnAndUnloadingForgetsTheLastScreen) {
    const auto manifest = framework::parseAssetManifest(nlohmann::json::parse(R"({"a":[{"name":"g/x"}]})"));
    loader().init(nav, store, manifest, "loading");
    // Emptying the list changes the loader's own copy; the manifest passed to init still has its
    // entry, which is used to restore the list.
    loader().setAssetsForScreen("a", {});
    EXPECT_EQ(manifest.at("a").size(), 1u);
    loader().setAssetsForScreen("a", manifest.at("a"));
    load("a");
    loader().unloadLastLoadedScreen();
    EXPECT_EQ(store->removed, (std::vector<std::string>{"texture:x"}));
    // With the last screen forgotten, a later request for a can't be taken for one whose assets
    // are still there.
    EXPECT_EQ(loader().lastLoadedScreen(), "");
}

// Requests that arrive while a load runs, as a timer or a quick second tap makes them: the newest
// screen is the one that shows, the store holds exactly its assets and the sound manager exactly its
// sounds, and the store is never asked for a second queue while it loads.
TEST_F(ScreenLoaderTest, RequestsDuringALoadEndOnTheNewestScreenWithExactlyItsAssets) {
    // Each screen has a picture of its own, all share one texture, and clic belongs to a and b but
    // not to c. A leftover or a missing asset therefore shows whichever screen comes last.
    const char* manifest = R"({"a":[{"name":"g/shared"},{"name":"a/apic"},{"name":"g/clic","sound":true},
                                   {"name":"a/amusic","music":true,"play":true}],
                              "b":[{"name":"g/shared"},{"name":"b/bpic"},{"name":"g/clic","sound":true},
                                   {"name":"b/bsnd","sound":true,"play":true}],
                              "c":[{"name":"g/shared"},{"name":"c/cpic"},{"name":"c/csnd","sound":true}]})";
    struct Expected {
        std::set<std::string> textures, sounds;
        // Null for a screen that starts nothing.
        const char* play;  // the call that starts the screen's sound
    };
    const std::map<std::string, Expected> byScreen{
        {"a", {{"shared", "apic"}, {"clic", "amusic"}, "music amusic 0.5"}},
        {"b", {{"shared", "bpic"}, {"clic", "bsnd"}, "play bsnd 0.5"}},
        {"c", {{"shared", "cpic"}, {"csnd"}, nullptr}},
    };
    // Steps: a screen id is a request; "files" lands the running load's files; "half" lets half
    // of the delay before the screen pass.
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        const char* end;
        int loads;  // store loads after the first screen's
    };
    // The load counts show which requests were really fetched. In b, c, a the request for c is
    // replaced while it waits, leaving b and a: 2. If b's files land first, c has begun loading
    // when a arrives: 3. In b, c, b the wait is cancelled and b's load serves: 1. Going back to a
    // costs a load because its own assets were unloaded when b was requested.
    for (const Case& c : {
             Case{"a second request while the files load", {"b", "c"}, "c", 2},
             Case{"a second request during the delay", {"b", "files", "half", "c"}, "c", 2},
             Case{"back to the screen left", {"b", "a"}, "a", 2},
             Case{"three requests while the files load", {"b", "c", "a"}, "a", 2},
             Case{"three requests over two loads", {"b", "c", "files", "a"}, "a", 3},
             Case{"three requests, the last during a delay",
                  {"b", "c", "files", "files", "half", "a"},
                  "a",
                  3},
             Case{"the screen being loaded asked again", {"b", "b"}, "b", 1},
             Case{"a waiting request cancelled", {"b", "c", "b"}, "b", 1},
         }) {
        SCOPED_TRACE(c.what);
        // Assigned in place, so the object keeps the address that the loader is given.
        sounds = FakeSounds{};
        SetUp();
        init(manifest);
        load("a");
        ASSERT_EQ(nav->activeScreenID(), "a");
        const int loadsBefore = store->loads;
        sounds.calls.clear();

        for (const std::string& step : c.steps) {
            if (step == "files") {
                ASSERT_TRUE(store->running);
                store->finish();
            } else if (step == "half") {
                clock->advanceTime(loader().delayBeforeScreen / 2);
            } else {
                // FakeStore throws if a second queue is requested during a load, so this also
                // checks that the loader waits its turn.
                ASSERT_NO_THROW(loader().loadScreen(nullptr, step));
            }
            frame();
            EXPECT_TRUE(loader().loading()) << "after " << step;
            // The loading screen has to stay up through every step; an overtaken screen must not
            // appear even for one frame.
            EXPECT_EQ(nav->activeScreenID(), "loading") << "after " << step;
        }
        // Finishes whatever is pending, one load or one delay per round. The limit of 10 makes a
        // loader that gets stuck fail the checks below and not hang the test.
        for (int i = 0; i < 10 && loader().loading(); ++i) {
            if (store->running)
                store->finish();
            else
                clock->advanceTime(loader().delayBeforeScreen);
            frame();
        }

        EXPECT_FALSE(loader().loading());
        EXPECT_EQ(loader().waitingScreen(), "");
        EXPECT_EQ(nav->activeScreenID(), c.end);
        EXPECT_EQ(loader().lastLoadedScreen(), c.end);
        EXPECT_EQ(store->loads - loadsBefore, c.loads);
        const Expected& expected = byScreen.at(c.end);
        // The sets are compared exactly, so assets left behind by an overtaken screen fail here as
        // surely as missing ones.
        EXPECT_EQ(store->textures, expected.textures);
        EXPECT_EQ(store->sounds, expected.sounds);
        EXPECT_EQ(sounds.registered, expected.sounds);
        // Only the screen that shows starts its sounds, once.
        std::vector<std::string> plays;
        for (const auto& call : sounds.calls)
            if (call.starts_with("play") || call.starts_with("music")) plays.push_back(call);
        EXPECT_EQ(plays,
                  expected.play ? std::vector<std::string>{expected.play} : std::vector<std::string>{});
        // Ends the case by hand. The framework calls TearDown once more after the last one, so
        // destroying an absent loader must be harmless.
        TearDown();
    }
}

TEST_F(ScreenLoaderTest, ARequestMadeByTheCompletionCallbackIsLoadedNext) {
    init(R"({"a":[{"name":"a/x"}],"b":[{"name":"b/y"}],"c":[{"name":"c/z"}]})");
    bool asked = false;
    loader().setOnLoadComplete([&] {
        // The callback also runs when c completes; without this guard it would make a further
        // request then.
        if (asked) return;
        asked = true;
        loader().loadScreen(nullptr, "c");
    });
    loader().loadScreen(nullptr, "b");
    frame();
    store->finish();
    clock->advanceTime(loader().delayBeforeScreen);
    frame();
    // The request came as b completed, so b is passed over: the loading screen stays and the next
    // load is already running.
    EXPECT_EQ(nav->activeScreenID(), "loading");
    ASSERT_TRUE(store->running);
    store->finish();
    clock->advanceTime(loader().delayBeforeScreen);
    frame();
    EXPECT_EQ(nav->activeScreenID(), "c");
    // Just z is left, so the assets of b were released although b was never shown.
    EXPECT_EQ(store->textures, (std::set<std::string>{"z"}));
}

TEST(KelvoScreenTest, NavigatorItemsPairEventsAndIgnoreALoneTrailingElement) {
    int calls = 0;
    // The arguments after the factory are read in pairs of event name and reaction, which is
    // either a screen id or a function. LONE has no partner and is dropped, which leaves two
    // events.
    auto item = framework::KelvoScreen::createNavigatorItem(
        framework::KelvoScreen::factoryOf<framework::KelvoScreen>(), "GO", std::string("b"), "COUNT",
        std::function<void(engine::Event&)>([&calls](engine::Event&) { ++calls; }), "LONE");
    EXPECT_EQ(item.events.size(), 2u);
    EXPECT_EQ(std::get<std::string>(item.events.at("GO")), "b");
    EXPECT_EQ(item.events.count("LONE"), 0u);
    EXPECT_NE(item.factory(), nullptr);
}

TEST(KelvoScreenTest, DisposingAScreenDisposesItsChildrenFirstToLast) {
    auto screen = std::make_shared<framework::KelvoScreen>();
    std::vector<std::string> order;
    for (const char* name : {"first", "second", "third"}) {
        auto child = std::make_shared<engine::Sprite>();
        child->setName(name);
        // The listener notes each child's name at the moment it is removed, which gives the order
        // of disposal.
        child->addEventListener(
            engine::Event::REMOVED, [&order, name](engine::Event&) { order.push_back(name); },
            child->lifetime());
        screen->addChild(child);
    }
    // A weak pointer, because a shared one would keep the child alive and defeat the check that
    // disposal releases it.
    std::weak_ptr<engine::DisplayObject> second = screen->childPtrAt(1);
    screen->dispose();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(screen->numChildren(), 0);
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(screen->isDisposed());
}

}  // namespace
