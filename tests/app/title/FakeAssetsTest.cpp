// Widgets whose pictures the title does not load, on a small store of plain textures.
#include "app/display/TutoIndication.h"
#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/achievements/Notification.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace {

// An asset store reduced to a map of textures. Sounds, atlases and data objects are reported as
// absent, and requests to queue, pause or resume loading do nothing, so a widget can only rely on
// what a test puts into the map.
class FakeAssets : public app::IGameAssets {
public:
    std::map<std::string, std::shared_ptr<engine::Texture>> textures;

    bool hasSound(const std::string&) const override { return false; }
    bool hasTextureAtlas(const std::string&) const override { return false; }
    bool hasTexture(const std::string& name) const override { return textures.count(name) != 0; }
    framework::SoundRef getSound(const std::string&) const override { return {}; }
    void enqueue(const std::string&, bool) override {}
    // With nothing to load, completion (1) is reported inside the call itself, so the caller's
    // callback runs before loadQueue returns.
    void loadQueue(std::function<void(double)> onProgress) override { onProgress(1); }
    void removeSound(const std::string&) override {}
    void removeTextureAtlas(const std::string&) override {}
    void removeTexture(const std::string& name) override { textures.erase(name); }
    void enqueueFontDirectory(const std::string&) override {}
    void enqueueDirectory(const std::string&) override {}
    void pauseLoading() override {}
    void resumeLoading() override {}
    bool loadingPaused() const override { return false; }
    // An unknown name gives null rather than a placeholder, which agrees with hasTexture for the
    // same name.
    std::shared_ptr<engine::Texture> getTexture(const std::string& name) const override {
        auto it = textures.find(name);
        return it == textures.end() ? nullptr : it->second;
    }
    std::optional<nlohmann::json> getObject(const std::string&) const override { return std::nullopt; }
};

class FakeAssetsTest : public ::testing::Test {
protected:
    // Declared before root and assets, so it is built first and destroyed after the fixture's own
    // references to them are gone.
    engine::Host host{engine::HostOptions{
        .screenWidth = 1024, .screenHeight = 768, .headless = true, .nullRenderer = true}};
    std::shared_ptr<engine::Sprite> root = std::make_shared<engine::Sprite>();
    std::shared_ptr<FakeAssets> assets = std::make_shared<FakeAssets>();

    void SetUp() override {
        // The expected numbers in the tests come from these sizes: 400x100 gives the bubble its
        // bounds, 500x130 gives the notification its size and pivot, and 60x40 places the badge.
        // Change one and the figures below must follow.
        assets->textures["ingame_quizz_question"] = engine::Texture::fromColor(400, 100, 0xffffff);
        assets->textures["achievement_unlocked"] = engine::Texture::fromColor(500, 130, 0x336699);
        assets->textures["badge"] = engine::Texture::fromColor(60, 40, 0xffcc00);
        app::GameContext::setAssets(assets);
        host.setStageSize(1024, 768);
        host.setRoot(root);
        // The game clock becomes a child of the stage's clock, so host.advanceTime also moves
        // whatever runs on the game clock. The next line hands the same clock to
        // framework::GameClock; otherwise the two could run on different time.
        host.stage().clock().add(app::GameContext::gameClockPtr());
        framework::GameClock::setSource([] { return app::GameContext::gameClockPtr(); });
        app::Notification::setStage(host.stage().sharedAs<engine::Stage>());
    }
    // The assets, the clock source and the notification stage are static settings that outlive the
    // fixture, so each is reset here. This runs before the members are destroyed, so the host's
    // stage still exists when the game clock is taken off it.
    void TearDown() override {
        app::Notification::clearQueue();
        app::Notification::setStage(nullptr);
        host.stage().clock().remove(app::GameContext::gameClockPtr().get());
        framework::GameClock::setSource(nullptr);
        app::GameContext::setAssets(nullptr);
    }
};

TEST_F(FakeAssetsTest, TutorialBubbleIsCentredAndSlidesInAndOut) {
    auto bubble = std::make_shared<app::TutoIndication>("Drag the flag");
    root->addChild(bubble);
    bubble->setPosition(300, 200);
    // Measured in the bubble's own space, so its position does not count: a 400x100 picture
    // centred on the origin starts at -200, -50.
    const auto bounds = bubble->getBounds(bubble.get());
    EXPECT_FLOAT_EQ(bounds.x, -200);
    EXPECT_FLOAT_EQ(bounds.y, -50);
    auto* text = dynamic_cast<engine::TextField*>(bubble->getChildByName("tutoText"));
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->fieldWidth(), 400 - app::TutoIndication::PADDING);
    EXPECT_FLOAT_EQ(text->fieldHeight(), 28);
    // The field's middle lies on the bubble's origin, so the text stays centred whatever the
    // padding is.
    EXPECT_FLOAT_EQ(text->x() + text->fieldWidth() / 2, 0);
    EXPECT_TRUE(text->autoScale());
    EXPECT_EQ(bubble->text(), "Drag the flag");
    bubble->setText("Validate");
    EXPECT_EQ(text->text(), "Validate");

    bubble->fadeIn();
    EXPECT_FLOAT_EQ(bubble->alpha(), 0);
    host.advanceTime(0.55);
    EXPECT_FLOAT_EQ(bubble->alpha(), 1);
    // Started at y 200 and moved by the picture's height of 100, hence 300. The fade out then has
    // to bring it back to exactly 200, or repeated use would make the bubble creep down.
    EXPECT_FLOAT_EQ(bubble->y(), 300) << "moved down by its height";

    bubble->fadeOut();
    host.advanceTime(0.55);
    EXPECT_FLOAT_EQ(bubble->alpha(), 0);
    EXPECT_FLOAT_EQ(bubble->y(), 200);
    EXPECT_EQ(bubble->parent(), root.get()) << "kept without remove";

    // With true, the end of the fade also detaches and disposes the bubble. It is already
    // invisible here, and the removal must still happen.
    bubble->fadeOut(true);
    host.advanceTime(0.55);
    EXPECT_EQ(bubble->parent(), nullptr);
    EXPECT_TRUE(bubble->isDisposed());
}

TEST_F(FakeAssetsTest, NotificationLayoutFollowsItsBackground) {
    app::Notification n("Savanna champion", "You repeated every drum beat", "badge");
    EXPECT_FLOAT_EQ(n.width(), 500);
    EXPECT_FLOAT_EQ(n.height(), 130);
    EXPECT_EQ(n.title(), "SAVANNA CHAMPION");
    std::vector<engine::TextField*> fields;
    engine::Image* badge = nullptr;
    auto* content = dynamic_cast<engine::DisplayObjectContainer*>(n.getChildAt(0));
    ASSERT_NE(content, nullptr);
    // The content pivots on the middle of the 500x130 background: 250 and 65.
    EXPECT_FLOAT_EQ(content->pivotX(), 250);
    EXPECT_FLOAT_EQ(content->pivotY(), 65);
    for (int i = 0; i < content->numChildren(); ++i) {
        if (auto* f = dynamic_cast<engine::TextField*>(content->getChildAt(i))) fields.push_back(f);
        // Child images are told apart by width alone: the badge is 60 wide, the background 500.
        if (auto* img = dynamic_cast<engine::Image*>(content->getChildAt(i)); img && img->width() == 60)
            badge = img;
    }
    ASSERT_EQ(fields.size(), 2u);
    // Fields are collected in child order, so index 0 is the title and index 1 the description.
    // The title's box runs from 5 to 70 and overlaps the description's, which starts at 55.
    EXPECT_FLOAT_EQ(fields[0]->y(), 5);
    EXPECT_FLOAT_EQ(fields[0]->fieldHeight(), 65);
    EXPECT_EQ(fields[0]->vAlign(), engine::VAlign::Bottom);
    EXPECT_FLOAT_EQ(fields[0]->fontSize(), 30);
    EXPECT_FLOAT_EQ(fields[1]->y(), 55);
    EXPECT_FLOAT_EQ(fields[1]->fieldHeight(), 50);
    EXPECT_FLOAT_EQ(fields[1]->fontSize(), 20);
    ASSERT_NE(badge, nullptr);
    // Centred on the background: (500 - 60) / 2 = 220 and (130 - 40) / 2 = 45.
    EXPECT_FLOAT_EQ(badge->x(), 220);
    EXPECT_FLOAT_EQ(badge->y(), 45);
    // Capitals must work beyond ASCII, for accented letters and the œ ligature. Characters without
    // case, as in the next title, have to come through unchanged.
    n.setTitle("Défi réussi : œuvre d'été");
    EXPECT_EQ(n.title(), "DÉFI RÉUSSI : ŒUVRE D'ÉTÉ");
    n.setTitle("完成");
    EXPECT_EQ(n.title(), "完成");
    n.setDescription("Another text");
    EXPECT_EQ(n.description(), "Another text");
}

}  // namespace
