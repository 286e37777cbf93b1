#pragma once

// A headless stage holding one map on the real country map art and geography.

#include "app/embedded/EmbeddedData.h"
#include "app/events/MapTouchEvent.h"
#include "app/game/display/Map.h"
#include "app/game/display/MapCountries.h"
#include "app/game/display/Zoom.h"
#include "app/game/geography/Geography.h"

#include "framework/utils/StageDescription.h"

#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/host/Host.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace maptest {

/// The shipped geography (a test that fills it with data of its own destroys it when done).
inline void useShippedGeography() {
    if (app::Geography::instance().initialized()) return;
    app::Geography::instance().init(app::EmbeddedData::builtIn());
}

struct Place {
    const char* label;
    double longitude, latitude;
    const char* country;
};

class MapWorld {
public:
    explicit MapWorld(int screenWidth = 1024, int screenHeight = 768, bool touchable = true,
                      bool shippedGeography = true)
        : host(engine::HostOptions{.screenWidth = screenWidth,
                                   .screenHeight = screenHeight,
                                   .headless = true,
                                   .nullRenderer = true}) {
        if (shippedGeography) useShippedGeography();
        framework::StageDescription::install({.width = 768.0 * screenWidth / screenHeight, .height = 768});
        host.setStageSize(static_cast<float>(framework::StageDescription::current().width), 768);
        root = std::make_shared<engine::Sprite>();
        host.setRoot(root);
        root->addEventListener(
            app::Map::GAME_MAP_TOUCHED,
            [this](engine::Event& e) {
                if (auto* t = dynamic_cast<app::MapTouchEvent*>(&e))
                    touches.push_back({t->position(), t->country()});
            },
            root->lifetime());
        map = std::make_shared<app::Map>(app::EarthMap::Tiles{});
        root->addChild(map);
        map->setTouchable(touchable);
    }
    ~MapWorld() {
        root->removeChildren(true);
        app::MapCountries::instance().detach();
        framework::StageDescription::install({});
    }

    app::Zoom& zoom() { return *map->zoomer(); }
    app::MapCountries& art() { return app::MapCountries::instance(); }
    float W() const { return static_cast<float>(framework::StageDescription::current().width); }

    /// Frames until the running zoom ends (at most `limit`); false when it never did.
    bool settle(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (map->zoomer()->zooming() == 0 && !map->zoomer()->stepping()) return true;
            host.advanceFrame();
        }
        return false;
    }

    /// Taps a stage point; the country of the GAME_MAP_TOUCHED it raised, "" for a tap on no country,
    /// nullopt when it raised none.
    std::optional<std::string> tap(engine::Point p) {
        const size_t before = touches.size();
        host.tap(p.x, p.y);
        if (touches.size() == before) return std::nullopt;
        return touches.back().country.value_or("");
    }

    struct Touched {
        engine::Point position;
        std::optional<std::string> country;
    };
    engine::Host host;
    std::shared_ptr<engine::Sprite> root;
    std::shared_ptr<app::Map> map;
    std::vector<Touched> touches;
};

/// Counts a dispatcher's events by type, in order.
class EventLog {
public:
    void listen(engine::EventDispatcher& d, const std::vector<const char*>& types) {
        for (const char* t : types)
            d.addEventListener(
                t, [n = _names](engine::Event& e) { n->push_back(e.type()); }, d.lifetime());
    }
    int count(const std::string& type) const {
        int n = 0;
        for (const auto& s : *_names) n += s == type;
        return n;
    }
    const std::vector<std::string>& names() const { return *_names; }
    void clear() { _names->clear(); }

private:
    std::shared_ptr<std::vector<std::string>> _names = std::make_shared<std::vector<std::string>>();
};

}  // namespace maptest
