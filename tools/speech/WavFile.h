#pragma once

#include <string>
#include <vector>

namespace speech {

/// 16-bit PCM as the synthesiser writes it, mixed down to one channel.
struct MonoSound {
    int rate = 0;
    std::vector<float> samples;
};

/// Reads a RIFF WAVE file of 16-bit PCM; throws std::runtime_error naming the file otherwise.
/// A data chunk whose size runs past the end of the file (a writer that never patched it) is
/// read up to the end.
MonoSound readWav(const std::string& path);

}  // namespace speech
