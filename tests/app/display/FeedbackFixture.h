/*
 * Boots the game headless for tests of answer feedback and supplies a summary panel with known
 * content. bootOnGameAssets() comes first: it registers a bare first screen under SCREEN and waits
 * until it is active, after which screenRoot() can take display objects. SamplePanel runs on the
 * game clock, so its lines appear only as the host advances time. listen() records what a
 * dispatcher raises, tied to the fixture's own lifetime token.
 */
#pragma once

#include "app/support/GameFixture.h"

#include "app/display/EndPanelTop.h"
#include "app/game/GlobalContent.h"
#include "app/game/IGameAssets.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/display/GameClock.h"
#include "framework/display/KelvoScreen.h"
#include "framework/utils/T.h"

#include "engine/animation/AnimationClock.h"
#include "engine/core/Event.h"
#include "engine/core/Lifetime.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Quad.h"

#include <memory>
#include <string>
#include <vector>
#include "framework/utils/StageDescription.h"

// A summary panel of the tests: shows its lines one after the other every LINE_DELAY seconds of
// the game clock and then raises the completion, or waits for finish() when built `manual`.
class SamplePanel : public app::EndPanelTop {
public:
    static constexpr const char* NAME = "SampleLevelEndPanelTop";
    static constexpr double LINE_DELAY = 0.3;
    static constexpr float WIDTH = 580;
    static constexpr float LINE_HEIGHT = 70;

    struct Line {
        std::string label;
        std::string value;
    };

    explicit SamplePanel(std::vector<Line> lines = {}, bool manual = false)
        : _lines(std::move(lines)), _manual(manual) {}

    void fadeIn() override {
        ++fadeIns;
        _showLine(0);
    }
    /// Ends a manual panel.
    void finish() { _dispatchEnd(); }
    int linesShown() const { return _shown; }
    int fadeIns = 0;

private:
    std::vector<Line> _lines;
    bool _manual;
    int _shown = 0;

    // Each line schedules the next from its own delayed call, so line i appears (i + 1) * 0.3 s
    // after fadeIn(): two lines show at 0.3 s and 0.6 s. The index past the end stops the chain
    // and, unless the panel is manual, raises the end in the same call that showed the last line.
    // An empty panel that is not manual therefore ends inside fadeIn() itself.
    void _showLine(std::size_t i) {
        if (i >= _lines.size()) {
            if (!_manual) _dispatchEnd();
            return;
        }
        // The lambda holds a bare `this`, so the pending call is tied to the panel through
        // lifetime().
        framework::GameClock::get().delayCall(
            [this, i] {
                // Rows stack by index: i = 2 sits at y = 140. The label takes 62% of the 580
                // width, so the value starts at 359.6 and fills the rest.
                const float y = static_cast<float>(i) * LINE_HEIGHT;
                auto label = app::makeText(WIDTH * 0.62f, LINE_HEIGHT, _lines[i].label,
                                           app::Fonts::simplyfont_title, 44, 0xFFFFFF, "sampleLabel");
                label->setY(y);
                addChild(label);
                auto value = app::makeText(WIDTH * 0.38f, LINE_HEIGHT, _lines[i].value,
                                           app::Fonts::simplyfont_title, 48, 0xFFC93C, "sampleValue");
                value->setPosition(WIDTH * 0.62f, y);
                addChild(value);
                ++_shown;
                _showLine(i + 1);
            },
            LINE_DELAY, lifetime());
    }
};

// The real game in the headless host, its first load ending on an empty screen of the tests that
// has the game screen's assets (atlases, the popup's banner, the sounds).
class FeedbackFixture : public GameFixture {
protected:
    static constexpr const char* SCREEN = "screenFeedbackTest";

    FeedbackFixture() : GameFixture("mundora-feedback", DataDir::FreshPerTest) {}

    void bootOnGameAssets(int width = 1024, int height = 768, const std::string& lang = "en") {
        boot(width, height, lang, GameFixture::appDir(), [](app::Game& g) {
            g.setFirstScreen({.id = SCREEN,
                              .item = framework::KelvoScreen::createNavigatorItem(
                                  framework::KelvoScreen::factoryOf<framework::KelvoScreen>()),
                              .assets = [] {
                                  // A screen with no entry gives an empty list, so end() is not
                                  // dereferenced.
                                  auto it = app::GlobalContent::ASSETS_DATA.find(app::Game::SCREEN_GAME);
                                  return it == app::GlobalContent::ASSETS_DATA.end() ? framework::AssetList()
                                                                                     : it->second;
                              }});
        });
        // A failed ASSERT leaves only this function; the calling test carries on.
        ASSERT_TRUE(waitForScreen(SCREEN, 30));
    }

    engine::DisplayObjectContainer& screenRoot() {
        return *dynamic_cast<engine::DisplayObjectContainer*>(nav().activeScreen());
    }

    static float stageWidth() { return static_cast<float>(::framework::StageDescription::current().width); }
    static float stageHeight() { return static_cast<float>(::framework::StageDescription::current().height); }

    /// Counts the events of a type heard on a dispatcher.
    struct Heard {
        int count = 0;
        std::vector<std::any> data;
    };
    // The handler shares ownership of the record. An event without a payload still adds an empty
    // std::any, so data.size() stays equal to count.
    std::shared_ptr<Heard> listen(engine::EventDispatcher& source, const std::string& type) {
        auto heard = std::make_shared<Heard>();
        source.addEventListener(
            type,
            [heard](engine::Event& e) {
                ++heard->count;
                heard->data.push_back(e.data());
            },
            _listening.token());
        return heard;
    }

private:
    engine::Lifetime _listening;
};
