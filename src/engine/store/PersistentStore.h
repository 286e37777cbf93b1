#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/PersistentRecord.h"

namespace engine {

/// How a store reads and writes; the defaults are the game's.
struct PersistentStoreOptions {
    /// Test seam: runs after the record's temporary file is written and synced, before it replaces
    /// the record's file.
    std::function<void()> beforeRename = {};
    /// When true every flush is "pending the user's permission" until answerPermission().
    bool askPermission = false;
    /// A record file larger than this is damaged (a progress record holds a few kilobytes).
    std::size_t maxRecordBytes = std::size_t{4} << 20;
};

/// Named records of JSON key/value data in one data directory, one file per record, each with a
/// last-good copy beside it that every write refreshes. Records are opened on first use and live as
/// long as the store.

class PersistentStore {
public:
    /// `dataDirectory` is created on the first write, not before.
    explicit PersistentStore(std::filesystem::path dataDirectory, PersistentStoreOptions options = {});
    ~PersistentStore();
    PersistentStore(const PersistentStore&) = delete;
    PersistentStore& operator=(const PersistentStore&) = delete;

    /// The record of that name, read from disk the first time; only a record whose file does not
    /// exist starts empty. Every other outcome is logged:
    /// - a file that exists but cannot be read (permissions, an I/O error, a FIFO or a device in
    ///   its place) is left as it is and never written over; the record starts from its last-good
    ///   copy (or empty) and its flushes go to that copy;
    /// - a damaged file (not JSON, not an object, nested too deep, larger than the cap) is moved
    ///   aside (suffix ".corrupt", then ".corrupt-2"...) and the record starts from its last-good
    ///   copy, else from what a tolerant reading of the damaged text recovers (invalid UTF-8
    ///   replaced, out-of-range numbers null), else empty.
    /// Throws std::invalid_argument for an empty name.
    PersistentRecord& getLocal(const std::string& name);

    /// The object in the last-good copy of record `name`, or null when there is none or it is no good
    /// (logged). For an owner whose record reads as JSON but fails its own checks.
    std::unique_ptr<nlohmann::json> lastGoodCopy(const std::string& name);

    /// Resolves every pending flush: writes them when granted; each record's status listener then
    /// hears whether its data reached the disk.
    void answerPermission(bool granted);
    void setAskPermission(bool ask) { _options.askPermission = ask; }

    const std::filesystem::path& dataDirectory() const { return _dataDirectory; }
    /// The file that holds a record: its name made safe ("%XX" for any byte outside
    /// [A-Za-z0-9._-], a leading dot escaped), so no name can leave the data directory.
    std::filesystem::path fileFor(const std::string& name) const;
    /// The copy of the last write beside the record's file (suffix ".last-good").
    std::filesystem::path lastGoodFileFor(const std::string& name) const;
    static std::string sanitizeName(const std::string& name);

    /// $XDG_DATA_HOME/<application>, else ~/.local/share/<application>, else ./<application>-data.
    static std::filesystem::path defaultDataDirectory(const std::string& application);

private:
    friend class PersistentRecord;
    FlushResult _flush(PersistentRecord& record);
    FlushResult _write(PersistentRecord& record);
    FlushResult _writeFile(const std::filesystem::path& path, const std::string& bytes, bool isRecord);
    void _load(PersistentRecord& record);
    /// The last-good copy's object, or null (logged when the copy exists but is no good).
    std::unique_ptr<nlohmann::json> _readLastGood(const std::string& name);

    std::filesystem::path _dataDirectory;
    PersistentStoreOptions _options;
    std::map<std::string, std::unique_ptr<PersistentRecord>> _records;
    std::vector<PersistentRecord*> _pending;
};

}  // namespace engine
