#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

/// Reads the text chunks of a PNG file in memory.
class PngText {
public:
    /// The text of the first tEXt, zTXt or iTXt chunk with that keyword (compressed text inflated),
    /// or nullopt when there is none. Throws std::runtime_error naming `source` when the bytes are
    /// not a PNG, a chunk is cut short or its CRC is wrong, or compressed text is corrupt.
    static std::optional<std::string> find(const std::uint8_t* data, std::size_t size,
                                           const std::string& keyword, const std::string& source);
    /// Largest text accepted after inflation.
    static constexpr std::size_t MAX_TEXT = 64u << 20;
};

}  // namespace engine
