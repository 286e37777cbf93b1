#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

/// A sound ready to play. Short sounds (effects) are decoded into the mixer's format and play on any
/// of the mixer's channels; long Ogg Vorbis files (musics, STREAM_MIN_SECONDS and longer) keep only
/// their compressed bytes and are decoded as they play, on the mixer's music channel. Shared: a
/// channel playing it keeps it alive, so removing a sound from the asset store while it plays is safe.
class Sound {
public:
    /// Ogg Vorbis files at least this long stream.
    static constexpr double STREAM_MIN_SECONDS = 10;

    /// Decodes an OGG, WAV or MP3 file (or, for a long Ogg Vorbis file, checks it and keeps its bytes).
    /// Opens the audio engine if needed. Safe on a worker thread. Returns nullptr and sets `error`
    /// (naming the file) on failure.
    static std::shared_ptr<Sound> load(const std::string& path, std::string* error = nullptr);
    /// The same from bytes in memory; `name` is used in the error text.
    static std::shared_ptr<Sound> loadFromMemory(const void* data, std::size_t size, const std::string& name,
                                                 std::string* error = nullptr);

    /// A decoded sound (takes the chunk).
    explicit Sound(Mix_Chunk* chunk);
    /// A streamed Ogg Vorbis sound of that length, sample rate and channel count.
    Sound(std::string oggBytes, double duration, int frequency, int channels);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    /// Length of one play in seconds.
    double duration() const { return _duration; }
    /// Bytes held in memory: the decoded samples, or the compressed file of a streamed sound.
    std::size_t bytes() const;
    /// The decoded samples; null for a streamed sound.
    Mix_Chunk* chunk() const { return _chunk; }
    bool streamed() const { return _chunk == nullptr && !_ogg.empty(); }
    /// The Ogg Vorbis file of a streamed sound.
    const std::string& oggBytes() const { return _ogg; }
    int streamFrequency() const { return _frequency; }
    int streamChannels() const { return _channels; }

private:
    Mix_Chunk* _chunk = nullptr;
    std::string _ogg;
    double _duration = 0;
    int _frequency = 0;
    int _channels = 0;
};

}  // namespace engine
