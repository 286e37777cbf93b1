#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

/// Process-wide figures the services keep and the host reports (--stats, `dump stats`, the start-up
/// line): the bytes of every live texture and sound, and the audio driver once the mixer is open.
/// The services update them from any thread.
class ResourceCounters {
public:
    ResourceCounters() = delete;

    /// Pixels of the live textures (4 bytes a pixel: what the renderer holds for them).
    static std::size_t textureBytes() { return clampedLoad(s_textureBytes); }
    static void addTextureBytes(long long delta) {
        s_textureBytes.fetch_add(delta, std::memory_order_relaxed);
    }
    /// Bytes of the live sounds: decoded samples of effects, compressed data of streamed musics.
    static std::size_t soundBytes() { return clampedLoad(s_soundBytes); }
    static void addSoundBytes(long long delta) { s_soundBytes.fetch_add(delta, std::memory_order_relaxed); }

    /// The SDL audio driver the mixer opened on ("dummy" when no device opens); nullopt before.
    static std::optional<std::string> audioDriver() {
        std::lock_guard lock(mutex());
        return driver();
    }
    static void setAudioDriver(std::optional<std::string> name) {
        std::lock_guard lock(mutex());
        driver() = std::move(name);
    }

private:
    static std::size_t clampedLoad(const std::atomic<long long>& v) {
        const long long n = v.load(std::memory_order_relaxed);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Never destroyed: the audio engine says it closed from the process's exit.
    static std::mutex& mutex() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::optional<std::string>& driver() {
        static auto* d = new std::optional<std::string>;
        return *d;
    }
    static inline std::atomic<long long> s_textureBytes{0};
    static inline std::atomic<long long> s_soundBytes{0};
};

}  // namespace engine
