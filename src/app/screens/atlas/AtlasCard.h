#pragma once

#include "app/game/geography/ElementRequest.h"

#include "engine/core/Lifetime.h"
#include "engine/core/Rectangle.h"
#include "engine/display/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Button;
class DisplayObject;
class Image;
class TextField;
}  // namespace engine

namespace app {

class StretchPanel;

/// The atlas's card about one country: its name (with a slot beside it for a speaker button), its
/// flag, its capital, and the game's monuments and mountains that stand in it, each a picture that
/// can be tapped. A territory without a country record shows its name only. The card loads its
/// pictures through the geography service and gives them back when it shows another country or goes.
class AtlasCard : public engine::Sprite {
public:
    /// Data: the element's name (std::string). Not bubbling.
    static constexpr const char* ELEMENT_TAPPED = "AtlasCard.ELEMENT_TAPPED";
    /// The capital's line was tapped. Not bubbling.
    static constexpr const char* CAPITAL_TAPPED = "AtlasCard.CAPITAL_TAPPED";
    /// The close button was tapped. Not bubbling.
    static constexpr const char* CLOSE_TAPPED = "AtlasCard.CLOSE_TAPPED";
    /// A new country is shown; data: its name key (std::string). Not bubbling.
    static constexpr const char* COUNTRY_SHOWN = "AtlasCard.COUNTRY_SHOWN";

    static constexpr float WIDTH = 404;
    static constexpr float PADDING = 24;
    /// The speaker's place beside the name, card-local.
    static constexpr float SLOT_SIZE = 64;

    /// One monument or mountain of the shown country.
    struct Element {
        std::string name;
        std::string type;  ///< "MN" or "MT"
        std::string position;
    };

    AtlasCard();
    ~AtlasCard() override;

    /// Shows `country` (a shape's name): a country record gets its whole card, a territory its name.
    void showCountry(const std::string& country);
    /// Shows nothing (its pictures go back to the store); the speaker's slot keeps its object.
    void clear();
    /// The name key of the country shown (its record name, also its translation key); empty before any.
    const std::string& nameKey() const { return _country; }
    /// True when the shown name has no country record.
    bool territory() const { return _territory; }
    /// The capital's record name, or nothing.
    const std::optional<std::string>& capital() const { return _capital; }
    /// The capital's "[lon,lat]", or empty.
    const std::string& capitalPosition() const { return _capitalPosition; }
    const std::vector<Element>& elements() const { return _elements; }
    /// The element of that name on the card, or null.
    const Element* element(const std::string& name) const;
    /// Marks the tile of the element the map shows (none: no tile marked).
    void setSelected(const std::optional<std::string>& element);
    const std::optional<std::string>& selected() const { return _selected; }
    /// True while the card's pictures are being loaded.
    bool loading() const { return _pending != nullptr; }

    /// Puts `speaker` (a speaker button, any display object) in the slot beside the name, centred in
    /// SLOT_SIZE x SLOT_SIZE; null empties the slot. The slot stays across countries.
    void setSpeakerSlot(std::shared_ptr<engine::DisplayObject> speaker);
    engine::DisplayObject* speaker() const { return _speaker.get(); }
    /// The slot's rectangle in card-local units.
    engine::Rectangle speakerSlotRect() const;
    /// The card's height for what it shows now.
    float cardHeight() const;

    /// What `dump state` reports under atlas.card.
    nlohmann::json state() const;

    void dispose() override;

private:
    void clearContent();
    void buildName(const std::string& text, float top);
    void buildCapital(float top);
    void buildElements(float top);
    void requestPictures();
    void onPicturesLoaded(const ElementRequestListPtr& requests);
    /// Gives back the pictures of `requests` (at once when `loaded`, else once their load ends).
    void releasePictures(const ElementRequestListPtr& requests, bool loaded);
    void releaseShownPictures();
    std::shared_ptr<engine::Image> picture(const std::string& texture, float maxWidth, float maxHeight);

    std::shared_ptr<StretchPanel> _panel;
    std::shared_ptr<engine::Sprite> _content;
    std::shared_ptr<engine::Sprite> _slot;
    std::shared_ptr<engine::DisplayObject> _speaker;
    std::shared_ptr<engine::Button> _close;
    std::shared_ptr<engine::Sprite> _flagHolder;
    std::vector<std::shared_ptr<engine::Sprite>> _pictureHolders;
    std::vector<std::shared_ptr<engine::Button>> _tiles;
    std::optional<std::string> _selected;

    std::string _country;
    bool _territory = false;
    std::optional<std::string> _capital;
    std::string _capitalPosition;
    std::vector<Element> _elements;
    float _height = 0;

    /// The textures this card has asked for and shows (given back when it changes).
    std::vector<std::string> _textures;
    /// The textures of the request in progress or shown: a late release leaves them.
    std::shared_ptr<std::set<std::string>> _wanted = std::make_shared<std::set<std::string>>();
    ElementRequestListPtr _pending;
    engine::Lifetime _loadListening;
};

}  // namespace app
