#include "engine/audio/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/VorbisMemory.h"
#include "engine/core/FileRead.h"
#include "engine/core/ResourceCounters.h"

namespace engine {

namespace {

// The largest sound file read (a music of several minutes is a few megabytes).
constexpr std::size_t MAX_SOUND_FILE_BYTES = 64u << 20;

bool isOgg(const void* data, std::size_t size) {
    return size >= 4 && std::memcmp(data, "OggS", 4) == 0;
}

std::shared_ptr<Sound> decode(const void* data, std::size_t size, const std::string& name,
                              std::string* error) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) {
        if (error) *error = "cannot open sound " + name + ": " + SDL_GetError();
        return nullptr;
    }
    // Closed here: the mixer does not free the source on every failure path.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    if (!chunk) {
        if (error) *error = "cannot decode sound " + name + ": " + Mix_GetError();
        return nullptr;
    }
    return std::make_shared<Sound>(chunk);
}

}  // namespace

std::shared_ptr<Sound> Sound::load(const std::string& path, std::string* error) {
    FileReadResult file = readRegularFile(path, MAX_SOUND_FILE_BYTES);
    if (!file.ok()) {
        if (error) *error = "cannot open sound " + path + ": " + file.error;
        return nullptr;
    }
    return loadFromMemory(file.bytes.data(), file.bytes.size(), path, error);
}

std::shared_ptr<Sound> Sound::loadFromMemory(const void* data, std::size_t size, const std::string& name,
                                             std::string* error) {
    AudioEngine& engine = AudioEngine::instance();  // the mixer must be open to decode into its format
    if (isOgg(data, size)) {
        // A long Vorbis file in the mixer's own rate keeps its compressed bytes and streams.
        std::string bytes(static_cast<const char*>(data), size);
        double seconds = 0;
        int frequency = 0, channels = 0;
        {
            // The probe reads the bytes: it ends before they move into the sound.
            VorbisMemory vorbis(bytes);
            if (vorbis.ok()) {
                seconds = vorbis.seconds();
                frequency = vorbis.frequency();
                channels = vorbis.channels();
            }
        }
        if (seconds >= STREAM_MIN_SECONDS && engine.canStream(frequency, channels))
            return std::make_shared<Sound>(std::move(bytes), seconds, frequency, channels);
    }
    return decode(data, size, name, error);
}

Sound::Sound(Mix_Chunk* chunk) : _chunk(chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (_chunk && Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
        const int bytesPerFrame = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
        _duration = static_cast<double>(_chunk->alen) / (static_cast<double>(bytesPerFrame) * frequency);
    }
    ResourceCounters::addSoundBytes(static_cast<long long>(bytes()));
}

Sound::Sound(std::string oggBytes, double duration, int frequency, int channels)
    : _ogg(std::move(oggBytes)), _duration(duration), _frequency(frequency), _channels(channels) {
    ResourceCounters::addSoundBytes(static_cast<long long>(bytes()));
}

Sound::~Sound() {
    ResourceCounters::addSoundBytes(-static_cast<long long>(bytes()));
    // Mix_FreeChunk halts any channel still playing it; the engine holds a reference while a
    // channel plays, so that only happens when the mixer is closing.
    if (_chunk) Mix_FreeChunk(_chunk);
}

std::size_t Sound::bytes() const {
    return _chunk ? _chunk->alen : _ogg.size();
}

}  // namespace engine
