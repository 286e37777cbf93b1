/*
 * Reads a file into a string through POSIX calls under a size cap, turning each failure into a
 * status and a text. The type is checked by path and again on the open descriptor; the size found
 * there only sets the first buffer, and reading goes on until end of file.
 */
#include "engine/core/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

FileReadResult failure(FileReadStatus status, std::string error) {
    FileReadResult r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

}  // namespace

FileReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // ENOTDIR means that a parent in the path is not a directory, so nothing of that name can
        // exist.
        if (errno == ENOENT || errno == ENOTDIR) return failure(FileReadStatus::Missing, "no such file");
        return failure(FileReadStatus::Unreadable, std::strerror(errno));
    }
    // Checked before opening: opening a FIFO for reading would wait for a writer.
    if (!S_ISREG(info.st_mode)) return failure(FileReadStatus::NotRegular, "not a regular file");

    // Non-blocking, and checked again on the open file, in case it was replaced in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return failure(FileReadStatus::Missing, "no such file");
        return failure(FileReadStatus::Unreadable, std::strerror(errno));
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0) return failure(FileReadStatus::Unreadable, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return failure(FileReadStatus::NotRegular, "not a regular file");
    const auto tooLarge = [&] {
        return failure(FileReadStatus::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > maxBytes) return tooLarge();

    FileReadResult r;
    r.bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // The size may change while reading: read until the end, never past the cap.
    for (;;) {
        if (done == r.bytes.size()) {
            if (r.bytes.size() > maxBytes) return tooLarge();
            // A full buffer must grow even when the file is complete, since only a read returning
            // 0 proves the end, and a zero-length read would look like one. The extra byte reveals
            // an excess: with a cap of 10000 and 6000 bytes read, the buffer grows to 10001, and
            // filling it means too large.
            r.bytes.resize(std::min(std::max<std::size_t>(r.bytes.size() * 2, 4096), maxBytes + 1));
        }
        const ssize_t n = ::read(fd, r.bytes.data() + done, r.bytes.size() - done);
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is tried again.
            if (errno == EINTR) continue;
            return failure(FileReadStatus::Unreadable, std::strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done > maxBytes) return tooLarge();
    // Cuts off the unused tail left by growing the buffer.
    r.bytes.resize(done);
    return r;
}

}  // namespace engine
