/*
 * Opens named records of a persistent store and writes them to disk, turning each outcome into a
 * log line. A write that needs permission is logged in two steps: flushGameRecord logs the
 * request, and the listener set by openGameRecord logs the answer.
 */
#include "app/game/GameRecord.h"

#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/PersistentRecord.h"
#include "engine/store/PersistentStore.h"

#include <filesystem>

namespace app {

engine::PersistentRecord& openGameRecord(std::shared_ptr<engine::PersistentStore>& store,
                                         const std::string& name) {
    // A store handed in by the caller is used as it is; a new one is written back through the
    // reference, so later calls share it.
    if (!store) {
        const engine::Runtime* runtime = engine::Runtime::current();
        store = std::make_shared<engine::PersistentStore>(
            runtime ? std::filesystem::path(runtime->dataDir())
                    : engine::PersistentStore::defaultDataDirectory("mundora"));
    }
    engine::PersistentRecord& record = store->getLocal(name);
    record.setStatusListener([](bool written) {
        engine::Log::info("User closed permission dialog...");
        engine::Log::info(written ? "User granted permission -- value saved."
                                  : "User denied permission -- value not saved.");
    });
    return record;
}

void flushGameRecord(engine::PersistentRecord& record, const std::string& what) {
    const engine::FlushResult result = record.flush();
    // The outcome goes no further than the log, so callers carry on with the values in memory.
    switch (result.status) {
        case engine::FlushStatus::Error:
            engine::Log::error("Error... Could not write " + what + " to disk: " + result.error);
            break;
        case engine::FlushStatus::Pending:
            engine::Log::info("Requesting permission to save object...");
            break;
        case engine::FlushStatus::Written:
            engine::Log::info("Value flushed to disk.");
            break;
    }
}

}  // namespace app
