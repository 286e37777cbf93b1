#include "engine/audio/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/AudioEngine.h"

namespace engine {

namespace {

std::shared_ptr<Sound> fromRW(SDL_RWops* rw, const std::string& name, std::string* error) {
    AudioEngine::instance();  // the mixer must be open to decode into its format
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
    return fromRW(SDL_RWFromFile(path.c_str(), "rb"), path, error);
}

std::shared_ptr<Sound> Sound::loadFromMemory(const void* data, std::size_t size, const std::string& name,
                                             std::string* error) {
    return fromRW(SDL_RWFromConstMem(data, static_cast<int>(size)), name, error);
}

Sound::Sound(Mix_Chunk* chunk) : _chunk(chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (_chunk && Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
        const int bytesPerFrame = (SDL_AUDIO_BITSIZE(format) / 8) * channels;
        _duration = static_cast<double>(_chunk->alen) / (static_cast<double>(bytesPerFrame) * frequency);
    }
}

Sound::~Sound() {
    // Mix_FreeChunk halts any channel still playing it; the engine holds a reference while a
    // channel plays, so that only happens when the mixer is closing.
    if (_chunk) Mix_FreeChunk(_chunk);
}

std::size_t Sound::bytes() const {
    return _chunk ? _chunk->alen : 0;
}

}  // namespace engine
