/*
 * Walks the chunks of a PNG held in memory and returns the text stored under one keyword. Each
 * chunk is checked for length and CRC before its content is looked at, then text chunks are
 * matched by keyword and, if compressed, passed to inflateZlib. The walk ends at the first match,
 * so damage in later chunks goes unnoticed.
 */
#include "engine/skeleton/PngText.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include "engine/skeleton/Inflate.h"

namespace engine {

namespace {

const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Returns the running value without the final inversion; the caller applies it.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0xffffffffu) {
    static const auto TABLE = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (std::size_t i = 0; i < n; ++i) crc = TABLE[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

std::optional<std::string> PngText::find(const std::uint8_t* data, std::size_t size,
                                         const std::string& keyword, const std::string& source) {
    auto fail = [&](const std::string& what) -> std::runtime_error {
        return std::runtime_error(source + ": " + what);
    };
    if (size < 8 || std::memcmp(data, SIGNATURE, 8) != 0) throw fail("not a PNG file");
    std::size_t pos = 8;
    while (pos < size) {
        // Length, type and CRC take 12 bytes even when the body is empty.
        if (size - pos < 12) throw fail("PNG chunk cut short");
        const std::uint32_t length = be32(data + pos);
        // Subtracting from what is left, instead of adding to pos, keeps a huge length from
        // overflowing the check.
        if (length > size - pos - 12) throw fail("PNG chunk cut short");
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = data + pos + 8;
        // The CRC covers type and body but not the length field. The XOR is zero exactly when the
        // inverted result equals the stored value.
        if (crc32(type, 4 + static_cast<std::size_t>(length)) ^ 0xffffffffu ^ be32(body + length))
            throw fail("PNG chunk with a bad CRC");
        const std::string kind(reinterpret_cast<const char*>(type), 4);
        // Moving on here lets every continue below go straight to the next chunk.
        pos += 12 + static_cast<std::size_t>(length);
        if (kind == "IEND") break;
        if (kind != "tEXt" && kind != "zTXt" && kind != "iTXt") continue;

        const auto* end = body + length;
        const auto* nul = static_cast<const std::uint8_t*>(std::memchr(body, 0, length));
        // A text chunk without a terminated keyword is passed over, not reported.
        if (!nul) continue;
        if (std::string(reinterpret_cast<const char*>(body), nul - body) != keyword) continue;
        const std::uint8_t* p = nul + 1;
        bool compressed = false;
        if (kind == "zTXt") {
            if (p >= end || *p != 0) throw fail("zTXt chunk with an unknown compression method");
            compressed = true;
            ++p;
        } else if (kind == "iTXt") {
            if (end - p < 2) throw fail("iTXt chunk cut short");
            // Two bytes follow the keyword: the compression flag, then the method, which matters
            // only if the flag is set.
            compressed = p[0] != 0;
            if (compressed && p[1] != 0) throw fail("iTXt chunk with an unknown compression method");
            p += 2;
            for (int skip = 0; skip < 2; ++skip) {  // language tag, translated keyword
                const auto* z = static_cast<const std::uint8_t*>(std::memchr(p, 0, end - p));
                if (!z) throw fail("iTXt chunk cut short");
                p = z + 1;
            }
        }
        try {
            if (compressed) return inflateZlib(p, end - p, MAX_TEXT);
        } catch (const std::runtime_error& e) {
            // Wraps the error again so that it names the source.
            throw fail(std::string("compressed text: ") + e.what());
        }
        return std::string(reinterpret_cast<const char*>(p), end - p);
    }
    return std::nullopt;
}

}  // namespace engine
