#pragma once

#include <string>
#include <string_view>

namespace framework {

/// Named data files (the game's embedded data set), read as text.
class IDataSet {
public:
    virtual ~IDataSet() = default;
    virtual bool has(std::string_view name) const = 0;
    /// The file's content; throws std::runtime_error naming the file when absent.
    virtual std::string text(std::string_view name) const = 0;
};

}  // namespace framework
