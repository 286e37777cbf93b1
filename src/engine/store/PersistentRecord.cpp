/*
 * Holds one record's JSON object in memory and leaves writing and file paths to its store.
 */
#include "engine/store/PersistentRecord.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/store/PersistentStore.h"

namespace engine {

PersistentRecord::PersistentRecord(PersistentStore& store, std::string name)
    : _store(store),
      _name(std::move(name)),
      _data(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

PersistentRecord::~PersistentRecord() = default;

FlushResult PersistentRecord::flush() {
    return _store._flush(*this);
}

void PersistentRecord::clear() {
    *_data = nlohmann::json::object();
    // With an error code the removals do not throw, so a failed first one does not stop the
    // second.
    std::error_code ec;
    if (!_fileHeld) std::filesystem::remove(_store.fileFor(_name), ec);
    std::filesystem::remove(_store.lastGoodFileFor(_name), ec);
}

}  // namespace engine
