#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/game/geography/ElementRequest.h"
#include "app/game/geography/GeographyElement.h"
#include "engine/core/EventDispatcher.h"
#include "framework/utils/SingleInstance.h"

namespace framework {
class IDataSet;
}

namespace app {

class IElementAssetQueue;

/// Every geographic fact the game asks about: countries, cities, monuments, mountains, cultural
/// elements and map regions, read once from the embedded geography files; look-ups by name, type,
/// country, position and difficulty; random draws; loading of the element pictures of a question.
class Geography : public engine::EventDispatcher, public framework::SingleInstance<Geography> {
public:
    using List = std::vector<GeographyElement>;
    using RecordList = std::vector<const GeographyElement*>;

    static constexpr const char* TYPE_CITY = "CITY";
    static constexpr const char* TYPE_MOUNTAIN = "MT";
    static constexpr const char* TYPE_MONUMENT = "MN";
    static constexpr const char* TYPE_COUNTRY = "CO";
    static constexpr const char* TYPE_FLAG = "FL";
    static constexpr const char* TYPE_TRANSPORT = "TR";
    static constexpr const char* TYPE_ETHNICITY = "ET";
    static constexpr const char* TYPE_CULTURAL = "CU";
    static constexpr const char* TYPE_REGION = "RE";

    static constexpr const char* COUNTRIES = "countries";
    static constexpr const char* FLAGS = "flags";
    static constexpr const char* REGIONS = "regions";
    static constexpr const char* CITIES = "cities";
    static constexpr const char* MOUNTAINS = "mountains";
    static constexpr const char* MONUMENTS = "monuments";
    static constexpr const char* TRANSPORTS = "transportations";
    static constexpr const char* ETHNICITIES = "ethnicities";
    static constexpr const char* CULTURAL = "cultural";
    static constexpr const char* WORLD = "world";

    /// Raised (not bubbling) when the pictures asked by loadElementsAssets are loaded; its data is
    /// the ElementRequestListPtr that was passed.
    static constexpr const char* ELEMENT_LOADING_COMPLETE = "elementLoadingComplete";

    /// Data-set fields of the four files.
    static constexpr const char* COUNTRIES_FILE = "countries_json";
    static constexpr const char* POSITIONNABLE_FILE = "positionnable_json";
    static constexpr const char* CULTURAL_FILE = "cultural_json";
    static constexpr const char* REGIONS_FILE = "regions_json";

    /// Reached through instance(); any other construction throws std::logic_error.
    Geography();

    /// Reads the four files and fills the lists and the element table. Called once; a second call
    /// throws std::logic_error. A missing or malformed file throws std::runtime_error naming it.
    void init(const framework::IDataSet& data);
    bool initialized() const { return _initialized; }

    /// Where pictures are queued and loaded (the asset store); must outlive its use.
    void setAssetQueue(std::shared_ptr<IElementAssetQueue> queue) { _assetQueue = std::move(queue); }

    const GeographyElement* getCountry(std::string_view name) const;
    /// The record named `name` in the list of type code `type`; nullptr when the code has no list
    /// or nothing matches.
    const GeographyElement* getElementByType(std::string_view name, std::string_view type) const;
    /// With a type, as getElementByType; without, the lists are searched in the order countries,
    /// cities, monuments, mountains, cultural, ethnicities, transportations, regions, so a
    /// city-state's name finds the country first.
    const GeographyElement* getElement(std::string_view name,
                                       std::optional<std::string_view> type = {}) const;
    /// The first record of any list whose position text equals `position` exactly.
    const GeographyElement* getElementByPosition(std::string_view position) const;
    /// The records of list `type` whose country is `countryName`, in list order; nothing when the
    /// code has no list. Countries and regions have no country, so "CO" and "RE" give an empty list.
    std::optional<RecordList> getByCountry(std::string_view type, std::string_view countryName) const;
    /// One record of getByCountry drawn with the random-pick rule; nullptr when there is none.
    const GeographyElement* getOneByCountry(std::string_view type, std::string_view countryName) const;
    RecordList getCountriesByDifficulty(int difficulty) const;
    /// A random country of that difficulty, or of all countries for 0.
    const GeographyElement* getRandomCountry(int difficulty = 0) const;
    /// A random region, "world" included.
    const GeographyElement* getRandomRegion() const;

    /// Queues the pictures of `elements` and loads the queue; returns false, queueing nothing more
    /// and raising nothing, when an element's name is unknown or its type has no picture rule.
    /// Pictures queued for earlier elements of a refused list stay queued.
    bool loadElementsAssets(ElementRequestListPtr elements);

    /// "textures/{scale}x/game/{folder}/{file}.png" (the stage description's texture scale) for an
    /// element of a picture type; nothing for a city (no picture) or a code without a picture rule.
    std::optional<std::string> picturePath(std::string_view name, std::string_view type) const;
    /// The picture folder of a type code ("flags" for "FL"); empty when the type has no picture.
    static std::string pictureFolder(std::string_view type);

    const List& countries() const { return _countries; }
    const List& cities() const { return _cities; }
    const List& monuments() const { return _monuments; }
    const List& mountains() const { return _mountains; }
    const List& cultural() const { return _cultural; }
    const List& ethnicities() const { return _ethnicities; }
    const List& transportations() const { return _transportations; }
    const List& regions() const { return _regions; }

private:
    const List* listOf(std::string_view type) const;
    void onQueueProgress(double progress, const ElementRequestListPtr& elements,
                         const std::shared_ptr<bool>& done);

    bool _initialized = false;
    List _countries;
    List _cities;
    List _monuments;
    List _mountains;
    List _cultural;
    List _ethnicities;
    List _transportations;
    List _regions;
    /// Type code to list; "FL" has none.
    std::map<std::string, const List*, std::less<>> _elementTable;
    std::shared_ptr<IElementAssetQueue> _assetQueue;
    /// Lets a late progress report find out that the service is gone.
    std::shared_ptr<bool> _lifetime = std::make_shared<bool>(true);
};

}  // namespace app
