// The PNG writer, on libpng.
#include "platform/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform {

namespace {

// libpng reports errors by longjmp; nothing with a destructor lives across that jump.
bool write_png_file(std::FILE* file, int width, int height, const std::uint8_t* pixels,
                    const png_color* colours, int colour_count) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // Any libpng error in the calls below jumps back here, and setjmp then returns non-zero. Both
    // structs are freed, while the file stays open for the caller to close. png and info keep
    // their values after setjmp, so they are still valid after the jump.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colour_count);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Rows are packed without padding: at width 320, row 2 starts at byte 640.
        png_write_row(png, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_indexed_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels,
                       std::span<const std::array<std::uint8_t, 3>> palette) {
    // Pixels are one-byte indices, so a palette holds at most 256 colours.
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 256) return false;
    // Widening before multiplying keeps a large picture's product from overflowing int.
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    // This vector lives outside write_png_file, so libpng's jump cannot skip its destructor.
    std::vector<png_color> colours;
    for (const auto& entry : palette) colours.push_back({entry[0], entry[1], entry[2]});

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = write_png_file(file, width, height, pixels.data(), colours.data(),
                                  static_cast<int>(colours.size()));
    // Closing flushes buffered bytes, so a full disk may show up only here.
    if (std::fclose(file) != 0) written = false;
    if (!written) std::remove(path.c_str());
    return written;
}

}  // namespace platform
