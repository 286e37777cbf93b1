#include "engine/assets/FileCompleteness.h"

#include <cstdint>
#include <string>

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

std::uint32_t be16(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1]));
}

// The frame header of a JPEG file (any start-of-frame marker) gives its height and width.
bool jpegSize(std::string_view b, std::uint32_t& w, std::uint32_t& h) {
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return false;
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
        const auto marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::uint32_t length = be16(b, at + 2);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > b.size()) return false;
            h = be16(b, at + 5);
            w = be16(b, at + 7);
            return true;
        }
        if (marker == 0xDA || length < 2) return false;  // image data before any frame header
        at += 2 + length;
    }
    return false;
}

std::string wavReason(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF") return {};
    if (static_cast<std::uint64_t>(le32(b, 4)) + 8 > b.size()) return "shorter than its header says";
    return {};
}

}  // namespace

std::string oversizedPictureReason(std::string_view b) {
    std::uint32_t w = 0, h = 0;
    static constexpr std::string_view PNG = "\x89PNG\r\n\x1a\n";
    if (b.size() >= 24 && b.substr(0, 8) == PNG && b.substr(12, 4) == "IHDR") {
        w = be16(b, 16) << 16 | be16(b, 18);
        h = be16(b, 20) << 16 | be16(b, 22);
    } else if (!jpegSize(b, w, h)) {
        return {};
    }
    if (w <= MAX_PICTURE_SIDE && h <= MAX_PICTURE_SIDE) return {};
    return std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
           std::to_string(MAX_PICTURE_SIDE) + " on a side";
}

std::string incompleteFileReason(std::string_view extension, std::string_view bytes) {
    if (extension == ".jpg" || extension == ".jpeg") return jpegReason(bytes);
    if (extension == ".png") return pngReason(bytes);
    if (extension == ".ogg") return oggReason(bytes);
    if (extension == ".wav") return wavReason(bytes);
    return {};
}

}  // namespace engine
