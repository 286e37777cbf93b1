/*
 * Drives a headless runtime whose clock moves only when a test moves it, so timer deadlines are
 * checked to the millisecond without waiting. Constructing a Runtime also makes it the current
 * instance, which is how timers find it without being handed one. Time then takes two steps: the
 * clock is advanced, and the timers that have come due are run. Callbacks are tied to a lifetime
 * token, and several tests check that they fall silent once its owner is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Timer.h"

using namespace engine;

namespace {
RuntimeOptions virtualOptions() {
    RuntimeOptions o;
    o.virtualTime = true;
    o.headless = true;
    o.screenWidth = 1136;
    o.screenHeight = 640;
    o.language = "fr";
    // Given without a closing slash; the directories test expects dataDir() to add it.
    o.dataDir = "/tmp/mundora-runtime-test";
    return o;
}
// Takes milliseconds, while the runtime's clock is advanced in seconds. The whole step is one
// jump, like a single long frame, so several intervals may fall due in one call.
void tick(Runtime& rt, double ms) {
    rt.advanceVirtualTime(ms / 1000.0);
    rt.runDueTimers();
}
}  // namespace

TEST(Runtime, LanguageCodes) {
    struct Case {
        const char* lang;
        const char* country;
        const char* expected;
    };
    // For Chinese the country picks the script: TW and HK both give zh-TW, and an empty country
    // gives zh-CN. Other languages drop the country, capitals are lowered, and an empty language
    // becomes en.
    for (const Case& c : {Case{"en", "US", "en"}, Case{"pt", "BR", "pt"}, Case{"zh", "CN", "zh-CN"},
                          Case{"zh", "TW", "zh-TW"}, Case{"zh", "HK", "zh-TW"}, Case{"zh", "", "zh-CN"},
                          Case{"FR", "", "fr"}, Case{"", "", "en"}}) {
        EXPECT_EQ(Runtime::languageCode(c.lang, c.country), c.expected) << c.lang << "_" << c.country;
    }
    EXPECT_EQ(Runtime::languageFromPosixLocale("fr_FR.UTF-8"), "fr");
    EXPECT_EQ(Runtime::languageFromPosixLocale("zh_TW.UTF-8@stroke"), "zh-TW");
    EXPECT_EQ(Runtime::languageFromPosixLocale("C"), "en");
    EXPECT_EQ(Runtime::languageFromPosixLocale(""), "en");
}

TEST(Runtime, OptionsDirectoriesAndVersion) {
    Runtime rt(virtualOptions());
    EXPECT_EQ(&Runtime::instance(), &rt);
    EXPECT_EQ(rt.screenWidth(), 1136);
    EXPECT_EQ(rt.deviceLanguage(), "fr");
    EXPECT_EQ(rt.dataDir(), "/tmp/mundora-runtime-test/");
    EXPECT_EQ(rt.appDir().back(), '/');
    EXPECT_FALSE(Runtime::appVersion().empty());
    EXPECT_NE(rt.manufacturer().find(rt.platform()), std::string::npos);
}

TEST(Runtime, OpenUrlAcceptsOnlyWebAddresses) {
    Log::setEcho(false);
    Runtime rt(virtualOptions());
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "http://", "https://a\nb", ""}) {
        EXPECT_FALSE(rt.openURL(bad)) << bad;
    }
    EXPECT_TRUE(rt.openURL("https://example.org/mundora"));
    // The scheme matches in capitals as well, and the address is remembered as it was spelled.
    EXPECT_TRUE(rt.openURL("HTTP://example.org"));
    EXPECT_EQ(rt.lastOpenedURL(), "HTTP://example.org");
    Log::setEcho(true);
}

TEST(Timer, RepeatingAndOneShotFollowVirtualTime) {
    Runtime rt(virtualOptions());
    EXPECT_EQ(rt.getTimer(), 0);
    Timer t(100, 3);
    int ticks = 0, completes = 0;
    t.addEventListener(
        Event::TIMER, [&](Event&) { ++ticks; }, t.lifetime());
    t.addEventListener(
        Event::TIMER_COMPLETE, [&](Event&) { ++completes; }, t.lifetime());
    t.start();
    tick(rt, 99);
    EXPECT_EQ(ticks, 0);
    tick(rt, 1);
    EXPECT_EQ(ticks, 1);
    tick(rt, 250);  // two more intervals passed in one frame: both fire, then it completes
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.running());
    tick(rt, 1000);
    EXPECT_EQ(ticks, 3);
    // The clock keeps counting after the timer completes: 99 + 1 + 250 + 1000 = 1350.
    EXPECT_EQ(rt.getTimer(), 1350);

    std::vector<int> order;
    auto once = Timer::once(
        50, [&] { order.push_back(1); }, rt.lifetime());
    auto other = Timer::once(
        20, [&] { order.push_back(2); }, rt.lifetime());
    // Both fall due within this one step, yet they run by deadline, 20 ms before 50 ms, not in the
    // order they were created.
    tick(rt, 100);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST(Timer, StoppedDestroyedOrOwnerlessTimersNeverFire) {
    Runtime rt(virtualOptions());
    int calls = 0;
    {
        Timer scoped(10);
        scoped.addEventListener(
            Event::TIMER, [&](Event&) { ++calls; }, scoped.lifetime());
        scoped.start();
    }
    auto owner = std::make_unique<Lifetime>();
    Timer::once(
        10, [&] { ++calls; }, owner->token());
    owner.reset();
    Timer stopped(10);
    stopped.addEventListener(
        Event::TIMER, [&](Event&) { ++calls; }, stopped.lifetime());
    stopped.start();
    stopped.stop();
    // A timer whose listener destroys it.
    auto selfDestroying = std::make_unique<Timer>(10);
    // The listener frees the very timer that is dispatching to it, so the timer code must not
    // touch that object after the callback returns.
    selfDestroying->addEventListener(
        Event::TIMER, [&](Event&) { selfDestroying.reset(); }, selfDestroying->lifetime());
    selfDestroying->start();
    tick(rt, 100);
    // 100 ms is well past every 10 ms delay, so a count of zero means the timers were cancelled,
    // not merely pending.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(selfDestroying, nullptr);
}

TEST(Runtime, ActivateDeactivateAndFrameTasks) {
    Runtime rt(virtualOptions());
    std::vector<std::string> seen;
    rt.addEventListener(
        Event::DEACTIVATE, [&](Event&) { seen.push_back("off"); }, rt.lifetime());
    rt.addEventListener(
        Event::ACTIVATE, [&](Event&) { seen.push_back("on"); }, rt.lifetime());
    rt.setActive(false);
    // Repeating the current state sends no event, so "off" is expected once.
    rt.setActive(false);
    rt.setActive(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"off", "on"}));
    int runs = 0;
    auto owner = std::make_unique<Lifetime>();
    int id = rt.addFrameTask([&] { ++runs; }, owner->token());
    rt.runFrameTasks();
    owner.reset();
    rt.runFrameTasks();
    EXPECT_EQ(runs, 1);
    // The task's owner is already gone; removing its id must still be harmless.
    rt.removeFrameTask(id);
}

TEST(Timer, NeedsARuntime) {
    // No Runtime exists in this test: constructing a timer works without one, and only start()
    // needs it.
    Timer t(10);
    EXPECT_THROW(t.start(), std::logic_error);
}
