/*
 * Reads the geography data into one list per kind of element and answers lookups, random picks and
 * picture loads from them. init() comes first and succeeds once: it parses every file into local
 * lists, moves them into the members and maps type codes to those members. Lookups hand out
 * pointers into the lists, not copies, so the lists must stay unchanged afterwards.
 * loadElementsAssets() turns requests into picture paths for the asset queue, whose progress
 * callback leads to ELEMENT_LOADING_COMPLETE.
 */
#include "app/game/geography/Geography.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "app/game/geography/IElementAssetQueue.h"
#include "app/game/geography/RandomPick.h"
#include "framework/utils/IDataSet.h"
#include "framework/utils/StageDescription.h"

#include "engine/core/JsonRead.h"

namespace app {

namespace {

using nlohmann::json;

/// The file name a data-set field stands for, for messages ("countries_json" -> "countries.json").
std::string fileNameOf(const std::string& field) {
    std::string name = field;
    // Only the last underscore becomes the dot: "a_b_json" gives "a_b.json". A field without one
    // is returned as it is.
    const auto underscore = name.rfind('_');
    if (underscore != std::string::npos) name[underscore] = '.';
    return name;
}

// Gives the data errors one exception type and a common prefix. As it never returns, callers need
// no return after it.
[[noreturn]] void fail(const std::string& file, const std::string& what) {
    throw std::runtime_error("geography data " + file + ": " + what);
}

/// The list held by the file's one key, parsed; throws naming the file on any problem.
json readList(const framework::IDataSet& data, const std::string& field, const char* key) {
    const std::string file = fileNameOf(field);
    if (!data.has(field)) fail(file, "missing from the embedded data");
    json root;
    try {
        // A parser error is turned into the same exception as the other problems, so the message
        // names the file.
        root = engine::parseJson(data.text(field));
    } catch (const engine::JsonError& e) {
        fail(file, std::string("not valid JSON: ") + e.what());
    }
    // The order of the tests matters: root[key] on a non-const object would insert a missing key
    // as null, so contains() has to come first.
    if (!root.is_object() || !root.contains(key) || !root[key].is_array())
        fail(file, std::string("expected an object whose \"") + key + "\" key holds a list");
    return root[key];
}

std::string stringField(const json& record, const char* key, const std::string& file, std::size_t index,
                        bool required) {
    const auto it = record.find(key);
    // An explicit null counts as absent: it fails for a required field and gives an empty string
    // for an optional one. An empty string in the file is accepted in both cases.
    if (it == record.end() || it->is_null()) {
        if (required) fail(file, "record " + std::to_string(index) + " has no \"" + key + "\"");
        return {};
    }
    // A value of the wrong type is an error even where the field is optional.
    if (!it->is_string()) fail(file, "record " + std::to_string(index) + ": \"" + key + "\" is not a string");
    return it->get<std::string>();
}

GeographyElement parseRecord(const json& record, const std::string& file, std::size_t index) {
    if (!record.is_object()) fail(file, "record " + std::to_string(index) + " is not an object");
    GeographyElement e;
    e.name = stringField(record, "name", file, index, true);
    e.type = stringField(record, "type", file, index, false);
    e.position = stringField(record, "position", file, index, false);
    e.country = stringField(record, "country", file, index, false);
    // An absent field keeps the element's default. Null is refused here, unlike in the other
    // fields, and so is a number written as 2.0, which the parser holds as floating point.
    if (const auto it = record.find("difficulty"); it != record.end()) {
        if (!it->is_number_integer())
            fail(file, "record " + std::to_string(index) + ": \"difficulty\" is not an integer");
        e.difficulty = it->get<int>();
    }
    if (const auto it = record.find("longitudeWidth"); it != record.end() && !it->is_null()) {
        if (!it->is_number())
            fail(file, "record " + std::to_string(index) + ": \"longitudeWidth\" is not a number");
        e.longitudeWidth = it->get<double>();
    }
    // Padding is read leniently: a side that is missing or not a number is left as it was, without
    // an error.
    if (const auto it = record.find("padding"); it != record.end() && it->is_object()) {
        auto side = [&](const char* key, std::optional<double>& out) {
            if (const auto s = it->find(key); s != it->end() && s->is_number()) out = s->get<double>();
        };
        side("left", e.padding.left);
        side("right", e.padding.right);
        side("top", e.padding.top);
        side("bottom", e.padding.bottom);
    }
    if (const auto it = record.find("elements"); it != record.end() && it->is_array()) {
        for (const auto& list : *it) {
            std::vector<std::string> names;
            if (list.is_array())
                for (const auto& n : list)
                    if (n.is_string()) names.push_back(n.get<std::string>());
            // An entry that is not a list still adds an empty one, so positions in the outer list
            // match the file: [["a", 5], "b"] gives {"a"} and {}. Names that are not strings are
            // dropped.
            e.elements.push_back(std::move(names));
        }
    }
    return e;
}

}  // namespace

Geography::Geography() : SingleInstance("Instantiation failed: Use Geography.instance instead of new.") {}

void Geography::init(const framework::IDataSet& data) {
    // A second run would replace the lists and leave pointers handed out earlier dangling.
    if (_initialized) throw std::logic_error("Geography.init: already initialised");

    // Parse everything before touching the lists, so a bad file leaves the service empty.
    List regions, countries, cities, monuments, mountains, cultural, ethnicities, transportations;

    const json regionList = readList(data, REGIONS_FILE, "regions");
    for (std::size_t i = 0; i < regionList.size(); ++i)
        regions.push_back(parseRecord(regionList[i], fileNameOf(REGIONS_FILE), i));

    const json countryList = readList(data, COUNTRIES_FILE, "countries");
    for (std::size_t i = 0; i < countryList.size(); ++i)
        countries.push_back(parseRecord(countryList[i], fileNameOf(COUNTRIES_FILE), i));

    const json placeable = readList(data, POSITIONNABLE_FILE, "positionnable");
    for (std::size_t i = 0; i < placeable.size(); ++i) {
        // Each record is parsed before its type is looked at, so a malformed one fails the load
        // even if its type has no list here. Well-formed records of other types are dropped
        // silently.
        GeographyElement e = parseRecord(placeable[i], fileNameOf(POSITIONNABLE_FILE), i);
        if (e.type == TYPE_MONUMENT)
            monuments.push_back(std::move(e));
        else if (e.type == TYPE_MOUNTAIN)
            mountains.push_back(std::move(e));
        else if (e.type == TYPE_CITY)
            cities.push_back(std::move(e));
    }

    const json culturalList = readList(data, CULTURAL_FILE, "cultural");
    for (std::size_t i = 0; i < culturalList.size(); ++i) {
        // Split by type in the same way: one file feeds three lists, and other types are left out.
        GeographyElement e = parseRecord(culturalList[i], fileNameOf(CULTURAL_FILE), i);
        if (e.type == TYPE_CULTURAL)
            cultural.push_back(std::move(e));
        else if (e.type == TYPE_ETHNICITY)
            ethnicities.push_back(std::move(e));
        else if (e.type == TYPE_TRANSPORT)
            transportations.push_back(std::move(e));
    }

    _regions = std::move(regions);
    _countries = std::move(countries);
    _cities = std::move(cities);
    _monuments = std::move(monuments);
    _mountains = std::move(mountains);
    _cultural = std::move(cultural);
    _ethnicities = std::move(ethnicities);
    _transportations = std::move(transportations);

    // The table holds the addresses of the member lists, so lookups by type need no chain of
    // comparisons. TYPE_FLAG is not among its keys: flags have pictures but no list.
    _elementTable = {
        {TYPE_CITY, &_cities},           {TYPE_REGION, &_regions},
        {TYPE_COUNTRY, &_countries},     {TYPE_MONUMENT, &_monuments},
        {TYPE_MOUNTAIN, &_mountains},    {TYPE_CULTURAL, &_cultural},
        {TYPE_ETHNICITY, &_ethnicities}, {TYPE_TRANSPORT, &_transportations},
    };
    _initialized = true;
}

const Geography::List* Geography::listOf(std::string_view type) const {
    const auto it = _elementTable.find(type);
    // Null means that the type is unknown, which callers must tell apart from a list that is
    // empty.
    return it == _elementTable.end() ? nullptr : it->second;
}

const GeographyElement* Geography::getCountry(std::string_view name) const {
    for (const auto& c : _countries)
        if (c.name == name) return &c;
    return nullptr;
}

const GeographyElement* Geography::getElementByType(std::string_view name, std::string_view type) const {
    const List* list = listOf(type);
    // With a type given, the other lists are not searched, even if they hold the name.
    if (!list) return nullptr;
    for (const auto& e : *list)
        if (e.name == name) return &e;
    return nullptr;
}

const GeographyElement* Geography::getElement(std::string_view name,
                                              std::optional<std::string_view> type) const {
    if (type) return getElementByType(name, *type);
    // The order decides between equal names, as the first match wins: a name borne by both a
    // country and a city gives the country. Regions come last.
    for (const List* list : {&_countries, &_cities, &_monuments, &_mountains, &_cultural, &_ethnicities,
                             &_transportations, &_regions})
        for (const auto& e : *list)
            if (e.name == name) return &e;
    return nullptr;
}

const GeographyElement* Geography::getElementByPosition(std::string_view position) const {
    // Positions are compared as text, so the same place written differently does not match.
    // Elements without a position are skipped, otherwise an empty argument would find the first of
    // them.
    for (const List* list : {&_countries, &_cities, &_monuments, &_mountains, &_cultural, &_ethnicities,
                             &_transportations, &_regions})
        for (const auto& e : *list)
            if (!e.position.empty() && e.position == position) return &e;
    return nullptr;
}

std::optional<Geography::RecordList> Geography::getByCountry(std::string_view type,
                                                             std::string_view countryName) const {
    const List* list = listOf(type);
    // No value means an unknown type; a known type without a match gives an empty list.
    if (!list) return std::nullopt;
    RecordList out;
    for (const auto& e : *list)
        if (!e.country.empty() && e.country == countryName) out.push_back(&e);
    return out;
}

const GeographyElement* Geography::getOneByCountry(std::string_view type,
                                                   std::string_view countryName) const {
    const auto candidates = getByCountry(type, countryName);
    // Unknown type, no candidates and no index picked all end in null for the caller.
    if (!candidates) return nullptr;
    const auto index = randomPickIndex(candidates->size());
    return index ? (*candidates)[*index] : nullptr;
}

Geography::RecordList Geography::getCountriesByDifficulty(int difficulty) const {
    // Collects pointers into _countries, in file order.
    RecordList out;
    for (const auto& c : _countries)
        if (c.difficulty == difficulty) out.push_back(&c);
    return out;
}

const GeographyElement* Geography::getRandomCountry(int difficulty) const {
    // Zero stands for any difficulty here, whereas getCountriesByDifficulty(0) returns only the
    // countries whose difficulty is 0.
    if (difficulty == 0) {
        const auto index = randomPickIndex(_countries.size());
        return index ? &_countries[*index] : nullptr;
    }
    const RecordList candidates = getCountriesByDifficulty(difficulty);
    const auto index = randomPickIndex(candidates.size());
    return index ? candidates[*index] : nullptr;
}

const GeographyElement* Geography::getRandomRegion() const {
    const auto index = randomPickIndex(_regions.size());
    return index ? &_regions[*index] : nullptr;
}

std::string Geography::pictureFolder(std::string_view type) {
    if (type == TYPE_MONUMENT) return MONUMENTS;
    if (type == TYPE_MOUNTAIN) return MOUNTAINS;
    if (type == TYPE_CULTURAL) return CULTURAL;
    if (type == TYPE_ETHNICITY) return ETHNICITIES;
    if (type == TYPE_TRANSPORT) return TRANSPORTS;
    if (type == TYPE_COUNTRY) return COUNTRIES;
    if (type == TYPE_FLAG) return FLAGS;
    // Cities, regions and unknown types have no folder; picturePath() turns the empty string into
    // no value.
    return {};
}

std::optional<std::string> Geography::picturePath(std::string_view name, std::string_view type) const {
    const std::string folder = pictureFolder(type);
    if (folder.empty()) return std::nullopt;
    // Countries and flags get a suffix on the name: "France" becomes "France_shape.png" as a
    // country and "France_flag.png" as a flag.
    std::string file(name);
    if (type == TYPE_COUNTRY)
        file += "_shape";
    else if (type == TYPE_FLAG)
        file += "_flag";
    // At the device's texture scale, like every other texture of the store.
    return "textures/" + framework::StageDescription::current().scaleDirectory() + "x/game/" + folder + "/" +
           file + ".png";
}

bool Geography::loadElementsAssets(ElementRequestListPtr elements) {
    if (!elements) return false;
    if (!_assetQueue) throw std::logic_error("Geography.loadElementsAssets: no asset queue was set");
    for (const auto& element : *elements) {
        // Searched without the type, because a flag request bears the name of an element but its
        // type has no list.
        if (!getElement(element.name)) return false;
        // Must come before picturePath(), which has no path for a city and would make the whole
        // request fail.
        if (element.type == TYPE_CITY) continue;
        const auto path = picturePath(element.name, element.type);
        if (!path) return false;
        _assetQueue->enqueue(*path);
    }
    // The queue may report 1 more than once; the completion is raised once per load.
    auto done = std::make_shared<bool>(false);
    // The queue may call back after this object is gone. The weak pointer lets the callback find
    // that out before it touches `this`.
    std::weak_ptr<bool> alive = _lifetime;
    // The callback holds the request list, so the list lives until completion. The flag is shared
    // by pointer, so that copies of the callback see the same one.
    _assetQueue->loadQueue([this, alive, elements, done](double progress) {
        if (alive.expired()) return;
        onQueueProgress(progress, elements, done);
    });
    return true;
}

void Geography::onQueueProgress(double progress, const ElementRequestListPtr& elements,
                                const std::shared_ptr<bool>& done) {
    // The flag is set before the event goes out, so progress reported again from within a listener
    // cannot raise it twice.
    if (progress < 1 || *done) return;
    *done = true;
    dispatchEventWith(ELEMENT_LOADING_COMPLETE, false, elements);
}

}  // namespace app
