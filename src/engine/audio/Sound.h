#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

/// A sound decoded into the mixer's format, ready to play on any channel. Shared: a channel playing
/// it keeps it alive, so removing a sound from the asset store while it plays is safe.
class Sound {
public:
    /// Decodes an OGG, WAV or MP3 file. Opens the audio engine if needed. Safe on a worker thread.
    /// Returns nullptr and sets `error` (naming the file) on failure.
    static std::shared_ptr<Sound> load(const std::string& path, std::string* error = nullptr);
    /// The same from bytes in memory; `name` is used in the error text.
    static std::shared_ptr<Sound> loadFromMemory(const void* data, std::size_t size, const std::string& name,
                                                 std::string* error = nullptr);

    explicit Sound(Mix_Chunk* chunk);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    /// Length of one play in seconds.
    double duration() const { return _duration; }
    /// Decoded bytes held in memory.
    std::size_t bytes() const;
    Mix_Chunk* chunk() const { return _chunk; }

private:
    Mix_Chunk* _chunk;
    double _duration = 0;
};

}  // namespace engine
