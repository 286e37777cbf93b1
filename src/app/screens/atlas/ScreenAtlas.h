#pragma once

#include "framework/display/KelvoScreen.h"

#include "engine/core/Point.h"
#include "engine/core/Rectangle.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class DisplayObject;
class Image;
class Sprite;
}  // namespace engine

namespace framework {
class KelvoButton;
}

namespace app {

class AtlasCard;
class Map;
class MapExploration;

/// The atlas, opened from the title's globe: the world map to wander on (pinch, pan, wheel); a tap on
/// a country zooms to it, makes it blink and shows its card (name, flag, capital marked on the map,
/// the monuments and mountains that stand in it; a tap on one zooms to it). The back button and the
/// back key return to the title; the globe button closes the card and shows the whole world.
class ScreenAtlas : public framework::KelvoScreen {
public:
    static constexpr const char* ID = "screenAtlas";
    static constexpr float MARGIN = 24;
    static constexpr float BUTTON_SCALE = 0.75f;

    ScreenAtlas();
    ~ScreenAtlas() override;

    /// The atlas on screen now, or null.
    static ScreenAtlas* current();

    Map* map() const;
    AtlasCard* card() const { return _card.get(); }
    /// True while the card shows a country.
    bool cardShown() const;
    /// True when the card stands on the left (a country too large to zoom to lies on the right).
    bool cardOnLeft() const { return _cardOnLeft; }
    /// Shows the card of a country (or territory) and zooms to it, as a tap on it does.
    void showCountry(const std::string& country);
    /// Zooms to an element of the card.
    void zoomToElement(const std::string& name);
    /// Closes the card and zooms back to the whole world.
    void showWorld();
    /// What `dump state` reports under "atlas".
    nlohmann::json state() const;

protected:
    void initialize() override;
    void draw() override;
    void _destroy() override;

private:
    void buildButtons();
    /// The card of `country` on screen, the frame of the zooms beside it, the capital marked.
    void presentCard(const std::string& country);
    void closeCard();
    /// Where the card stands, on the left (beside the round buttons) or on the right.
    engine::Rectangle cardRect(bool left) const;
    float leftCardX() const;
    /// The part of the stage the card leaves free.
    engine::Rectangle freeFrame(bool cardOnLeft) const;
    void placeCard();
    void chooseCardSide(const std::string& country);
    void updateFrame();
    void placeMarkers();
    void back();

    std::unique_ptr<MapExploration> _exploration;
    std::shared_ptr<AtlasCard> _card;
    std::shared_ptr<engine::Sprite> _markers;
    std::shared_ptr<engine::Image> _capitalMarker;
    std::shared_ptr<engine::Image> _placeMarker;
    std::optional<engine::Point> _capitalLongLat;
    std::optional<engine::Point> _placeLongLat;
    std::optional<std::string> _place;
    /// Every country record's reference place (longitude, latitude), for the state's countryPoints.
    std::vector<std::pair<std::string, engine::Point>> _countryPlaces;
    std::shared_ptr<framework::KelvoButton> _backButton;
    std::shared_ptr<framework::KelvoButton> _worldButton;
    bool _cardOnLeft = false;
    bool _leaving = false;
};

}  // namespace app
