#pragma once

#include "PauseTestScreen.h"

#include "app/support/GameFixture.h"

#include "app/game/IGameAssets.h"
#include "app/screens/pause/ButtonSound.h"
#include "app/screens/pause/Credits.h"
#include "app/screens/pause/PauseMenu.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include "app/game/GameContext.h"

// The real game with the pause test screen in place of the game screen, entered the player's way:
// title, world map, first level.
class PauseFixture : public GameFixture {
protected:
    PauseFixture() : GameFixture("mundora-pause", DataDir::FreshPerTest) {}

    void enterLevel(int width = 1024, int height = 768, const std::string& lang = "en") {
        boot(width, height, lang);
        log.clear();
        probe = nullptr;
        app::Game::services().createScreen =
            [this](const std::string& id) -> std::shared_ptr<engine::DisplayObject> {
            if (id == app::Game::SCREEN_GAME) return std::make_shared<PauseTestScreen>(log, probe);
            return nullptr;
        };
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_TITLE));
        raise(app::Game::SELECT_GAME_MODE);
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_WORLDMAP));
        raise(app::Game::CHOOSE_LEVEL, app::ChooseLevelData{0});
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_GAME));
        ASSERT_NE(level(), nullptr);
    }

    /// What the level's elements did, across its showings.
    PauseLog log;
    /// Adds to each resume what the flow looked like then.
    std::function<std::string()> probe;

    PauseTestScreen* level() { return dynamic_cast<PauseTestScreen*>(nav().activeScreen()); }
    app::PauseMenu* menu() { return dynamic_cast<app::PauseMenu*>(game().pauseMenu()); }

    /// The menus on the level's screen.
    int menusShown() {
        int n = 0;
        // The menu lies on the flow's overlay, above the screen it pauses.
        if (auto overlay = app::GameContext::overlay())
            for (int i = 0; i < overlay->numChildren(); ++i)
                if (dynamic_cast<app::PauseMenu*>(overlay->getChildAt(i))) ++n;
        return n;
    }

    nlohmann::json menuState() { return host->state()["pauseMenu"]; }

    bool shows(const std::string& name) { return host->findObject(name) != nullptr; }

    void tap(const std::string& name) {
        ASSERT_TRUE(host->tapObject(name)) << name << " is not there to touch";
    }

    /// The newest "clic" still playing (0 when none): a new click is a larger number.
    int newestClic() {
        int newest = 0;
        for (const auto& [id, record] : sound().playingSounds())
            if (record.tag == app::PauseMenu::SOUND) newest = std::max(newest, id);
        return newest;
    }

    std::shared_ptr<engine::Texture> texture(const std::string& name) {
        return app::GameContext::assets()->getTexture(name);
    }
};
