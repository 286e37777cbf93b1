/*
 * Gives access by name to files held in memory, either the compiled-in table or a map passed by
 * the caller. Both constructions fill the same list of views, and each lookup goes through find(),
 * which returns a view or null. The views do not own their bytes, so these must stay in place as
 * long as the set is used.
 */
#include "app/embedded/EmbeddedData.h"

#include "app/embedded/EmbeddedEntry.h"

#include <stdexcept>

namespace app {

const EmbeddedData& EmbeddedData::builtIn() {
    static const EmbeddedData data = [] {
        EmbeddedData d;
        for (std::size_t i = 0; i < EMBEDDED_ENTRY_COUNT; ++i)
            d._entries.push_back(
                {EMBEDDED_ENTRIES[i].name, EMBEDDED_ENTRIES[i].data, EMBEDDED_ENTRIES[i].size});
        return d;
    }();
    return data;
}

EmbeddedData::EmbeddedData(std::map<std::string, std::string> files) : _owned(std::move(files)) {
    // The views point into the strings of _owned, not into the argument, which has been moved
    // from. Changing _owned afterwards would leave them dangling.
    for (const auto& [name, content] : _owned)
        _entries.push_back({name, reinterpret_cast<const unsigned char*>(content.data()), content.size()});
}

const EmbeddedData::View* EmbeddedData::find(std::string_view field) const {
    // Exact names are tried first over the whole table, so they win over a match by file name.
    for (const auto& e : _entries)
        if (e.name == field) return &e;
    // Only the last underscore becomes a dot: "translations_fr" looks for "translations.fr", and a
    // name with no underscore has no second form.
    auto underscore = field.rfind('_');
    if (underscore == std::string_view::npos) return nullptr;
    std::string fileName(field);
    fileName[underscore] = '.';
    const View* found = nullptr;
    for (const auto& e : _entries) {
        auto slash = e.name.rfind('/');
        // The view is made before substr(), so the base name refers to the entry's own string and
        // not to a temporary one.
        std::string_view base = slash == std::string::npos ? std::string_view(e.name)
                                                           : std::string_view(e.name).substr(slash + 1);
        if (base != fileName) continue;
        if (found) return nullptr;  // ambiguous: only an exact name reaches it
        found = &e;
    }
    return found;
}

bool EmbeddedData::has(std::string_view field) const {
    return find(field) != nullptr;
}

std::string EmbeddedData::text(std::string_view field) const {
    const View* v = find(field);
    if (!v) throw std::runtime_error("Embedded data " + std::string(field) + " is missing from the program");
    // The size is passed along, so zero bytes within the file do not cut the text short.
    return std::string(reinterpret_cast<const char*>(v->data), v->size);
}

std::span<const unsigned char> EmbeddedData::bytes(std::string_view field) const {
    const View* v = find(field);
    // An empty file gives an empty span as well; has() tells the two cases apart.
    if (!v) return {};
    return {v->data, v->size};
}

std::string EmbeddedData::entryName(std::string_view field) const {
    const View* v = find(field);
    return v ? v->name : std::string();
}

std::vector<std::string> EmbeddedData::names() const {
    std::vector<std::string> out;
    for (const auto& e : _entries) out.push_back(e.name);
    return out;
}

}  // namespace app
