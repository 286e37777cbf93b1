/*
 * Encodes images row by row through libpng's low-level interface and decodes them through its
 * simplified one, which converts the file's pixel format to RGBA itself. A target file changes
 * only after encoding and flushing have succeeded. Stream handles close themselves on each way
 * out, while the libpng structures have to be released by hand.
 */
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace fonts {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

void PngFile::write(const std::filesystem::path& file, const Image& image) {
    // Written beside the target and renamed, so an interrupted build never leaves a truncated page.
    auto tmp = file;
    tmp += ".tmp";
    {
        std::unique_ptr<FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
        if (!f) throw std::runtime_error(file.string() + ": cannot write");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        // info is also null when png could not be created, so this one test covers both failures.
        if (!info) {
            png_destroy_write_struct(&png, nullptr);
            throw std::runtime_error(file.string() + ": out of memory");
        }
        // libpng reports errors by jumping back here with a non-zero value, so this must come
        // before the encoding calls. png and info are not reassigned in between, so they can still
        // be destroyed.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            throw std::runtime_error(file.string() + ": PNG encoding failed");
        }
        png_init_io(png, f.get());
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                     8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 9);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y) png_write_row(png, image.at(0, y));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        // Buffered data may reach the disk only now, so a full disk must be noticed before the
        // rename.
        if (std::fflush(f.get()) != 0) throw std::runtime_error(file.string() + ": cannot write");
    }
    std::filesystem::rename(tmp, file);
}

Image PngFile::read(const std::filesystem::path& file) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
    if (!f) throw std::runtime_error(file.string() + ": cannot open");
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&img, f.get()))
        throw std::runtime_error(file.string() + ": not a PNG (" + img.message + ")");
    img.format = PNG_FORMAT_RGBA;
    Image out(static_cast<int>(img.width), static_cast<int>(img.height));
    // A row stride of 0 means tightly packed rows, which is how Image lays out its pixels.
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
        std::string msg = img.message;
        png_image_free(&img);
        throw std::runtime_error(file.string() + ": corrupt PNG (" + msg + ")");
    }
    return out;
}

}  // namespace fonts
