/*
 * Decodes Ogg Vorbis from a string by giving libvorbisfile callbacks that read, seek and tell on
 * one shared cursor, _position. The constructor opens the stream and records the outcome in _open,
 * which the decoding calls test first, so a failed open yields zeros or a failure value.
 */
#include "engine/audio/VorbisMemory.h"

#include <SDL_endian.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {
int seekThunk(void* self, ogg_int64_t offset, int whence);
}

VorbisMemory::VorbisMemory(const std::string& bytes)
    : _bytes(bytes), _file(std::make_unique<OggVorbis_File>()) {
    // The close callback is null because the bytes belong to the caller, so ov_clear has nothing
    // to close.
    ov_callbacks callbacks{&VorbisMemory::readCallback, &seekThunk, nullptr, &VorbisMemory::tellCallback};
    _open = ov_open_callbacks(this, _file.get(), nullptr, 0, callbacks) == 0;
}

VorbisMemory::~VorbisMemory() {
    // A failed ov_open_callbacks has already cleaned up after itself, so only an opened stream is
    // cleared.
    if (_open) ov_clear(_file.get());
}

std::size_t VorbisMemory::readCallback(void* out, std::size_t size, std::size_t count, void* self) {
    auto* v = static_cast<VorbisMemory*>(self);
    if (size == 0) return 0;
    const std::size_t left = v->_bytes.size() - std::min(v->_position, v->_bytes.size());
    // Only whole items are copied: with 10 bytes left, size 4 and count 5, n is 2 and the cursor
    // moves by 8.
    const std::size_t n = std::min(count, left / size);
    std::memcpy(out, v->_bytes.data() + v->_position, n * size);
    v->_position += n * size;
    return n;
}

namespace {
// ogg_int64_t and std::int64_t can be distinct types of the same width, and the callback's pointer
// type must match exactly.
int seekThunk(void* self, ogg_int64_t offset, int whence) {
    return VorbisMemory::seekCallbackFor(self, offset, whence);
}
}  // namespace

int VorbisMemory::seekCallbackFor(void* self, std::int64_t offset, int whence) {
    auto* v = static_cast<VorbisMemory*>(self);
    long long base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<long long>(v->_position);
    else if (whence == SEEK_END)
        base = static_cast<long long>(v->_bytes.size());
    else if (whence != SEEK_SET)
        return -1;
    const long long to = base + offset;
    // Landing exactly on the end is allowed: libvorbisfile seeks there, then asks for the
    // position, to learn the length.
    if (to < 0 || to > static_cast<long long>(v->_bytes.size())) return -1;
    v->_position = static_cast<std::size_t>(to);
    return 0;
}

long VorbisMemory::tellCallback(void* self) {
    return static_cast<long>(static_cast<VorbisMemory*>(self)->_position);
}

int VorbisMemory::frequency() const {
    if (!_open) return 0;
    const vorbis_info* info = ov_info(_file.get(), -1);
    return info ? static_cast<int>(info->rate) : 0;
}

int VorbisMemory::channels() const {
    if (!_open) return 0;
    const vorbis_info* info = ov_info(_file.get(), -1);
    return info ? info->channels : 0;
}

double VorbisMemory::seconds() {
    if (!_open) return 0;
    const double t = ov_time_total(_file.get(), -1);
    return t > 0 ? t : 0;
}

long VorbisMemory::read(char* out, int bytes) {
    if (!_open) return -1;
    int section = 0;
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    for (;;) {
        // One call may return fewer bytes than asked for well before the end, so callers loop
        // until 0.
        const long n = ov_read(_file.get(), out, bytes, bigEndian, 2, 1, &section);
        // A hole in the data (OV_HOLE) is skipped; anything else is the answer.
        if (n != OV_HOLE) return n;
    }
}

bool VorbisMemory::rewind() {
    return _open && ov_pcm_seek(_file.get(), 0) == 0;
}

}  // namespace engine
