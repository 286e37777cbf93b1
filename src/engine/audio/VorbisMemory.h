#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct OggVorbis_File;

namespace engine {

/// An Ogg Vorbis decoder reading a file held in memory (libvorbisfile with memory callbacks).
class VorbisMemory {
public:
    /// Opens the bytes (which must outlive this object); ok() says whether they are Vorbis.
    explicit VorbisMemory(const std::string& bytes);
    ~VorbisMemory();
    VorbisMemory(const VorbisMemory&) = delete;
    VorbisMemory& operator=(const VorbisMemory&) = delete;

    bool ok() const { return _open; }
    int frequency() const;
    int channels() const;
    /// Seconds of one play; 0 when unknown.
    double seconds();
    /// Decodes up to `bytes` of signed 16-bit native-endian interleaved samples; 0 at the end, < 0 on
    /// a decoding error.
    long read(char* out, int bytes);
    /// Back to the first sample (a loop).
    bool rewind();

    // libvorbisfile's reading callbacks over the bytes.
    static std::size_t readCallback(void* out, std::size_t size, std::size_t count, void* self);
    static int seekCallbackFor(void* self, std::int64_t offset, int whence);
    static long tellCallback(void* self);

private:
    const std::string& _bytes;
    std::size_t _position = 0;
    std::unique_ptr<OggVorbis_File> _file;
    bool _open = false;
};

}  // namespace engine
