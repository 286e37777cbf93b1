#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/PersistentRecord.h"

namespace engine {

/// Named records of JSON key/value data in one data directory, one file per record.
/// Records are opened on first use and live as long as the store.
/// Test seams of the write path; both empty in the game.
struct PersistentStoreOptions {
    /// Runs after the temporary file is written and synced, before it replaces the record.
    std::function<void()> beforeRename = {};
    /// When true every flush is "pending the user's permission" until answerPermission().
    bool askPermission = false;
};

class PersistentStore {
public:
    /// `dataDirectory` is created on the first write, not before.
    explicit PersistentStore(std::filesystem::path dataDirectory, PersistentStoreOptions options = {});
    ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    /// The record of that name, read from disk the first time. A record that cannot be parsed is
    /// moved aside (suffix ".corrupt", then ".corrupt-2"...), logged, and starts empty.
    /// Throws std::invalid_argument for an empty name.
    PersistentRecord& getLocal(const std::string& name);

    /// Resolves every pending flush: writes them when granted; each record's status listener then
    /// hears whether its data reached the disk.
    void answerPermission(bool granted);
    void setAskPermission(bool ask) { _options.askPermission = ask; }

    const std::filesystem::path& dataDirectory() const { return _dataDirectory; }
    /// The file that holds a record: its name made safe ("%XX" for any byte outside
    /// [A-Za-z0-9._-], a leading dot escaped), so no name can leave the data directory.
    std::filesystem::path fileFor(const std::string& name) const;
    static std::string sanitizeName(const std::string& name);

    /// $XDG_DATA_HOME/<application>, else ~/.local/share/<application>, else ./<application>-data.
    static std::filesystem::path defaultDataDirectory(const std::string& application);

private:
    friend class PersistentRecord;
    FlushResult _flush(PersistentRecord& record);
    FlushResult _write(PersistentRecord& record);
    void _load(PersistentRecord& record);

    std::filesystem::path _dataDirectory;
    PersistentStoreOptions _options;
    std::map<std::string, std::unique_ptr<PersistentRecord>> _records;
    std::vector<PersistentRecord*> _pending;
};

}  // namespace engine
