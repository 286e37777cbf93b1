// The services a screen reaches without the flow: what a run begins and ends with.
#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/ILevelCatalogue.h"

#include "framework/display/GameClock.h"

#include "engine/animation/AnimationClock.h"
#include "engine/display/Sprite.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using app::GameContext;

// A store holding only a level catalogue.
class CatalogueAssets : public app::IGameAssets {
public:
    // The whole object handed out under the name levels, so the list itself sits one step deeper,
    // under its own levels key.
    nlohmann::json levels;
    bool hasSound(const std::string&) const override { return false; }
    bool hasTextureAtlas(const std::string&) const override { return false; }
    bool hasTexture(const std::string&) const override { return false; }
    framework::SoundRef getSound(const std::string&) const override { return {}; }
    void enqueue(const std::string&, bool) override {}
    // Reports full progress before returning, so a load on this store is over within the call.
    void loadQueue(std::function<void(double)> onProgress) override { onProgress(1); }
    void removeSound(const std::string&) override {}
    void removeTextureAtlas(const std::string&) override {}
    void removeTexture(const std::string&) override {}
    void enqueueFontDirectory(const std::string&) override {}
    void enqueueDirectory(const std::string&) override {}
    void pauseLoading() override {}
    void resumeLoading() override {}
    bool loadingPaused() const override { return false; }
    std::shared_ptr<engine::Texture> getTexture(const std::string&) const override { return nullptr; }
    // Any name but levels gives an empty optional, as for an object that was not loaded.
    std::optional<nlohmann::json> getObject(const std::string& name) const override {
        if (name == "levels") return levels;
        return std::nullopt;
    }
};

// GameContext is static and shared by the tests, so each one begins a run and ends it, leaving no
// clock, store or catalogue to the next.
class GameContextTest : public ::testing::Test {
protected:
    void SetUp() override { GameContext::beginRun(); }
    void TearDown() override {
        GameContext::endRun();
        // The widgets' clock source is a separate global, so it is cleared here as well.
        framework::GameClock::setSource(nullptr);
    }
};

TEST_F(GameContextTest, ARunBeginsWithADetachedGameClockThatTheWidgetsShare) {
    auto stageClock = std::make_shared<engine::AnimationClock>();
    GameContext::setGameClockParent(stageClock);
    // Holding this pointer keeps the first clock alive. The next run's clock therefore cannot land
    // on the same address, and the comparison further down is sound.
    const auto first = GameContext::gameClockPtr();
    EXPECT_FALSE(GameContext::gameClockAttached());
    // Compares addresses: the widgets must run on the very clock of the run, or pausing the game
    // would not stop them.
    EXPECT_EQ(&framework::GameClock::get(), first.get());
    GameContext::attachGameClock();
    EXPECT_TRUE(GameContext::gameClockAttached());
    GameContext::detachGameClock();
    EXPECT_FALSE(GameContext::gameClockAttached());

    // Paused on purpose, so that the last check shows beginRun clearing the flag.
    GameContext::setPaused(true);
    GameContext::beginRun();
    EXPECT_NE(GameContext::gameClockPtr(), first);
    EXPECT_EQ(&framework::GameClock::get(), GameContext::gameClockPtr().get());
    EXPECT_FALSE(GameContext::gameClockAttached()) << "a new run waits for its first screen";
    EXPECT_FALSE(GameContext::paused());
}

TEST_F(GameContextTest, TheCatalogueIsMadeOnFirstUseByTheFactoryElseFromTheStore) {
    auto assets = std::make_shared<CatalogueAssets>();
    assets->levels = nlohmann::json::parse(R"({"levels":[{"gameplay":"Drag"},{"gameplay":"Quizz"}]})");
    GameContext::setAssets(assets);
    // If the level were missing, value_or would give a JSON null, and the comparison would fail
    // instead of reading an empty optional.
    EXPECT_EQ(GameContext::levels().getLevelData(1).value_or(nullptr)["gameplay"], "Quizz");
    // Level 1 is in the data, but being listed is not enough: a level must also have been opened
    // in this run.
    EXPECT_FALSE(GameContext::levels().setCurrentLevel(1)) << "this run has not opened it";

    // A factory (the progress store in the game) wins over the store's catalogue.
    struct One : app::ILevelCatalogue {
        // The store lists just two levels, so 7 can come from the factory's catalogue and not from
        // the store's.
        int currentLevel() const override { return 7; }
        bool setCurrentLevel(int) override { return false; }
        void nextLevel() override {}
        std::optional<nlohmann::json> getLevelData(int) const override { return std::nullopt; }
        bool hasLastFinishedLevelData() const override { return false; }
    };
    int made = 0;
    GameContext::setLevelCatalogueFactory([&made] {
        ++made;
        return std::make_shared<One>();
    });
    // A catalogue was already made from the store above. The new run drops it, so the next use
    // asks the factory.
    GameContext::beginRun();
    EXPECT_EQ(GameContext::levels().currentLevel(), 7);
    EXPECT_EQ(GameContext::levels().currentLevel(), 7);
    // Two uses, one making: the catalogue is kept for the rest of the run.
    EXPECT_EQ(made, 1);

    // Takes away the store and the factory too, yet levels() still returns a usable catalogue, one
    // without levels.
    GameContext::endRun();
    EXPECT_EQ(GameContext::assets(), nullptr);
    EXPECT_EQ(GameContext::levels().getLevelData(0), std::nullopt) << "no factory, no store: empty";
}

TEST_F(GameContextTest, TheHudSlotAndTheOverlayDoNotOwnWhatTheyPointAt) {
    auto hud = std::make_shared<engine::Sprite>();
    auto overlay = std::make_shared<engine::Sprite>();
    GameContext::setHud(hud);
    GameContext::setOverlay(overlay);
    EXPECT_EQ(GameContext::hud(), hud);
    EXPECT_EQ(GameContext::overlay(), overlay);
    // The test held the owning pointers. Once they are gone the slots read as null, so a caller
    // has to check what it gets.
    hud.reset();
    overlay.reset();
    EXPECT_EQ(GameContext::hud(), nullptr) << "the screen that owned the HUD is gone";
    EXPECT_EQ(GameContext::overlay(), nullptr);
}

}  // namespace
