#pragma once

#include <memory>
#include <typeinfo>

namespace framework {

/// A sound as the asset store holds it, carried by the sound engine without
/// knowing its type: only the channel back end that plays it looks inside, and
/// it gets nothing back when it asks for a type the sound is not.
class SoundRef {
public:
    SoundRef() = default;
    template <class S>
    SoundRef(std::shared_ptr<S> sound) : _sound(std::move(sound)), _type(_sound ? &typeid(S) : nullptr) {}

    /// The sound as S, or null when it is another type (or none).
    template <class S>
    std::shared_ptr<S> as() const {
        if (!_sound || *_type != typeid(S)) return nullptr;
        return std::static_pointer_cast<S>(std::const_pointer_cast<void>(_sound));
    }
    explicit operator bool() const { return _sound != nullptr; }
    bool operator==(const SoundRef& o) const { return _sound == o._sound; }
    const void* get() const { return _sound.get(); }

private:
    std::shared_ptr<const void> _sound;
    const std::type_info* _type = nullptr;
};

}  // namespace framework
