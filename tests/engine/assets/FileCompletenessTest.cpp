/*
 * Builds small Ogg, JPEG and PNG byte strings in memory, cuts them at chosen points and checks the
 * reason engine::incompleteFileReason gives for each. An empty reason stands for a whole file, or
 * for an extension that is not checked. The samples hold markers and filler, so they exercise the
 * framing and not any decoding.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/FileCompleteness.h"

namespace {

// An Ogg page with a body of `size` bytes; `last` sets the end-of-stream flag.
std::string oggPage(std::size_t size, bool last) {
    std::string page = "OggS";
    page += '\0';                             // version
    page += static_cast<char>(last ? 4 : 0);  // flags
    page += std::string(20, '\0');            // granule, serial, sequence, checksum
    // The + 1 leaves room for a closing length below 255: 600 bytes give 3 segments, 255 + 255 +
    // 90, and 510 would give 255 + 255 + 0. The count is stored in one byte, so size must stay
    // below 65025.
    const std::size_t segments = size / 255 + 1;
    page += static_cast<char>(segments);
    for (std::size_t i = 0; i + 1 < segments; ++i) page += static_cast<char>(255);
    page += static_cast<char>(size % 255);
    page += std::string(size, 'x');
    return page;
}

TEST(FileCompleteness, CutFilesAreToldApartFromWholeOnes) {
    const std::string ogg = oggPage(30, false) + oggPage(600, false) + oggPage(10, true);
    // The FF 00 pair inside the scan is image data, not a marker. Its zero is appended on its own,
    // since a literal converted to a string ends at its first NUL.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xDB", 4) + "tables" + std::string("\xFF\xDA", 2) +
                             "scan\xFF" + std::string(1, '\0') + "more" + std::string("\xFF\xD9", 2);
    // The last 12 bytes are the end chunk: a zero length, IEND and a checksum.
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(13, 'h') + "IDATdata" +
                            std::string(4, '\0') + "IEND" + "\xAE\x42\x60\x82";
    struct Case {
        const char* what;
        const char* ext;
        std::string bytes;
        const char* reason;
    };
    // The pages of ogg take 58, 630 and 38 bytes, so dropping the last 38 leaves whole pages
    // without an end-of-stream flag.
    const Case cases[] = {
        {"whole ogg", ".ogg", ogg, ""},
        {"ogg cut inside a page", ".ogg", ogg.substr(0, ogg.size() - 5), "cut inside a page"},
        {"ogg cut between pages", ".ogg", ogg.substr(0, ogg.size() - oggPage(10, true).size()),
         "cut before the end of its stream"},
        {"ogg cut inside a header", ".ogg", ogg.substr(0, 20), "cut inside a page header"},
        {"ogg with junk after a page", ".ogg", oggPage(30, true) + "junk", "cut inside a page header"},
        {"not ogg at all", ".ogg", std::string(64, 'z'), "no Ogg page at byte 0"},
        {"whole jpeg", ".jpg", jpeg, ""},
        {"jpeg cut in its scan", ".jpeg", jpeg.substr(0, jpeg.size() - 3), "cut before its end marker"},
        {"jpeg cut before its scan", ".jpg", jpeg.substr(0, 8), "no image data"},
        {"whole png", ".png", png, ""},
        {"png cut before its end", ".png", png.substr(0, png.size() - 12), "cut before its end chunk"},
        {"png cut in its end chunk", ".png", png.substr(0, png.size() - 2), "cut before its end chunk"},
        {"kind not checked", ".mp3", "anything", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::incompleteFileReason(c.ext, c.bytes), c.reason);
    }
}

}  // namespace
