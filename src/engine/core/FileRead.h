#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

/// What readRegularFile found.
enum class FileReadStatus {
    Ok,          ///< `bytes` holds the whole file
    Missing,     ///< nothing of that name exists
    NotRegular,  ///< a directory, a FIFO, a device or a socket: never opened for reading
    TooLarge,    ///< larger than the cap: not read
    Unreadable   ///< it exists but cannot be opened or read (permissions, an I/O error)
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::Ok;
    std::string bytes;
    /// Why it failed, in words ("not a regular file", "Permission denied"); empty when Ok.
    std::string error;
    bool ok() const { return status == FileReadStatus::Ok; }
};

/// Files the game reads (assets, data) are at most this large: the largest shipped one is a
/// few megabytes.
constexpr std::size_t MAX_ASSET_FILE_BYTES = std::size_t{64} << 20;

/// Reads a whole regular file of at most `maxBytes`. Anything else in its place (a FIFO, a device,
/// a directory) is refused without blocking on it, and a file larger than the cap is not read, so
/// a damaged install can neither hang the game nor exhaust its memory.
FileReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace engine
