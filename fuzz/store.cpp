// The store opening a record file of any content, as at the game's start: it never throws, keeps a
// valid record as it is, falls back to the last-good copy beside a damaged one, and what it starts
// from is on disk afterwards, so a second start finds the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/core/JsonRead.h"
#include "engine/store/PersistentRecord.h"
#include "engine/store/PersistentStore.h"

namespace {

const char* RECORD = "progress";
const char* LAST_GOOD = "{\n  \"currentLevel\": 3,\n  \"lastUnlockedLevel\": 4\n}\n";

std::filesystem::path directory() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        return base / ("mundora-fuzz-store-" + std::to_string(::getpid()));
    }();
    return dir;
}

void write(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fuzz::broken("cannot write " + path.string());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto dir = directory();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);

    // Inputs of odd length find a last-good copy beside the record.
    const bool withCopy = size % 2 == 1;
    nlohmann::json started;
    {
        engine::PersistentStore store(dir);
        write(store.fileFor(RECORD), text);
        if (withCopy) write(store.lastGoodFileFor(RECORD), LAST_GOOD);
        started = store.getLocal(RECORD).data();
    }
    fuzz::check(started.is_object(), "a record started as something other than an object");

    const nlohmann::json valid = engine::parseJsonOrDiscard(text);
    if (valid.is_object())
        fuzz::check(started == valid, "a valid record was not read as it is");
    else if (withCopy)
        fuzz::check(started == nlohmann::json::parse(LAST_GOOD),
                    "a damaged record did not start from its copy");

    // What the record started from was kept: the next start reads the same.
    engine::PersistentStore again(dir);
    fuzz::check(again.getLocal(RECORD).data() == started, "the next start reads another record");
    std::filesystem::remove_all(dir, ec);
    return 0;
}
