#pragma once

#include <string>

namespace engine {

/// Decodes UTF-8; malformed bytes become U+FFFD, so any input is safe to lay out.
std::u32string utf8Decode(const std::string& text);
std::string utf8Encode(const std::u32string& text);
/// Appends one code point to `out` as UTF-8.
void utf8Append(std::string& out, char32_t cp);

}  // namespace engine
