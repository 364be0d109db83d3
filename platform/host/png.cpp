// The PNG writer, on libpng: the picture is encoded in memory and then written whole.
#include "platform/host/png.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/pc/replace.h"

namespace platform {

namespace {

// Called by libpng with each piece of output; the io pointer is the vector that encode_png gave to
// png_set_write_fn.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flush, but a null callback would make libpng fall back on its own, which expects
// a FILE.
void flush_nothing(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor is made across that jump.
bool encode_png(std::vector<std::uint8_t>& out, int width, int height, const std::uint8_t* pixels,
                const png_color* colours, int colour_count, const std::vector<png_byte>& alpha) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 at first; a later libpng error comes back here with a nonzero value and
    // frees both structs. It has to stand before the calls below, which may raise such errors. out
    // may then hold part of a picture.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_bytes, flush_nothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes their chunks ahead
    // of the image data.
    png_set_PLTE(png, info, colours, colour_count);
    if (!alpha.empty())
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_indexed_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels,
                       std::span<const std::array<std::uint8_t, 3>> palette,
                       int transparent_index) {
    // Also guarantees width * height pixels, which the row pointers in encode_png depend on.
    if (!indexed_png_fits(width, height, pixels.size(), palette.size(), transparent_index))
        return false;
    // The vectors are built here and not in encode_png, so that a longjmp there passes over no
    // destructor.
    std::vector<png_color> colours;
    for (const auto& entry : palette) colours.push_back({entry[0], entry[1], entry[2]});
    std::vector<std::uint8_t> bytes;
    if (!encode_png(bytes, width, height, pixels.data(), colours.data(),
                    static_cast<int>(colours.size()), indexed_png_alpha(transparent_index)))
        return false;
    // Reached only with a complete picture in memory, so a failed encoding leaves the file at path
    // untouched.
    return write_whole_file(path, bytes) == 0;
}

}  // namespace platform
