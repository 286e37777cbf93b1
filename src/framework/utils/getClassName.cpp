/*
 * Shortens a runtime type name to its bare class name, falling back to the raw name when
 * demangling fails.
 */
#include "framework/utils/getClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace framework {

std::string classNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    auto angle = name.find('<');
    // Arguments go first: in "a::B<c::D>" the last "::" lies inside them and would leave "D>".
    if (angle != std::string::npos) name.erase(angle);
    auto colons = name.rfind("::");
    if (colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

}  // namespace framework
