#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace app {

/// One element whose picture a question or turn needs: `name` and a type code. `extra` is the
/// caller's own (the drag level keeps the parsed position there); the service never reads it.
struct ElementRequest {
    std::string name;
    std::string type;
    std::any extra;
};

using ElementRequestList = std::vector<ElementRequest>;
/// The list handed to Geography::loadElementsAssets and given back, the same object, as the
/// payload of ELEMENT_LOADING_COMPLETE.
using ElementRequestListPtr = std::shared_ptr<const ElementRequestList>;

}  // namespace app
