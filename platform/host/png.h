// Writing 8-bit indexed PNG files: the --shot screenshots and the preview pictures of tools.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Writes width x height palette indices (row by row) with the palette's entries as given
// (at most 256), through write_whole_file (replace.h): a missing path or a regular file is
// replaced all at once, a device or pipe written directly. A transparent_index of 0..255
// marks that entry fully transparent (a tRNS chunk), for icons; -1 leaves every entry opaque.
// False when the sizes do not fit or the file cannot be written; nothing the writer did not
// create is removed.
bool write_indexed_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels,
                       std::span<const std::array<std::uint8_t, 3>> palette,
                       int transparent_index = -1);

// What write_indexed_png takes, for each of its writers (libpng's, and the browser's).
inline bool indexed_png_fits(int width, int height, std::size_t pixels, std::size_t colours,
                             int transparent_index) {
    return width > 0 && height > 0 && colours > 0 && colours <= 256 &&
           transparent_index < static_cast<int>(colours) &&
           pixels == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// The alpha of each entry as a tRNS chunk lists it: the entries up to the last one that is
// not opaque, so none without a transparent entry.
inline std::vector<std::uint8_t> indexed_png_alpha(int transparent_index) {
    if (transparent_index < 0) return {};
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(transparent_index) + 1, 255);
    alpha.back() = 0;
    return alpha;
}

}  // namespace platform

using platform::write_indexed_png;
