#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// The deepest nesting of arrays and objects a JSON text the game reads may have. The game's own
/// files stay under ten levels; the bound keeps a damaged file from overflowing the stack of the
/// recursive code that walks, prints or frees the parsed value.
constexpr int MAX_JSON_DEPTH = 128;

/// A JSON text that cannot be parsed, or that is nested deeper than allowed.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Parses `text`; throws JsonError with the parser's reason, "nested deeper than N levels", or for
/// a NUL byte anywhere in it.
nlohmann::json parseJson(std::string_view text, int maxDepth = MAX_JSON_DEPTH);
/// The same without exceptions: a discarded value (`is_discarded()`) for a text parseJson refuses.
nlohmann::json parseJsonOrDiscard(std::string_view text, int maxDepth = MAX_JSON_DEPTH);

/// The nesting depth of `text`'s arrays and objects (0 for a scalar), brackets inside strings
/// not counted; the scan stops once the depth passes `limit`.
int jsonDepth(std::string_view text, int limit);

/// A damaged JSON text made readable where the damage is local: every invalid UTF-8 byte becomes
/// U+FFFD, a raw control character inside a string its \u escape, a number too large for a double
/// `null`, and so does an array or object that would open deeper than `maxDepth` (with all it
/// holds); a NUL byte between values is dropped. Everything else is kept byte for byte, so a text
/// parseJson accepts is unchanged.
std::string tolerantJsonText(std::string_view text, int maxDepth = MAX_JSON_DEPTH);

}  // namespace engine
