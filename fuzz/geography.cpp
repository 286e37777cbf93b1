// The geography data (countries, regions, the placeable elements and the cultural ones), read as
// the geography service reads them at the start: an input stands for the file whose list key it
// names first (the regions' without any), the others being empty lists.
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "app/game/geography/Geography.h"
#include "framework/utils/IDataSet.h"

namespace {

// An in-memory data set, so the service reads the fuzzed text without touching the disk.
class DataSet : public framework::IDataSet {
public:
    // The transparent std::less<> lets find take a string_view directly, without building a
    // std::string.
    std::map<std::string, std::string, std::less<>> files;
    bool has(std::string_view name) const override { return files.find(name) != files.end(); }
    std::string text(std::string_view name) const override {
        const auto it = files.find(name);
        // This type is one the fuzzer's entry point catches, so a missing file would pass as a
        // refusal.
        if (it == files.end()) throw std::runtime_error(std::string(name) + " is missing");
        return it->second;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    using app::Geography;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::pair<const char*, const char*> files[] = {
        {Geography::REGIONS_FILE, "{\"regions\": []}"},
        {Geography::COUNTRIES_FILE, "{\"countries\": []}"},
        {Geography::POSITIONNABLE_FILE, "{\"positionnable\": []}"},
        {Geography::CULTURAL_FILE, "{\"cultural\": []}"},
    };
    const char* fuzzed = Geography::REGIONS_FILE;
    // npos is the largest size_t, so any key found beats it, while a key not found returns npos
    // and never passes the < test.
    std::size_t first = std::string::npos;
    for (const auto& [name, empty] : files) {
        const std::string_view e(empty);
        // Cuts the quoted key out of the empty list: in {"regions": []} the colon is at 10, so
        // substr(1, 9) gives "regions" with its quotes. If that is found at 40 and "cultural" at
        // 1, the input stands for the cultural file.
        const std::size_t at = input.find(e.substr(1, e.find(':') - 1));
        if (at < first) {
            first = at;
            fuzzed = name;
        }
    }
    DataSet set;
    // This compares pointers, not text; it works because fuzzed was set from the same constants.
    for (const auto& [name, empty] : files) set.files[name] = name == fuzzed ? input : empty;
    // Dropped before and after, so no element read from one input is still there for the next.
    Geography::destroyInstance();
    Geography& geography = Geography::instance();
    try {
        geography.init(set);
        for (const char* type : {Geography::TYPE_COUNTRY, Geography::TYPE_REGION, Geography::TYPE_CITY,
                                 Geography::TYPE_MONUMENT, Geography::TYPE_MOUNTAIN, Geography::TYPE_CULTURAL,
                                 Geography::TYPE_ETHNICITY, Geography::TYPE_TRANSPORT})
            (void)geography.getElement("france", std::string_view(type));
    } catch (const std::runtime_error&) {
    }
    Geography::destroyInstance();
    return 0;
}
