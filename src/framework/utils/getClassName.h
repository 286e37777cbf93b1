#pragma once

#include <string>
#include <typeinfo>

namespace framework {

/// A demangled type name without its namespaces or template arguments
/// ("app::DragLevel" gives "DragLevel").
std::string classNameOf(const std::type_info& type);

/// The object's class name without its package: "DragLevel" for a drag level.
template <class O>
std::string getClassName(const O& object) {
    return classNameOf(typeid(object));
}

}  // namespace framework
