#pragma once

#include <memory>
#include <string>

namespace engine {
class PersistentRecord;
class PersistentStore;
}  // namespace engine

namespace app {

/// Opens the record `name` of the game's persistent store. When `store` is empty it
/// becomes the store in the runtime's data directory (or the user's default one
/// outside a runtime). The record logs the outcome of a write that had to wait for
/// the user's permission. The record lives as long as `store`.
engine::PersistentRecord& openGameRecord(std::shared_ptr<engine::PersistentStore>& store,
                                         const std::string& name);

/// Writes the record and logs the outcome; `what` names it in the error line
/// ("the progress record").
void flushGameRecord(engine::PersistentRecord& record, const std::string& what);

}  // namespace app
