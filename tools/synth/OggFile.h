#pragma once

#include <string>

#include "Renderer.h"

namespace synth {

/// A decoded Ogg Vorbis file.
struct DecodedAudio {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;  ///< interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

/// Encodes stereo samples to Ogg Vorbis (libvorbisenc) and decodes files (libvorbisfile).
class OggFile {
public:
    /// quality is libvorbis' VBR quality, -0.1 to 1. Written to a temporary file and renamed.
    static void write(const std::string& path, const StereoBuffer& buffer, float quality);
    /// Decodes a whole file; throws std::runtime_error naming the file when it is not Vorbis.
    static DecodedAudio read(const std::string& path);
};

}  // namespace synth
