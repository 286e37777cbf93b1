#include "engine/store/PersistentStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/FileRead.h"
#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* RECORD_SUFFIX = ".json";
constexpr const char* TEMP_SUFFIX = ".tmp";
constexpr const char* CORRUPT_SUFFIX = ".corrupt";
constexpr const char* LAST_GOOD_SUFFIX = ".last-good";
// Encoded names longer than this are cut and completed with a hash, to stay under the
// file system's 255-byte limit with the suffixes added.
constexpr size_t MAX_ENCODED_NAME = 200;

bool isSafeChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

std::string errnoText(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

PersistentStore::PersistentStore(std::filesystem::path dataDirectory, PersistentStoreOptions options)
    : _dataDirectory(std::move(dataDirectory)), _options(std::move(options)) {}

PersistentStore::~PersistentStore() = default;

std::string PersistentStore::sanitizeName(const std::string& name) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        // '%' is the escape itself and a leading '.' would make "." , ".." or a hidden file.
        if (isSafeChar(c) && !(i == 0 && c == '.')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    if (out.size() > MAX_ENCODED_NAME) {
        uint64_t hash = 1469598103934665603ull;  // FNV-1a of the whole name keeps cut names distinct
        for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
        std::ostringstream tail;
        tail << std::hex << hash;
        out = out.substr(0, MAX_ENCODED_NAME - 17) + "~" + tail.str();
    }
    return out;
}

std::filesystem::path PersistentStore::fileFor(const std::string& name) const {
    return _dataDirectory / (sanitizeName(name) + RECORD_SUFFIX);
}

std::filesystem::path PersistentStore::lastGoodFileFor(const std::string& name) const {
    auto path = fileFor(name);
    path += LAST_GOOD_SUFFIX;
    return path;
}

std::filesystem::path PersistentStore::defaultDataDirectory(const std::string& application) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / application;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / application;
    return std::filesystem::current_path() / (application + "-data");
}

PersistentRecord& PersistentStore::getLocal(const std::string& name) {
    if (name.empty()) throw std::invalid_argument("PersistentStore: a record name cannot be empty");
    auto it = _records.find(name);
    if (it != _records.end()) return *it->second;
    auto record = std::make_unique<PersistentRecord>(*this, name);
    _load(*record);
    return *_records.emplace(name, std::move(record)).first->second;
}

void PersistentStore::_load(PersistentRecord& record) {
    const auto path = fileFor(record._name);
    const std::string what = "PersistentStore: record \"" + record._name + "\" in " + path.string();
    FileReadResult file = readRegularFile(path, _options.maxRecordBytes);
    if (file.status == FileReadStatus::Missing) return;

    if (file.status == FileReadStatus::NotRegular || file.status == FileReadStatus::Unreadable) {
        // It may hold the player's progress: never written over, never moved.
        record._fileHeld = true;
        auto copy = _readLastGood(record._name);
        if (copy) *record._data = std::move(*copy);
        Log::warning(what + " cannot be read (" + file.error + "); it is left as it is, this run " +
                     (copy ? "starts from its last-good copy" : "starts empty") + " and saves to " +
                     lastGoodFileFor(record._name).string());
        return;
    }

    std::string why;
    if (file.status == FileReadStatus::TooLarge) {
        why = file.error;
    } else {
        try {
            auto parsed = parseJson(file.bytes);
            if (parsed.is_object()) {
                *record._data = std::move(parsed);
                return;
            }
            why = "not a JSON object";
        } catch (const JsonError& e) {
            why = e.what();
        }
    }

    // Keep the damaged file for inspection under a name no record can have.
    std::error_code ec;
    auto aside = path;
    aside += CORRUPT_SUFFIX;
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = path;
        aside += std::string(CORRUPT_SUFFIX) + "-" + std::to_string(n);
    }
    std::filesystem::rename(path, aside, ec);
    const std::string moved = ec ? std::string("nowhere: ") + ec.message() : aside.string();
    // Not set aside, the damaged file is the only copy of what it holds: never written over.
    if (ec) record._fileHeld = true;

    std::string start = "it starts empty";
    if (auto copy = _readLastGood(record._name)) {
        *record._data = std::move(*copy);
        start = "it starts from its last-good copy";
    } else if (file.ok()) {
        // A local damage (one bad byte, one number out of range) costs only the values it touches;
        // the record's owner checks the values themselves.
        auto recovered = parseJsonOrDiscard(tolerantJsonText(file.bytes));
        if (recovered.is_object()) {
            *record._data = std::move(recovered);
            start = "it starts from what could be read of it";
        }
    }
    Log::warning(what + " is corrupt (" + why + "); moved aside to " + moved + "; " + start);
    // What was recovered is the record now: written back at once, so a run that ends before the
    // next change does not find the record missing and start from nothing.
    if (!record._data->empty()) {
        const FlushResult result = _flush(record);
        if (result.status == FlushStatus::Error) {
            Log::warning("PersistentStore: " + result.error);
            // Without the record on disk the next run would start empty: the damaged file goes back
            // in its place, never written over, so the next run recovers the same again.
            if (!record._fileHeld && ::rename(aside.c_str(), path.c_str()) == 0) {
                record._fileHeld = true;
                Log::warning("PersistentStore: what was recovered of record \"" + record._name +
                             "\" cannot be written; the damaged file is put back at " + path.string() +
                             " and this run saves to " + lastGoodFileFor(record._name).string());
            }
        }
    }
}

std::unique_ptr<nlohmann::json> PersistentStore::lastGoodCopy(const std::string& name) {
    return _readLastGood(name);
}

std::unique_ptr<nlohmann::json> PersistentStore::_readLastGood(const std::string& name) {
    const auto path = lastGoodFileFor(name);
    FileReadResult file = readRegularFile(path, _options.maxRecordBytes);
    if (file.status == FileReadStatus::Missing) return nullptr;
    std::string why = file.error;
    if (file.ok()) {
        auto parsed = parseJsonOrDiscard(file.bytes);
        if (parsed.is_object()) return std::make_unique<nlohmann::json>(std::move(parsed));
        why = "damaged";
    }
    Log::warning("PersistentStore: the last-good copy " + path.string() + " of record \"" + name +
                 "\" cannot be used (" + why + ")");
    return nullptr;
}

FlushResult PersistentStore::_flush(PersistentRecord& record) {
    if (_options.askPermission) {
        if (std::find(_pending.begin(), _pending.end(), &record) == _pending.end())
            _pending.push_back(&record);
        return {FlushStatus::Pending, {}};
    }
    return _write(record);
}

void PersistentStore::answerPermission(bool granted) {
    auto pending = std::move(_pending);
    _pending.clear();
    for (PersistentRecord* record : pending) {
        bool written = false;
        if (granted) {
            auto result = _write(*record);
            written = result.status == FlushStatus::Written;
            if (!written) Log::warning("PersistentStore: " + result.error);
        }
        if (record->_statusListener) record->_statusListener(written);
    }
}

FlushResult PersistentStore::_write(PersistentRecord& record) {
    std::error_code ec;
    std::filesystem::create_directories(_dataDirectory, ec);
    if (ec) return {FlushStatus::Error, "cannot create " + _dataDirectory.string() + ": " + ec.message()};

    // Invalid UTF-8 in a string would make dump() throw; it is written replaced instead.
    std::string bytes = record._data->dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Never a file the next run would refuse as too large: without indentation, else not at all (the
    // record on disk stays as it was).
    if (bytes.size() > _options.maxRecordBytes)
        bytes = record._data->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (bytes.size() > _options.maxRecordBytes)
        return {FlushStatus::Error, "record \"" + record._name + "\" would be " + std::to_string(bytes.size()) +
                                        " bytes, more than the " + std::to_string(_options.maxRecordBytes) +
                                        " a record may hold; " + fileFor(record._name).string() + " is left as it was"};
    // The record first, then its copy: a damaged record then falls back to the same data (or, after
    // a crash between the two, to the save before).
    if (!record._fileHeld) {
        FlushResult result = _writeFile(fileFor(record._name), bytes, true);
        if (result.status != FlushStatus::Written) return result;
    }
    FlushResult copy = _writeFile(lastGoodFileFor(record._name), bytes, false);
    if (copy.status != FlushStatus::Written) {
        if (record._fileHeld) return copy;
        Log::warning("PersistentStore: record \"" + record._name +
                     "\" was written, its last-good copy not: " + copy.error);
    }
    return {FlushStatus::Written, {}};
}

FlushResult PersistentStore::_writeFile(const std::filesystem::path& path, const std::string& bytes,
                                        bool isRecord) {
    std::error_code ec;
    auto temp = path;
    temp += TEMP_SUFFIX;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {FlushStatus::Error, errnoText("cannot create", temp)};
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        auto error = errnoText("cannot write", temp);
        ::close(fd);
        std::filesystem::remove(temp, ec);
        return {FlushStatus::Error, error};
    }
    if (::close(fd) != 0) {
        auto error = errnoText("cannot write", temp);
        std::filesystem::remove(temp, ec);
        return {FlushStatus::Error, error};
    }
    if (isRecord && _options.beforeRename) _options.beforeRename();
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        auto error = errnoText("cannot replace", path);
        std::filesystem::remove(temp, ec);
        return {FlushStatus::Error, error};
    }
    // The rename itself must reach the disk too.
    int dir = ::open(_dataDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {FlushStatus::Written, {}};
}

}  // namespace engine
