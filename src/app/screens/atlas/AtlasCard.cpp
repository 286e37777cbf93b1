/*
 * Lays out a country's name, flag, capital and tiles of monuments and mountains, showing the texts
 * at once and the pictures when their load ends. showCountry() empties the card, gathers the
 * geography data, builds the rows with empty picture holders and then requests the textures;
 * onPicturesLoaded() fills the holders. A load is recognised by the identity of its request list,
 * and _wanted holds the texture names the present country needs, which decides what is kept when
 * an older load is released. Taps go out as events, and the selection changes only through
 * setSelected().
 */
#include "app/screens/atlas/AtlasCard.h"

#include "app/display/StretchPanel.h"
#include "app/display/UiTexture.h"
#include "app/game/GameContext.h"
#include "app/game/IGameAssets.h"
#include "app/game/display/Hint.h"
#include "app/game/geography/Geography.h"
#include "app/utils/Fonts.h"
#include "app/utils/TextFields.h"

#include "framework/sound/SoundEngine.h"
#include "framework/utils/T.h"

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/display/Image.h"
#include "engine/render/Texture.h"
#include "engine/text/TextField.h"
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace app {

namespace {

constexpr const char* PANEL_TEXTURE = "atlas_card";
constexpr const char* TILE_TEXTURE = "atlas_tile";
constexpr const char* CAPITAL_TEXTURE = "atlas_capital_marker";
constexpr const char* CLOSE_TEXTURE = "atlas_close_button";
constexpr const char* CLICK = "clic";
// The panel's ends that keep their shape (the rest of its picture is a flat band).
constexpr float PANEL_CAP = 64;
constexpr float CLOSE_SCALE = 0.5f;
constexpr std::uint32_t WHITE = 0xFFFFFF;
constexpr std::uint32_t SUN = 0xFFC93C;
constexpr std::uint32_t SELECTED_TINT = 0xFFD966;

// Rows, top to bottom (card-local units).
constexpr float NAME_TOP = 30;
constexpr float NAME_HEIGHT = 80;
constexpr float NAME_SIZE = 44;
constexpr float ROW_GAP = 12;
constexpr float FLAG_WIDTH = 141;
constexpr float FLAG_HEIGHT = 111;
constexpr float CAPITAL_LABEL_SIZE = 26;
constexpr float CAPITAL_NAME_SIZE = 34;
constexpr float CAPITAL_NAME_HEIGHT = 64;
// The flag's row: the capital's marker and name beside the flag reach a little lower.
constexpr float CAPITAL_ROW_HEIGHT = 138;
constexpr float HEADING_HEIGHT = 36;
constexpr float HEADING_SIZE = 28;
constexpr int TILES_PER_ROW = 3;
constexpr float TILE_WIDTH = 104;
constexpr float TILE_HEIGHT = 110;
constexpr float TILE_PICTURE = 84;
constexpr float TILE_NAME_WIDTH = 124;
constexpr float TILE_NAME_HEIGHT = 52;
constexpr float TILE_NAME_SIZE = 24;
constexpr float TILE_ROW_GAP = 10;

// Null when the object is not a text field; text() then leaves it with its default fitting and
// alignment.
engine::TextField* field(const std::shared_ptr<engine::DisplayObject>& d) {
    return dynamic_cast<engine::TextField*>(d.get());
}

std::shared_ptr<engine::DisplayObject> text(float w, float h, const std::string& s, const char* font,
                                            float size, std::uint32_t color, const std::string& name,
                                            engine::HAlign align = engine::HAlign::Center) {
    auto t = makeText(w, h, s, font, size, color, name);
    if (auto* f = field(t)) {
        // Long names wrap, then shrink: nothing leaves its box.
        f->setAutoScale(true);
        f->setHAlign(align);
    }
    return t;
}

void click() {
    auto& sound = GameContext::sound();
    if (sound.hasSoundRegistered(CLICK)) sound.playSound(CLICK);
}

}  // namespace

AtlasCard::AtlasCard() {
    setName("atlasCard");
    _panel = std::make_shared<StretchPanel>(uiTexture(PANEL_TEXTURE), PANEL_CAP);
    _panel->setName("atlasCardPanel");
    addChild(_panel);
    _content = std::make_shared<engine::Sprite>();
    _content->setName("atlasCardContent");
    addChild(_content);

    _slot = std::make_shared<engine::Sprite>();
    _slot->setName("atlasSpeakerSlot");
    const engine::Rectangle slot = speakerSlotRect();
    _slot->setPosition(slot.x, slot.y);
    addChild(_slot);

    _close = std::make_shared<engine::Button>(uiTexture(CLOSE_TEXTURE));
    _close->setName("atlasCardClose");
    _close->setScale(CLOSE_SCALE);
    // Its centre on the card's top-right corner, a little inside.
    _close->setPosition(WIDTH - 10 - _close->width() / 2, 10 - _close->height() / 2);
    _close->addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event&) {
            click();
            dispatchEventWith(CLOSE_TAPPED);
        },
        lifetime());
    addChild(_close);
    // The height of a card with a name alone: 30 + 80 + 20 = 130. clear() returns to the same
    // value.
    _height = NAME_TOP + NAME_HEIGHT + 20;
    _panel->setPanelHeight(_height);
}

AtlasCard::~AtlasCard() = default;

// A square at the right padding, centred on the name's row, whose middle lies at y = 30 + 40 = 70.
engine::Rectangle AtlasCard::speakerSlotRect() const {
    return {WIDTH - PADDING - SLOT_SIZE, NAME_TOP + (NAME_HEIGHT - SLOT_SIZE) / 2, SLOT_SIZE, SLOT_SIZE};
}

void AtlasCard::setSpeakerSlot(std::shared_ptr<engine::DisplayObject> speaker) {
    // The former speaker is detached but not disposed, since it was handed in from outside.
    // Passing null just empties the slot.
    if (_speaker) _slot->removeChild(_speaker.get(), false);
    _speaker = std::move(speaker);
    if (!_speaker) return;
    _slot->addChild(_speaker);
    // Centred in the slot, whatever its pivot.
    const engine::Rectangle b = _speaker->getBounds(_slot.get());
    // The bounds already include the speaker's present position, so the shift is relative. In a
    // slot of 80, bounds starting at -20 and 40 wide give 20 + 20 = 40, which puts the left edge
    // at 20.
    _speaker->setPosition(_speaker->x() + (SLOT_SIZE - b.width) / 2 - b.x,
                          _speaker->y() + (SLOT_SIZE - b.height) / 2 - b.y);
}

float AtlasCard::cardHeight() const {
    return _height;
}

void AtlasCard::setSelected(const std::optional<std::string>& element) {
    // A name that is not among the shown elements clears the selection instead of being kept. The
    // parameter hides the method of the same name, hence this->.
    _selected = element && this->element(*element) ? element : std::nullopt;
    // The chosen tile turns from cream to a light Sun.
    for (std::size_t i = 0; i < _tiles.size() && i < _elements.size(); ++i)
        if (engine::Image* image = _tiles[i]->image())
            image->setColor(_selected && _elements[i].name == *_selected ? SELECTED_TINT : 0xFFFFFF);
}

// The pointer leads into _elements, so it must not be kept across clearContent() or showCountry().
const AtlasCard::Element* AtlasCard::element(const std::string& name) const {
    for (const Element& e : _elements)
        if (e.name == name) return &e;
    return nullptr;
}

// Takes the card back to no content, in an order that matters: the card stops listening, gives up
// its pending load, removes the shown pictures and only then drops the holders and lists those
// steps rely on.
void AtlasCard::clearContent() {
    _loadListening.end();
    // Emptied in place, never replaced: a release still waiting for its load watches this same set
    // and must see the names the next country puts in it.
    _wanted->clear();
    // That load is still running, so its textures can only be removed when it ends.
    if (_pending) releasePictures(_pending, false);
    _pending.reset();
    // Must come before _pictureHolders is cleared, because it walks the holders to take the images
    // out.
    releaseShownPictures();
    _content->removeChildren(true);
    _flagHolder.reset();
    _pictureHolders.clear();
    _tiles.clear();
    _selected.reset();
    _elements.clear();
    _capital.reset();
    _capitalPosition.clear();
}

// Unlike showCountry(), this raises no event.
void AtlasCard::clear() {
    clearContent();
    _country.clear();
    _territory = false;
    _height = NAME_TOP + NAME_HEIGHT + 20;
    _panel->setPanelHeight(_height);
}

// Rebuilds from nothing even when the same country is given again. The parts are added from top to
// bottom, each start being worked out from the rows above it.
void AtlasCard::showCountry(const std::string& country) {
    clearContent();
    _country = country;
    const auto& geo = Geography::instance();
    const GeographyElement* record = geo.getCountry(country);
    // A name without a country record counts as a territory: the card then has its name only, with
    // no flag, capital, tiles or picture request.
    _territory = record == nullptr;
    buildName(framework::T::instance().trans(country), NAME_TOP);
    _height = NAME_TOP + NAME_HEIGHT + 20;

    if (!_territory) {
        if (auto cities = geo.getByCountry(Geography::TYPE_CITY, country); cities && !cities->empty()) {
            // The first city listed for the country is taken as its capital; any further ones are
            // ignored.
            _capital = cities->front()->name;
            _capitalPosition = cities->front()->position;
        }
        // Monuments come before mountains, and this order becomes the order of the tiles.
        for (const char* type : {Geography::TYPE_MONUMENT, Geography::TYPE_MOUNTAIN})
            if (auto list = geo.getByCountry(type, country))
                for (const GeographyElement* e : *list) _elements.push_back({e->name, type, e->position});
        const float rowTop = NAME_TOP + NAME_HEIGHT + ROW_GAP;
        buildCapital(rowTop);
        // The row starts at 30 + 80 + 12 = 122, so the card ends at 260 plus the padding with a
        // capital and at 233 plus the padding without. With elements, buildElements() replaces
        // this height.
        _height = rowTop + (_capital ? CAPITAL_ROW_HEIGHT : FLAG_HEIGHT) + PADDING;
        if (!_elements.empty()) buildElements(rowTop + (_capital ? CAPITAL_ROW_HEIGHT : FLAG_HEIGHT) + 8);
        // Comes after the builders, since the pictures go into the holders they create.
        requestPictures();
    }
    _panel->setPanelHeight(_height);
    // Raised after the panel has its new size, so a listener that asks for cardHeight() gets the
    // final value.
    dispatchEventWith(COUNTRY_SHOWN, false, _country);
}

void AtlasCard::buildName(const std::string& s, float top) {
    // The speaker's slot and a gap of 10 are left free at the right, so a long name cannot run
    // under it.
    const float width = WIDTH - 2 * PADDING - SLOT_SIZE - 10;
    auto name = text(width, NAME_HEIGHT, s, Fonts::simplyfont_title, NAME_SIZE, WHITE, "atlasCardName",
                     engine::HAlign::Left);
    name->setPosition(PADDING, top);
    _content->addChild(name);
}

void AtlasCard::buildCapital(float top) {
    // The flag's place; its picture arrives with the load.
    _flagHolder = std::make_shared<engine::Sprite>();
    _flagHolder->setName("atlasCardFlag");
    _flagHolder->setPosition(PADDING, top);
    _flagHolder->setTouchable(false);
    _content->addChild(_flagHolder);

    if (!_capital) return;
    // The flag is centred in the taller row: (138 - 111) / 2 = 13.5 lower than the capital's top.
    _flagHolder->setY(top + (CAPITAL_ROW_HEIGHT - FLAG_HEIGHT) / 2);
    const float left = PADDING + FLAG_WIDTH + 16;
    const float width = WIDTH - PADDING - left;
    // The capital's line: the map's marker, "Capital" and the city's name; a tap zooms to it.
    auto button = std::make_shared<engine::Button>(uiTexture(CAPITAL_TEXTURE));
    button->setName("atlasCapitalButton");
    button->setScaleWhenDown(1);
    button->setPosition(left, top);
    // Read before the texts become children, while the button has nothing but its marker.
    const float iconW = button->width();
    auto label =
        text(width - iconW - 6, 34, framework::T::instance().trans("ATLAS_CAPITAL"), Fonts::simplyfont_title,
             CAPITAL_LABEL_SIZE, SUN, "atlasCapitalLabel", engine::HAlign::Left);
    label->setPosition(iconW + 6, 14);
    button->addChild(label);
    auto city =
        text(width, CAPITAL_NAME_HEIGHT, framework::T::instance().trans(*_capital), Fonts::simplyfont_title,
             CAPITAL_NAME_SIZE, WHITE, "atlasCapitalName", engine::HAlign::Left);
    city->setPosition(0, button->height());
    button->addChild(city);
    button->addEventListener(
        engine::Event::TRIGGERED,
        [this](engine::Event&) {
            click();
            // Carries no name, unlike ELEMENT_TAPPED, as a card has at most one capital.
            dispatchEventWith(CAPITAL_TAPPED);
        },
        lifetime());
    _content->addChild(button);
}

// Needs at least one element: with none, the rows - 1 in the final height would take a gap away.
void AtlasCard::buildElements(float top) {
    auto heading =
        text(WIDTH - 2 * PADDING, HEADING_HEIGHT, framework::T::instance().trans("ATLAS_PLACES"),
             Fonts::simplyfont_title, HEADING_SIZE, SUN, "atlasPlacesHeading", engine::HAlign::Left);
    heading->setPosition(PADDING, top);
    _content->addChild(heading);
    // Spreads the tiles of a full row from padding to padding: an inner width of 400 would leave
    // (400 - 3 x 104) / 2 = 44 between them.
    const float gap = (WIDTH - 2 * PADDING - TILES_PER_ROW * TILE_WIDTH) / (TILES_PER_ROW - 1);
    const float cellHeight = TILE_HEIGHT + TILE_NAME_HEIGHT;
    const float gridTop = top + HEADING_HEIGHT + 4;
    int rows = 0;
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        const Element& e = _elements[i];
        const int column = static_cast<int>(i) % TILES_PER_ROW;
        const int row = static_cast<int>(i) / TILES_PER_ROW;
        rows = row + 1;
        // Fewer tiles than a row are centred.
        const int inRow =
            std::min<int>(TILES_PER_ROW, static_cast<int>(_elements.size()) - row * TILES_PER_ROW);
        // With five elements, row 1 has min(3, 5 - 3) = 2 tiles, so it is 208 plus one gap wide
        // and is centred at that width; a full row always starts at the padding.
        const float rowWidth = inRow * TILE_WIDTH + (inRow - 1) * gap;
        const float x = (WIDTH - rowWidth) / 2 + column * (TILE_WIDTH + gap);
        auto tile = std::make_shared<engine::Button>(uiTexture(TILE_TEXTURE));
        tile->setName("atlasElement_" + e.name);
        // Its picture and name are its own children: the tile does not shrink under them when pressed.
        tile->setScaleWhenDown(1);
        // Rows are 110 + 52 + 10 = 172 apart, which leaves room for the name under each tile.
        tile->setPosition(x, gridTop + row * (cellHeight + TILE_ROW_GAP));
        auto holder = std::make_shared<engine::Sprite>();
        holder->setName("atlasElementPicture");
        holder->setTouchable(false);
        tile->addChild(holder);
        // Holders and tiles are pushed once per element, so index i means the same element in all
        // three lists. setSelected(), onPicturesLoaded() and state() depend on that.
        _pictureHolders.push_back(holder);
        _tiles.push_back(tile);
        auto name = text(TILE_NAME_WIDTH, TILE_NAME_HEIGHT, framework::T::instance().trans(e.name),
                         Fonts::simplyfont_title, TILE_NAME_SIZE, WHITE, "atlasElementName");
        // The name is wider than its tile: (104 - 124) / 2 = -10, so its box reaches 10 beyond
        // each side.
        name->setPosition((TILE_WIDTH - TILE_NAME_WIDTH) / 2, TILE_HEIGHT);
        tile->addChild(name);
        // The handler keeps its own copy because e refers into _elements, which is emptied when
        // the country changes.
        const std::string elementName = e.name;
        tile->addEventListener(
            engine::Event::TRIGGERED,
            [this, elementName](engine::Event&) {
                click();
                dispatchEventWith(ELEMENT_TAPPED, false, elementName);
            },
            lifetime());
        _content->addChild(tile);
    }
    // Gaps lie only between rows: two rows take 2 x 162 + 10 = 334 below gridTop, then the
    // padding.
    _height = gridTop + rows * cellHeight + (rows - 1) * TILE_ROW_GAP + PADDING;
}

// Asks for the flag and one picture per element in a single list. The shared pointer to that list
// is the load's identity from here until the pictures are shown or released.
void AtlasCard::requestPictures() {
    auto requests = std::make_shared<ElementRequestList>();
    requests->push_back({_country, Geography::TYPE_FLAG, {}});
    for (const Element& e : _elements) requests->push_back({e.name, e.type, {}});
    // Noted before the load starts, so that an older load of the same country, ending meanwhile,
    // does not remove textures this one needs.
    for (const ElementRequest& r : *requests) _wanted->insert(Hint::textureNameOf(r.name, r.type));
    _pending = requests;
    auto& geo = Geography::instance();
    // Listening begins before the load is asked for, so a completion raised during that call is
    // heard too.
    geo.addEventListener(
        Geography::ELEMENT_LOADING_COMPLETE,
        [this, requests](engine::Event& e) {
            const auto* loaded = e.dataAs<ElementRequestListPtr>();
            // Other loads end with the same event; comparing pointers, not contents, tells even
            // two requests for one country apart.
            if (!loaded || *loaded != requests) return;
            _loadListening.end();
            onPicturesLoaded(requests);
        },
        _loadListening.token());
    if (!geo.loadElementsAssets(requests)) {
        // Refused (a name the service cannot picture): the card shows its texts.
        _loadListening.end();
        // With nothing pending, a later clearContent() does not wait for a load that was never
        // accepted.
        _pending.reset();
        _wanted->clear();
        engine::Log::warning("Atlas: the pictures of " + _country + " were refused by the geography service");
    }
}

std::shared_ptr<engine::Image> AtlasCard::picture(const std::string& texture, float maxWidth,
                                                  float maxHeight) {
    const auto& assets = GameContext::assets();
    auto t = assets ? assets->getTexture(texture) : nullptr;
    if (!t) return nullptr;
    auto image = std::make_shared<engine::Image>(t);
    image->setTouchable(false);
    // The smaller ratio keeps the proportions and fits both sides: 200 x 100 in 84 x 84 gives
    // min(0.42, 0.84), so 84 x 42. Small pictures are enlarged likewise, and the floor of 1
    // prevents a division by zero.
    const float scale =
        std::min(maxWidth / std::max(image->width(), 1.0f), maxHeight / std::max(image->height(), 1.0f));
    image->setScale(scale);
    return image;
}

void AtlasCard::onPicturesLoaded(const ElementRequestListPtr& requests) {
    // The card has moved on from this list; its textures are already loaded, so they can be
    // released at once.
    if (_pending != requests) {
        releasePictures(requests, true);
        return;
    }
    _pending.reset();
    std::string missing;
    for (const ElementRequest& r : *requests) {
        const std::string texture = Hint::textureNameOf(r.name, r.type);
        if (texture.empty()) continue;
        // Recorded even if no image can be made from it, so that releaseShownPictures() covers
        // each named texture of the request.
        _textures.push_back(texture);
        std::shared_ptr<engine::Image> image;
        engine::Sprite* holder = nullptr;
        if (r.type == Geography::TYPE_FLAG) {
            image = picture(texture, FLAG_WIDTH, FLAG_HEIGHT);
            holder = _flagHolder.get();
        } else {
            image = picture(texture, TILE_PICTURE, TILE_PICTURE);
            for (std::size_t i = 0; i < _elements.size(); ++i)
                if (_elements[i].name == r.name && i < _pictureHolders.size())
                    holder = _pictureHolders[i].get();
            // Centres the picture in a square of 100 that starts 2 inside the tile: one of 84 x 42
            // lands at x = 2 + 8 = 10 and y = 2 + 29 = 31.
            if (image) image->setPosition(2 + (100 - image->width()) / 2, 2 + (100 - image->height()) / 2);
        }
        // A missing picture does not stop the others; the names are gathered for a single warning.
        if (!image) {
            missing += (missing.empty() ? "" : ", ") + texture;
            continue;
        }
        if (holder) holder->addChild(image);
    }
    if (!missing.empty())
        engine::Log::warning("Atlas: no picture for " + missing + " (the card shows their names)");
}

// With loaded true the textures are removed now; otherwise the removal waits for the completion
// event of this very list.
void AtlasCard::releasePictures(const ElementRequestListPtr& requests, bool loaded) {
    // Pictures of a country the card no longer shows leave the store, unless the card wants them now
    // (the same country tapped again): a load still running gives them back when it ends.
    std::weak_ptr<std::set<std::string>> wanted = _wanted;
    auto release = [requests, wanted] {
        auto store = GameContext::assets();
        if (!store) return;
        // Looked up when the removal runs, not when it was asked for, so the names count as they
        // are then. If the card has gone, the lock gives null and nothing is held back.
        const auto keep = wanted.lock();
        for (const ElementRequest& r : *requests) {
            const std::string texture = Hint::textureNameOf(r.name, r.type);
            if (texture.empty() || (keep && keep->count(texture))) continue;
            store->removeTexture(texture);
        }
    };
    if (loaded) {
        release();
        return;
    }
    // Without the service no completion event can come, so there is nothing to wait for.
    if (!Geography::hasInstance()) return;
    // The listener owns its own lifetime instead of using the card's, so it still does its work
    // after the card is disposed. It ends itself at the first matching event.
    auto once = std::make_shared<engine::Lifetime>();
    Geography::instance().addEventListener(
        Geography::ELEMENT_LOADING_COMPLETE,
        [requests, once, release](engine::Event& e) {
            const auto* done = e.dataAs<ElementRequestListPtr>();
            if (!done || *done != requests) return;
            once->end();
            release();
        },
        once->token());
}

// clearContent() empties _wanted before calling this, so there the recorded textures all go.
void AtlasCard::releaseShownPictures() {
    // The images go first, then their textures.
    for (const auto& holder : _pictureHolders) holder->removeChildren(true);
    if (_flagHolder) _flagHolder->removeChildren(true);
    if (auto assets = GameContext::assets())
        for (const std::string& texture : _textures)
            if (!_wanted->count(texture)) assets->removeTexture(texture);
    _textures.clear();
}

nlohmann::json AtlasCard::state() const {
    const auto& t = framework::T::instance();
    nlohmann::json s;
    s["nameKey"] = _country;
    s["name"] = t.trans(_country);
    s["territory"] = _territory;
    s["loading"] = loading();
    const std::string flag = _territory ? "" : Hint::textureNameOf(_country, Geography::TYPE_FLAG);
    // Judged by what hangs in the holder, not by the load's progress: a flag whose load ended
    // without a texture is reported as null.
    const bool flagShown = _flagHolder && _flagHolder->numChildren() > 0;
    s["flag"] = flagShown ? nlohmann::json(flag) : nlohmann::json(nullptr);
    if (_capital)
        s["capital"] = {{"name", *_capital}, {"label", t.trans(*_capital)}, {"position", _capitalPosition}};
    else
        s["capital"] = nullptr;
    nlohmann::json elements = nlohmann::json::array();
    for (std::size_t i = 0; i < _elements.size(); ++i) {
        const Element& e = _elements[i];
        // The same test per tile, so "picture" stays false both while loading and when the texture
        // is missing.
        const bool shown = i < _pictureHolders.size() && _pictureHolders[i]->numChildren() > 0;
        elements.push_back({{"name", e.name},
                            {"type", e.type},
                            {"label", t.trans(e.name)},
                            {"picture", shown},
                            {"button", "atlasElement_" + e.name}});
    }
    s["elements"] = elements;
    s["selected"] = _selected ? nlohmann::json(*_selected) : nlohmann::json(nullptr);
    s["speaker"] = _speaker != nullptr;
    s["height"] = _height;
    return s;
}

void AtlasCard::dispose() {
    if (isDisposed()) return;
    // Runs before the base class disposes the children, because it still works on _content and the
    // holders. A load under way is left to the self-ending listener.
    clearContent();
    _speaker.reset();
    engine::Sprite::dispose();
}

}  // namespace app
