#include "engine/assets/FileCompleteness.h"

#include <cstdint>

namespace engine {

namespace {

std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The entropy-coded data of a scan escapes every 0xFF byte, so the end-of-image marker can only
// be the real one: a complete file has one after its last start-of-scan.
std::string jpegReason(std::string_view b) {
    const auto scan = b.rfind("\xFF\xDA");
    if (scan == std::string_view::npos) return "no image data";
    if (b.find("\xFF\xD9", scan + 2) == std::string_view::npos) return "cut before its end marker";
    return {};
}

std::string pngReason(std::string_view b) {
    // The last chunk is IEND: length 0, the tag, then its 4-byte checksum.
    const auto end = b.rfind("IEND");
    if (end == std::string_view::npos || end < 12 || end + 8 > b.size()) return "cut before its end chunk";
    return {};
}

// An Ogg stream is a chain of pages, each with its size in its header; the last page of a
// complete stream carries the end-of-stream flag.
std::string oggReason(std::string_view b) {
    std::size_t at = 0;
    bool ended = false;
    while (at < b.size()) {
        if (b.size() - at < 27) return "cut inside a page header";
        if (b.substr(at, 4) != "OggS") return "no Ogg page at byte " + std::to_string(at);
        const auto flags = static_cast<unsigned char>(b[at + 5]);
        const auto segments = static_cast<unsigned char>(b[at + 26]);
        if (b.size() - at - 27 < segments) return "cut inside a page header";
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(b[at + 27 + i]);
        const std::size_t page = 27 + segments + body;
        if (b.size() - at < page) return "cut inside a page";
        ended = (flags & 0x04) != 0;
        at += page;
    }
    if (!ended) return "cut before the end of its stream";
    return {};
}

std::string wavReason(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF") return {};
    if (static_cast<std::uint64_t>(le32(b, 4)) + 8 > b.size()) return "shorter than its header says";
    return {};
}

}  // namespace

std::string incompleteFileReason(std::string_view extension, std::string_view bytes) {
    if (extension == ".jpg" || extension == ".jpeg") return jpegReason(bytes);
    if (extension == ".png") return pngReason(bytes);
    if (extension == ".ogg") return oggReason(bytes);
    if (extension == ".wav") return wavReason(bytes);
    return {};
}

}  // namespace engine
