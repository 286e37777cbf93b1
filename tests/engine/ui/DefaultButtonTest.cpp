// Space and Enter press the newest main button a tap could reach, as a tap at its centre would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/input/KeyboardEvent.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultButton.h"

using namespace engine;

namespace {

// Runs a host with a null renderer, with the stage and the screen both 400 x 300. The main buttons
// are kept in DefaultButton's static state, not in the host, so they are cleared before and after
// each test; otherwise a button left by one test could take the next one's keys.
struct Buttons : ::testing::Test {
    Host host{HostOptions{.screenWidth = 400, .screenHeight = 300, .headless = true, .nullRenderer = true}};
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    // Its token goes to the listeners the tests add. As the last member it is destroyed first,
    // before the root and the host.
    Lifetime test;

    void SetUp() override {
        Log::setEcho(false);
        DefaultButton::clear();
        host.setStageSize(400, 300);
        host.setRoot(root);
    }
    void TearDown() override {
        DefaultButton::clear();
        Log::setEcho(true);
    }

    /// A 100 x 50 button at (x, y) that counts its presses.
    std::shared_ptr<Button> button(float x, float y, int& presses) {
        // The texture gives the button its size. The listener keeps a reference to the caller's
        // counter, so the counter must live as long as keys are pressed.
        auto b = std::make_shared<Button>(Texture::fromColor(100, 50, 0x336699));
        b->setPosition(x, y);
        b->addEventListener(Event::TRIGGERED, [&presses](Event&) { ++presses; }, test.token());
        root->addChild(b);
        return b;
    }
    // Sends the key and runs one frame, so the counters can be read as soon as this returns.
    void press(int key = SDLK_SPACE) {
        host.pressKey(key);
        host.advanceFrame();
    }
};

TEST_F(Buttons, SpaceAndEnterPressTheMainButtonAndOtherKeysDoNot) {
    int presses = 0;
    auto play = button(150, 125, presses);
    DefaultButton::set(play);
    struct Case {
        int key;
        int expected;
    };
    for (const Case c : {Case{SDLK_SPACE, 1}, Case{SDLK_RETURN, 1}, Case{SDLK_KP_ENTER, 1}, Case{SDLK_a, 0},
                         Case{SDLK_ESCAPE, 0}}) {
        SCOPED_TRACE(c.key);
        presses = 0;
        press(c.key);
        EXPECT_EQ(presses, c.expected);
    }
    // A button left down would mean the key had only begun a tap and not ended it.
    EXPECT_FALSE(play->isDown()) << "pressed and released";
}

TEST_F(Buttons, TheNewestReachableButtonWinsAndAGoneOneHandsTheKeysBack) {
    int screen = 0, menu = 0;
    auto play = button(0, 0, screen);
    DefaultButton::set(play);
    // The two buttons do not overlap, so the newer one wins by being set later and not by covering
    // the older.
    auto resume = button(150, 125, menu);
    DefaultButton::set(resume);
    press();
    EXPECT_EQ(menu, 1);
    EXPECT_EQ(screen, 0);

    struct Case {
        const char* name;
        std::function<void()> hide, show;
    };
    // Each case makes the newer button unreachable, presses, then undoes it. Hiding it affects
    // that button alone, so the older one takes the key; an untouchable root or a full-stage shade
    // stops both, and nothing is pressed.
    for (const Case& c : {
             Case{"hidden", [&] { resume->setVisible(false); }, [&] { resume->setVisible(true); }},
             Case{"untouchable parent", [&] { root->setTouchable(false); }, [&] { root->setTouchable(true); }},
             Case{"covered", [&] {
                      auto shade = std::make_shared<Quad>(400, 300, 0);
                      shade->setName("shade");
                      // Added last, the shade lies above both buttons.
                      root->addChild(shade);
                  },
                  [&] { root->removeChild(root->getChildByName("shade"), true); }},
         }) {
        SCOPED_TRACE(c.name);
        screen = menu = 0;
        c.hide();
        press();
        EXPECT_EQ(menu, 0);
        // The older button is pressed only where a tap could reach it.
        EXPECT_EQ(screen, std::string(c.name) == "hidden" ? 1 : 0);
        // Once reachable again, the button gets the keys back without another call to set: being
        // out of reach does not end its turn.
        c.show();
        press();
        EXPECT_EQ(menu, 1);
    }

    screen = menu = 0;
    root->removeChild(resume.get(), true);
    // Drops the test's own reference too, so this variable does not keep the removed button alive.
    resume.reset();
    press();
    EXPECT_EQ(screen, 1) << "the menu went: the screen's button is the main one again";
    // The older button is still on the stage and reachable, so the unchanged count below comes
    // from remove alone.
    DefaultButton::remove(play.get());
    press();
    EXPECT_EQ(screen, 1) << "no main button: nothing";
}

TEST_F(Buttons, AListenerThatTakesTheKeyKeepsTheButtonUnpressed) {
    int presses = 0;
    // The test keeps no pointer to the button; the root holds it as a child.
    DefaultButton::set(button(150, 125, presses));
    bool take = true;
    host.stage().addEventListener(
        KeyboardEvent::KEY_DOWN,
        [&](Event& e) {
            if (take) e.preventDefault();
        },
        test.token());
    press();
    EXPECT_EQ(presses, 0);
    // The listener stays in place and only stops preventing the default, so the press that follows
    // shows that it was preventDefault that held the button back.
    take = false;
    press();
    EXPECT_EQ(presses, 1);
}

}  // namespace
