/*
 * Takes the real game to its game screen and feeds it touches for drag tests. enterGameScreen()
 * comes first: it raises each navigation event only once the screen before it is active, and
 * creates `layer`, which is null until then. loadPictures() can then fetch element pictures, and
 * the touch helpers run a frame apiece so that the input is handled before the test goes on.
 */
#pragma once

#include "app/support/GameFixture.h"

#include "app/game/IGameAssets.h"
#include "app/game/geography/ElementRequest.h"

#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>
#include "app/game/GameContext.h"

// The real game on its game screen (whose atlases the drag pieces draw), with a layer of the pieces'
// own at the stage's origin, unscaled, as a level puts them.
class DragFixture : public GameFixture {
protected:
    DragFixture() : GameFixture("mundora-drag-data", DataDir::FreshPerTest) {}

    void enterGameScreen(int width = 1024, int height = 768, const std::string& lang = "en") {
        boot(width, height, lang);
        useEmptyGameScreen();
        // A failed ASSERT returns from this function only, so the calling test would go on with
        // `layer` still null.
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_TITLE, 30));
        raise(app::Game::SELECT_GAME_MODE);
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_WORLDMAP, 30));
        raise(app::Game::CHOOSE_LEVEL, 0);
        ASSERT_TRUE(waitForScreen(app::Game::SCREEN_GAME, 30));
        host->advanceTime(1);
        auto* screen = dynamic_cast<engine::DisplayObjectContainer*>(nav().activeScreen());
        ASSERT_NE(screen, nullptr);
        layer = std::make_shared<engine::Sprite>();
        layer->setName("dragLayer");
        screen->addChild(layer);
    }

    /// Loads the pictures of these elements through the geography service, as a level does.
    void loadPictures(const std::vector<std::pair<std::string, std::string>>& elements) {
        auto list = std::make_shared<app::ElementRequestList>();
        for (const auto& [name, type] : elements) list->push_back({name, type, {}});
        bool done = false;
        auto& geo = app::Geography::instance();
        // Ends with this function and takes the listener along, whose lambda refers to the local
        // `done`. It is registered before loading starts, so a completion raised during the
        // request is heard too.
        engine::Lifetime listening;
        geo.addEventListener(
            app::Geography::ELEMENT_LOADING_COMPLETE, [&](engine::Event&) { done = true; }, listening.token());
        ASSERT_TRUE(geo.loadElementsAssets(list));
        // Gives up after 600 frames, so a load that does not complete fails the test and does not
        // hang it.
        for (int i = 0; i < 600 && !done; ++i) host->advanceFrame();
        ASSERT_TRUE(done) << "the pictures did not load";
    }

    /// The element's place as (longitude, latitude).
    static engine::Point longLat(const std::string& name) {
        const auto* element = app::Geography::instance().getElement(name);
        // ADD_FAILURE() records the failure without returning, hence the second check, which hands
        // back a default point.
        if (!element) ADD_FAILURE() << "no element " << name;
        if (!element) return {};
        // The position is JSON text with the longitude first: "[2.35, 48.86]" gives x = 2.35 and y
        // = 48.86.
        const auto position = nlohmann::json::parse(element->position);
        return {position[0].get<float>(), position[1].get<float>()};
    }

    app::IGameAssets& assets() { return *app::GameContext::assets(); }
    float stageWidth() { return host->stage().stageWidth(); }
    float stageHeight() { return host->stage().stageHeight(); }

    /// Finger changes, each followed by one frame.
    void down(int id, engine::Point p) {
        host->touchDown(id, p.x, p.y);
        host->advanceFrame();
    }
    void move(int id, engine::Point p) {
        host->touchMove(id, p.x, p.y);
        host->advanceFrame();
    }
    void up(int id, engine::Point p) {
        host->touchUp(id, p.x, p.y);
        host->advanceFrame();
    }
    // The bounds are taken in stage coordinates, which down(), move() and up() expect: a box at x
    // = 100 that is 40 wide gives 120.
    static engine::Point centreOf(const engine::DisplayObject& object) {
        const engine::Rectangle b = object.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }

    std::shared_ptr<engine::Sprite> layer;
};
