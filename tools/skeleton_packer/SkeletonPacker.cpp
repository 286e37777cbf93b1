/*
 * Combines a JSON skeleton description and its part pictures into a single PNG: the pixels are the
 * atlas, and a compressed text chunk holds the description. pack reads the pictures, places them
 * with packParts, copies them onto a page, scales the positions in the description and hands both
 * to writePng. Pictures keep their pixel size, while pivots and positions are multiplied by the
 * scale, so the pictures must already be drawn at that scale. packFile wraps pack with file
 * reading and writing.
 */
#include "SkeletonPacker.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/skeleton/SkeletonData.h"

namespace skeleton_packer {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Part {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    float pivotX = 0, pivotY = 0;
    // Top left corner in the atlas, set by packParts.
    int x = 0, y = 0;
};

// Returns tightly packed rows of four bytes per pixel, in the order R, G, B, A on any platform.
std::vector<std::uint8_t> readPicture(const fs::path& path, int& w, int& h) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded)
        throw std::runtime_error(path.string() + ": cannot read the part picture: " + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) throw std::runtime_error(path.string() + ": " + SDL_GetError());
    w = rgba->w;
    h = rgba->h;
    std::vector<std::uint8_t> out(static_cast<size_t>(w) * h * 4);
    // Rows are copied one at a time because the surface's pitch may be larger than w * 4.
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * w * 4,
                    static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(w) * 4);
    SDL_FreeSurface(rgba);
    return out;
}

// Shelf packing, tallest first, into the smallest power-of-two page that holds everything.
std::pair<int, int> packParts(std::vector<Part*>& parts, const std::string& name) {
    // The name breaks ties in height, so the same parts get the same layout on every run.
    std::sort(parts.begin(), parts.end(), [](const Part* a, const Part* b) {
        return a->height != b->height ? a->height > b->height : a->name < b->name;
    });
    // Sizes are tried as 64x32, 64x64, 128x64, 128x128 and so on, each from scratch, so positions
    // left by a failed try are overwritten. Say the padding is 2 and the parts are 30x20 and
    // 40x10. On a side of 64 the first lands at (2, 2). The second would need 34 + 40 + 2 = 76, so
    // it opens a shelf at y = 2 + 20 + 2 = 24. It ends at 36 with padding, too much for a height
    // of 32, and 64x64 is chosen.
    for (int side = 64; side <= SkeletonPacker::MAX_SIZE; side *= 2) {
        for (int height = side / 2; height <= side; height *= 2) {
            int x = SkeletonPacker::PADDING, y = SkeletonPacker::PADDING, shelf = 0;
            bool fits = true;
            for (Part* p : parts) {
                if (x + p->width + SkeletonPacker::PADDING > side) {
                    x = SkeletonPacker::PADDING;
                    y += shelf + SkeletonPacker::PADDING;
                    shelf = 0;
                }
                // A part wider than the page does not fit on a fresh shelf either, so width is
                // tested apart from the wrap above.
                if (p->width + 2 * SkeletonPacker::PADDING > side ||
                    y + p->height + SkeletonPacker::PADDING > height) {
                    fits = false;
                    break;
                }
                p->x = x;
                p->y = y;
                x += p->width + SkeletonPacker::PADDING;
                shelf = std::max(shelf, p->height);
            }
            if (fits) return {side, height};
        }
    }
    throw std::runtime_error(name + ": the parts do not fit in a " +
                             std::to_string(SkeletonPacker::MAX_SIZE) + "x" +
                             std::to_string(SkeletonPacker::MAX_SIZE) + " atlas");
}

std::string deflate(const std::string& data) {
    // compressBound gives the largest size the result can need. compress2 then changes size to the
    // length really used, and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

// Appends one PNG chunk: length, four-letter type, body and checksum, with numbers stored high
// byte first, so a length of 13 becomes 0, 0, 0, 13.
void chunk(std::vector<std::uint8_t>& png, const char* type, const std::string& body) {
    auto put32 = [&](std::uint32_t v) {
        for (int i = 3; i >= 0; --i) png.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<std::uint32_t>(body.size()));
    // The checksum covers the type and body but not the length. An index is kept rather than a
    // pointer, because the inserts may move the buffer.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32(static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

std::vector<std::uint8_t> writePng(const std::vector<std::uint8_t>& rgba, int w, int h,
                                   const std::string& text) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The last three bytes stay 0, standing for the standard compression and filter methods and no
    // interlacing.
    std::string ihdr(13, '\0');
    for (int i = 0; i < 4; ++i) {
        // The high byte comes first: a width of 256 is stored as 0, 0, 1, 0.
        ihdr[i] = static_cast<char>(w >> (24 - 8 * i));
        ihdr[4 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 6;  // RGBA
    chunk(png, "IHDR", ihdr);
    // The first zero byte ends the keyword, and the second names the compression method, which is
    // zlib's deflate.
    chunk(png, "zTXt", std::string(engine::SkeletonData::CHUNK_KEYWORD) + '\0' + '\0' + deflate(text));
    std::string raw;
    // Each row takes one extra byte for its filter type.
    raw.reserve(static_cast<size_t>(w * 4 + 1) * h);
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // no filter
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y) * w * 4,
                   static_cast<size_t>(w) * 4);
    }
    chunk(png, "IDAT", deflate(raw));
    chunk(png, "IEND", "");
    return png;
}

// A value of the wrong type gives the fallback as well, without an error.
double num(const json& o, const char* key, double fallback) {
    return o.contains(key) && o[key].is_number() ? o[key].get<double>() : fallback;
}

// Multiplies the position fields of a JSON object (bones, slots, keyframes) by the scale.
void scalePosition(json& o, float scale) {
    // Only fields that are present are changed. At a scale of 0.5 an x of 12 becomes 6, and
    // rotation and scale factors keep their values.
    for (const char* key : {"x", "y"})
        if (o.contains(key) && o[key].is_number()) o[key] = o[key].get<double>() * scale;
}

}  // namespace

std::vector<std::uint8_t> SkeletonPacker::pack(const std::string& descriptionText,
                                               const std::string& descriptionName,
                                               const std::string& partsDir, float scale) {
    // Written as a negation so that NaN is refused too.
    if (!(scale > 0)) throw std::runtime_error(descriptionName + ": the scale must be above 0");
    json d;
    try {
        d = json::parse(descriptionText);
    } catch (const json::exception& e) {
        throw std::runtime_error(descriptionName + ": not valid JSON: " + e.what());
    }
    if (!d.is_object() || !d.contains("parts") || !d["parts"].is_object())
        throw std::runtime_error(descriptionName + ": \"parts\" must be an object of part pictures");
    if (!d.contains("armatures") || !d["armatures"].is_array())
        throw std::runtime_error(descriptionName + ": \"armatures\" must be an array");

    std::vector<Part> parts;
    for (const auto& [name, p] : d["parts"].items()) {
        if (!p.is_object() || !p.contains("file") || !p["file"].is_string())
            throw std::runtime_error(descriptionName + ": part \"" + name + "\" needs a \"file\"");
        const std::string file = p["file"].get<std::string>();
        const fs::path rel(file);
        // The search for ".." covers the raw text, so a name such as a..b.png is refused as well.
        if (rel.is_absolute() || file.find("..") != std::string::npos)
            throw std::runtime_error(descriptionName + ": part \"" + name +
                                     "\": the file must lie inside the parts directory");
        Part part;
        part.name = name;
        part.rgba = readPicture(fs::path(partsDir) / rel, part.width, part.height);
        part.pivotX = static_cast<float>(num(p, "pivotX", 0)) * scale;
        part.pivotY = static_cast<float>(num(p, "pivotY", 0)) * scale;
        parts.push_back(std::move(part));
    }
    // The pointers are taken only now, because growing parts could move its elements. packParts
    // sorts this list and leaves parts in its own order.
    std::vector<Part*> order;
    for (auto& p : parts) order.push_back(&p);
    auto [w, h] = packParts(order, descriptionName);
    // Zeroed bytes make the area between parts fully transparent.
    std::vector<std::uint8_t> page(static_cast<size_t>(w) * h * 4, 0);
    json regions = json::object();
    for (const auto& p : parts) {
        // Copies row by row, since page rows are longer than part rows. On a page 64 wide, a part
        // at (2, 24) starts at byte (24 * 64 + 2) * 4 = 6152.
        for (int y = 0; y < p.height; ++y)
            std::memcpy(page.data() + (static_cast<size_t>(p.y + y) * w + p.x) * 4,
                        p.rgba.data() + static_cast<size_t>(y) * p.width * 4,
                        static_cast<size_t>(p.width) * 4);
        regions[p.name] = {{"x", p.x},           {"y", p.y},           {"width", p.width},
                           {"height", p.height}, {"pivotX", p.pivotX}, {"pivotY", p.pivotY}};
    }

    json armatures = d["armatures"];
    for (auto& a : armatures) {
        // Entries of an unexpected shape are passed over here and stay in the description for the
        // parser to judge.
        if (!a.is_object()) continue;
        for (const char* list : {"bones", "slots"})
            if (a.contains(list) && a[list].is_array())
                for (auto& item : a[list])
                    if (item.is_object()) scalePosition(item, scale);
        // Of the animation tracks only those of bones are scaled; slot tracks are copied as they
        // are.
        if (a.contains("animations") && a["animations"].is_array())
            for (auto& an : a["animations"])
                if (an.is_object() && an.contains("bones") && an["bones"].is_object())
                    for (auto& [bone, keys] : an["bones"].items())
                        if (keys.is_array())
                            for (auto& k : keys)
                                if (k.is_object()) scalePosition(k, scale);
    }
    const json packed = {{"format", engine::SkeletonData::FORMAT},
                         {"version", engine::SkeletonData::VERSION},
                         {"scale", scale},
                         {"atlas", {{"width", w}, {"height", h}, {"regions", regions}}},
                         {"armatures", armatures}};
    // The string that is checked is the same one that goes into the PNG.
    const std::string text = packed.dump();
    // The game's own parser decides what is valid.
    engine::SkeletonData::parse(text, descriptionName);
    return writePng(page, w, h, text);
}

void SkeletonPacker::packFile(const std::string& descriptionPath, const std::string& partsDir, float scale,
                              const std::string& output) {
    std::ifstream in(descriptionPath, std::ios::binary);
    if (!in) throw std::runtime_error(descriptionPath + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    // Packing finishes before a file is opened for writing, so a failure in it leaves an existing
    // output untouched.
    const auto png = pack(text.str(), descriptionPath, partsDir, scale);
    // The bytes go to a neighbouring file first, and the rename then replaces the output in one
    // step. The inner block closes the stream, and so flushes it, before that rename.
    const std::string temp = output + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) throw std::runtime_error(temp + ": cannot be written");
    }
    std::error_code ec;
    fs::rename(temp, output, ec);
    if (ec) throw std::runtime_error(output + ": cannot be written: " + ec.message());
}

}  // namespace skeleton_packer
