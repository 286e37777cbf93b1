/*
 * Loads a whole WAVE file into memory and walks its chunks, taking the layout from "fmt " and
 * returning at the first "data" chunk with its channels averaged into one. Chunks with other names
 * are stepped over.
 */
#include "WavFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace speech {

namespace {

// Lowest byte first: 44 AC 00 00 (hex) reads as 44100. The caller makes sure that four bytes are
// there.
uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t le16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

MonoSound readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot read");
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        throw std::runtime_error(path + ": not a WAVE file");
    int channels = 0, bits = 0, format = 0;
    MonoSound sound;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        size_t size = le32(b, at + 4);
        const size_t body = at + 8;
        if (size > b.size() - body) size = b.size() - body;
        if (id == "fmt " && size >= 16) {
            format = le16(b, body);
            channels = le16(b, body + 2);
            sound.rate = static_cast<int>(le32(b, body + 4));
            bits = le16(b, body + 14);
        } else if (id == "data") {
            // The layout must be known by now: a data chunk that comes before "fmt " finds format
            // 0 and is refused.
            if (format != 1 || bits != 16 || channels < 1 || sound.rate <= 0)
                throw std::runtime_error(path + ": not 16-bit PCM");
            // A partial frame at the end is dropped: 10 bytes of stereo give 2 frames.
            const size_t frames = size / (2 * static_cast<size_t>(channels));
            sound.samples.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    // The cast brings back the sign: FFFF (hex) becomes -1, not 65535.
                    const auto v = static_cast<int16_t>(
                        le16(b, body + (f * static_cast<size_t>(channels) + static_cast<size_t>(c)) * 2));
                    sum += static_cast<float>(v) / 32768.0f;
                }
                sound.samples[f] = sum / static_cast<float>(channels);
            }
            return sound;
        }
        // Chunks are padded to an even length, so a body of 5 bytes is followed by the next header
        // 6 bytes on.
        at = body + size + (size & 1);
    }
    throw std::runtime_error(path + ": no sound data");
}

}  // namespace speech
