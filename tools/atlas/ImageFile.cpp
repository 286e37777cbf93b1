/*
 * Converts between picture files and the RGBA buffer of Image by driving libpng and libjpeg. Both
 * libraries report a fatal error through a callback that stores the text and long-jumps to the
 * setjmp of the running method, which frees the library structures and throws std::runtime_error.
 * Objects that own memory are therefore declared ahead of the setjmp, since a jump over their
 * destructors would be undefined. Reading without a known format starts from the first bytes of
 * the file, which select the decoder; the size query stops at the header and decodes no pixels.
 */
#include "ImageFile.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace atlas {
namespace {

// Skips null because the deleter can also be called directly; the result of fclose is dropped, so
// the writers flush and check before the file gets here.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr openFile(const std::string& path, const char* mode) {
    FilePtr f(std::fopen(path.c_str(), mode));
    if (!f) throw std::runtime_error(path + ": cannot open");
    return f;
}

// The error pointer is the std::string given to png_create_*_struct. libpng does not allow this
// callback to return, hence the jump; the message must be copied first because the setjmp branch
// puts it in the exception.
[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* what = static_cast<std::string*>(png_get_error_ptr(png));
    *what = message;
    png_longjmp(png, 1);
}
// Replaces libpng's default handler, which would print to stderr; warnings do not stop the reading
// or writing.
void pngWarning(png_structp, png_const_charp) {}

// `mgr` has to stay the first member: libjpeg only knows a pointer to it, and jpegErrorExit casts
// that pointer back to the whole structure to reach `jump` and `message`.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};
// Stands in for libjpeg's default error_exit, which would end the process. The text is formatted
// before the jump because the setjmp branch destroys the libjpeg object.
void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

}  // namespace

Image ImageFile::readPng(const std::string& path) {
    FilePtr f = openFile(path, "rb");
    std::string error;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) throw std::runtime_error(path + ": out of memory reading PNG");
    Image image;
    std::vector<png_bytep> rows;
    // Returns 0 when first passed and non-zero when pngError jumps back, so this block is the
    // error exit for the libpng calls below it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error(path + ": not a readable PNG (" + error + ")");
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    // These transformations bring the PNG colour types to 8-bit RGBA: palettes and low bit depths
    // are expanded, 16-bit channels cut to 8, grey tripled, and an opaque alpha added where there
    // is none. Without one of them some files would have rows that do not match the 4 bytes a
    // pixel of Image.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the requested transformations to `info`; they must all be set before this call.
    png_read_update_info(png, info);
    const int w = static_cast<int>(png_get_image_width(png, info));
    const int h = static_cast<int>(png_get_image_height(png, info));
    image = Image(w, h);
    rows.resize(h);
    // libpng decodes straight into the image's own buffer through these pointers, so `image` must
    // not be reassigned or resized until the reading is over.
    for (int y = 0; y < h; ++y) rows[y] = image.pixel(0, y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

void ImageFile::writePng(const Image& image, const std::string& path) {
    FilePtr f = openFile(path, "wb");
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) throw std::runtime_error(path + ": out of memory writing PNG");
    std::vector<png_bytep> rows(image.height());
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error(path + ": cannot write PNG (" + error + ")");
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, image.width(), image.height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Art compresses well with the default filters; level 6 keeps the build quick.
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    // The cast is there for libpng's non-const row type; writing only reads the pixels.
    for (int y = 0; y < image.height(); ++y) rows[y] = const_cast<png_bytep>(image.pixel(0, y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Pushes the buffered bytes out while an error can still be reported; a full disk, for
    // example, may show up only here.
    if (std::fflush(f.get()) != 0) throw std::runtime_error(path + ": cannot write PNG");
}

void ImageFile::writeJpeg(const Image& image, const std::string& path, int quality, unsigned background) {
    FilePtr f = openFile(path, "wb");
    jpeg_compress_struct cinfo{};
    JpegError err{};
    // The error handler is installed before jpeg_create_compress because creation itself can fail
    // and call error_exit.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    std::vector<uint8_t> row(static_cast<size_t>(image.width()) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        throw std::runtime_error(path + ": cannot write JPEG (" + err.message + ")");
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f.get());
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    // The input colour space must be set before jpeg_set_defaults, which derives the file's
    // parameters from it; the quality comes after, as the defaults would overwrite it.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int bg[3] = {static_cast<int>((background >> 16) & 0xFF),
                       static_cast<int>((background >> 8) & 0xFF), static_cast<int>(background & 0xFF)};
    // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < image.width(); ++x) {
            const uint8_t* p = image.pixel(x, y);
            // Blends over the background by alpha, with 127 added to round to nearest. A channel
            // of 200 with alpha 128 over 255 gives (25600 + 32385 + 127) / 255 = 227.
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<uint8_t>((p[c] * p[3] + bg[c] * (255 - p[3]) + 127) / 255);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fflush(f.get()) != 0) throw std::runtime_error(path + ": cannot write JPEG");
}

Image ImageFile::readJpeg(const std::string& path) {
    FilePtr f = openFile(path, "rb");
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    Image image;
    std::vector<uint8_t> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw std::runtime_error(path + ": not a readable JPEG (" + err.message + ")");
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, f.get());
    jpeg_read_header(&cinfo, TRUE);
    // Must follow jpeg_read_header, which sets a default, and precede jpeg_start_decompress. It
    // makes greyscale files deliver three bytes a pixel too, as the row buffer expects.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    image = Image(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    row.resize(static_cast<size_t>(cinfo.output_width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines moves output_scanline on to the next
        // row.
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&cinfo, &r, 1);
        for (int x = 0; x < image.width(); ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = row[x * 3];
            p[1] = row[x * 3 + 1];
            p[2] = row[x * 3 + 2];
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

namespace {
// A file shorter than `n` gives a shorter vector rather than an error, so callers have to check
// the size before indexing.
std::vector<unsigned char> head(const std::string& path, size_t n) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open");
    std::vector<unsigned char> bytes(n);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}
bool isPng(const std::vector<unsigned char>& b) {
    return b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
}
bool isJpeg(const std::vector<unsigned char>& b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}
}  // namespace

// The file is opened once for the signature and again by the chosen decoder, so the path must be
// readable twice, unlike a pipe.
Image ImageFile::read(const std::string& path) {
    const auto b = head(path, 8);
    if (isPng(b)) return readPng(path);
    if (isJpeg(b)) return readJpeg(path);
    throw std::runtime_error(path + ": neither a PNG nor a JPEG file");
}

ImageSize ImageFile::size(const std::string& path) {
    const auto b = head(path, 32);
    if (isPng(b)) {
        // In a PNG the 8-byte signature, 4-byte chunk length and 4-byte chunk type put the width
        // at offset 16 and the height at 20, both big-endian, so 24 bytes are needed. The bytes 00
        // 00 02 80 mean 2 * 256 + 128 = 640.
        if (b.size() < 24) throw std::runtime_error(path + ": truncated PNG header");
        auto be32 = [&](size_t o) { return (b[o] << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3]; };
        return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
    }
    if (isJpeg(b)) {
        // A JPEG keeps its size behind segments of varying length, so libjpeg has to walk the
        // header instead of a fixed offset being read.
        FilePtr f = openFile(path, "rb");
        jpeg_decompress_struct cinfo{};
        JpegError err{};
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = jpegErrorExit;
        if (setjmp(err.jump)) {
            jpeg_destroy_decompress(&cinfo);
            throw std::runtime_error(path + ": not a readable JPEG (" + err.message + ")");
        }
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, f.get());
        jpeg_read_header(&cinfo, TRUE);
        ImageSize s{static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
        jpeg_destroy_decompress(&cinfo);
        return s;
    }
    throw std::runtime_error(path + ": neither a PNG nor a JPEG file");
}

}  // namespace atlas
