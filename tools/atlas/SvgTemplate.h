#pragma once

#include <map>
#include <string>

namespace atlas {

/// Expands the small template language of the art sources:
///   {{NAME}}            the value of parameter NAME (an error when it is not given);
///   {{NAME|default}}    the value, or `default` when the parameter is not given;
///   {{> path}}          the expanded contents of another file, relative to the art root.
/// A parameter value that begins with "@" is the expanded contents of that file instead.
/// Expansion is recursive (an included file may use the same parameters), with a depth limit so
/// that a file including itself is reported instead of looping.
class SvgTemplate {
public:
    using Params = std::map<std::string, std::string>;

    explicit SvgTemplate(std::string artRoot);

    /// Reads `relativePath` under the art root and expands it. Throws std::runtime_error naming the
    /// file on a missing file, an unknown parameter, an unclosed tag or a too deep inclusion.
    std::string expandFile(const std::string& relativePath, const Params& params) const;
    std::string expand(const std::string& text, const Params& params, const std::string& origin,
                       int depth = 0) const;

private:
    std::string _readFile(const std::string& relativePath) const;

    std::string _artRoot;
};

}  // namespace atlas
