// The keyboard on the end-of-level popup: Enter or Space presses Next, and like a touch only once the
// summary has shown everything.
#include "FeedbackFixture.h"

#include "app/display/EndLevelPopup.h"

#include "framework/display/Half.h"

#include <SDL.h>

using app::EndLevelPopup;
using Phase = app::EndLevelPopup::Phase;

namespace {

class EndLevelPopupKeysTest : public FeedbackFixture {};

TEST_F(EndLevelPopupKeysTest, EnterPressesNextOnceTheSummaryIsShown) {
    for (const int key : {SDLK_RETURN, SDLK_SPACE}) {
        SCOPED_TRACE(key);
        bootOnGameAssets();
        auto popup = std::make_shared<EndLevelPopup>(3);
        popup->setPosition(static_cast<float>(framework::half(stageWidth())),
                           static_cast<float>(framework::half(stageHeight())));
        screenRoot().addChild(popup);
        auto next = listen(screenRoot(), EndLevelPopup::TOUCH_NEXT_BUTTON);
        auto retry = listen(screenRoot(), EndLevelPopup::TOUCH_RETRY_BUTTON);

        // While it unfolds and while the summary builds, the key does what a touch does: nothing.
        host->advanceTime(0.3);
        host->pressKey(key);
        host->advanceTime(3);
        ASSERT_TRUE(popup->unfolded());
        auto panel = std::make_shared<SamplePanel>(std::vector<SamplePanel::Line>{{"Questions", "8 / 10"}}, true);
        popup->displayLevelScoring(panel);
        host->pressKey(key);
        host->advanceTime(1);
        EXPECT_EQ(popup->phase(), Phase::ShowingSummary);

        panel->finish();
        host->pressKey(key);
        host->advanceFrame();
        EXPECT_EQ(popup->phase(), Phase::FadingOut);
        host->advanceTime(1);
        EXPECT_EQ(next->count, 1);
        EXPECT_EQ(retry->count, 0);
    }
}

}  // namespace
