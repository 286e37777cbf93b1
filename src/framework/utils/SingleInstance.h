#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace framework {

/// The single-instance rule of the game's services: the instance is made on first
/// use of `instance()`; any other construction throws std::logic_error with the
/// service's own message. `destroyInstance()` ends it (shutdown and tests), and the
/// next `instance()` makes a fresh one.
template <class S>
class SingleInstance {
public:
    static S& instance() {
        if (!slot()) {
            Creating guard;
            slot().reset(new S());
        }
        return *slot();
    }
    static bool hasInstance() { return slot() != nullptr; }
    static void destroyInstance() { slot().reset(); }

protected:
    /// Called first by the service's constructor.
    explicit SingleInstance(const std::string& refusal) {
        if (!creating() || slot()) throw std::logic_error(refusal);
        creating() = false;
    }
    ~SingleInstance() = default;

private:
    struct Creating {
        Creating() { creating() = true; }
        ~Creating() { creating() = false; }
    };
    static std::unique_ptr<S>& slot() {
        static std::unique_ptr<S> s;
        return s;
    }
    static bool& creating() {
        static bool c = false;
        return c;
    }
};

}  // namespace framework
