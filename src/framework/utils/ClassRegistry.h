#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace framework {

/// Classes chosen by data, found by name ("DragLevel", "MiniGameSavanna"): a
/// registry from names to constructors, one per base class.
template <class Base>
class ClassRegistry {
public:
    using Constructor = std::function<std::shared_ptr<Base>()>;

    static void add(const std::string& name, Constructor constructor) {
        table()[name] = std::move(constructor);
    }
    template <class Derived>
    static void add(const std::string& name) {
        add(name, [] { return std::static_pointer_cast<Base>(std::make_shared<Derived>()); });
    }
    static bool has(const std::string& name) { return table().count(name) != 0; }
    /// A new instance of the named class; throws std::logic_error for an unknown name.
    static std::shared_ptr<Base> create(const std::string& name) {
        auto it = table().find(name);
        if (it == table().end()) throw std::logic_error("No class registered under the name " + name);
        return it->second();
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& [name, fn] : table()) out.push_back(name);
        return out;
    }

private:
    static std::map<std::string, Constructor>& table() {
        static std::map<std::string, Constructor> t;
        return t;
    }
};

}  // namespace framework
