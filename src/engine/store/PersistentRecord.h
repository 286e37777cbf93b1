#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class PersistentStore;

/// What PersistentRecord::flush() achieved.
enum class FlushStatus {
    Written,  ///< the data is on disk
    Pending,  ///< waiting for the user's permission; the status listener hears the outcome
    Error     ///< nothing was written; `error` says why
};

struct FlushResult {
    FlushStatus status = FlushStatus::Written;
    std::string error;
};

/// One named record of a PersistentStore: a JSON object in memory, written to disk by flush().
/// Owned by its store; references stay valid for the store's lifetime.
class PersistentRecord {
public:
    PersistentRecord(PersistentStore& store, std::string name);
    ~PersistentRecord();
    PersistentRecord(const PersistentRecord&) = delete;
    PersistentRecord& operator=(const PersistentRecord&) = delete;

    const std::string& name() const { return _name; }
    /// The record's values: always a JSON object.
    nlohmann::json& data() { return *_data; }
    const nlohmann::json& data() const { return *_data; }

    /// Writes the data atomically (temporary file, fsync, rename): the file holds the old or the
    /// new record, never a broken one.
    FlushResult flush();
    /// Empties the data and deletes the record's file and its last-good copy (a file that could not
    /// be read is left as it is).
    void clear();
    /// True when the record's file exists but could not be read (no permission, an I/O error, not a
    /// regular file): it is never written over, and flushes go to the last-good copy beside it.
    bool fileHeld() const { return _fileHeld; }

    /// Hears the end of a pending flush: true when the data was written, false when permission
    /// was denied or the write failed.
    void setStatusListener(std::function<void(bool written)> listener) {
        _statusListener = std::move(listener);
    }

private:
    friend class PersistentStore;
    PersistentStore& _store;
    std::string _name;
    std::unique_ptr<nlohmann::json> _data;
    std::function<void(bool)> _statusListener;
    bool _fileHeld = false;
};

}  // namespace engine
