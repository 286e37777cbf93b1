#pragma once

#include <optional>
#include <string>

namespace engine {

class XmlElement;

/// A finite number from an attribute; throws std::runtime_error naming `context` when it is missing
/// (and no fallback is given) or is not a number.
float xmlNumber(const XmlElement& element, const std::string& key, const std::string& context,
                std::optional<float> fallback = std::nullopt);
/// Parses a whole string as a finite number.
std::optional<double> parseNumber(const std::string& text);

}  // namespace engine
