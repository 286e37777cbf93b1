#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Lifetime.h"

namespace engine {

class Armature;
class Texture;
struct SkeletonData;

/// Decodes a packed skeleton file (a PNG atlas carrying the skeleton in a text chunk) and builds its
/// characters. Decoding runs on a worker thread; the pictures are uploaded and the completion runs on
/// the UI thread at the next frame (a runtime frame task), or at the next update() call without a
/// runtime. Armatures built keep the textures and data they use alive.
class SkeletonFactory {
public:
    SkeletonFactory();
    ~SkeletonFactory();
    SkeletonFactory(const SkeletonFactory&) = delete;
    SkeletonFactory& operator=(const SkeletonFactory&) = delete;

    /// Starts decoding. `onComplete(true)` once the armatures can be built; `onComplete(false)` when the
    /// file is broken (the reason is logged and kept in error()). Never called from inside decode().
    void decode(std::vector<std::uint8_t> bytes, std::string source, std::function<void(bool ok)> onComplete);
    /// Finishes a pending decode now (waiting for the worker): uploads and runs the completion.
    void update();
    bool isDecoding() const { return _pending.valid(); }
    bool isDecoded() const { return _data != nullptr; }
    const std::string& error() const { return _error; }

    /// A new character, or nullptr (logged) when the name is unknown or nothing is decoded.
    std::shared_ptr<Armature> buildArmature(const std::string& name);
    std::vector<std::string> armatureNames() const;
    /// The skeleton's pictures, by part name.
    const std::map<std::string, std::shared_ptr<Texture>>& parts() const { return _parts; }

    /// Drops the data and the textures (armatures already built keep what they use).
    void dispose();

    /// What the worker thread produces (internal).
    struct Decoded;

private:
    void finish();

    std::future<std::shared_ptr<Decoded>> _pending;
    std::function<void(bool)> _onComplete;
    std::string _source;
    std::shared_ptr<const SkeletonData> _data;
    std::map<std::string, std::shared_ptr<Texture>> _parts;
    std::string _error;
    int _frameTask = 0;
    Lifetime _lifetime;
};

}  // namespace engine
