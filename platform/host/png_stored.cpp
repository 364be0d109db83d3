// The PNG writer without libpng (the browser build): the image data goes into zlib's stored
// blocks, uncompressed, which every PNG reader takes; the picture is made in memory and then
// written whole.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/host/png.h"
#include "platform/pc/replace.h"

namespace platform {

namespace {

// The CRC-32 that PNG chunks carry, a byte at a time through a table built on the first call. The
// register starts with all bits set and is inverted at the end; no bytes at all give 0.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The checksum that ends a zlib stream. Reducing at each step keeps both sums below 65536, so they
// fit the two halves of the result. The single byte 0x61 makes a and b both 98, giving 0x00620062.
std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Most significant byte first, as PNG's numbers and the zlib checksum are stored.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type,
               std::span<const std::uint8_t> data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so its start is marked after the
    // length is written.
    const std::size_t typed = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32(std::span(out).subspan(typed)));
}

// The rows, each after its filter byte 0 (none), as a zlib stream of stored blocks.
std::vector<std::uint8_t> stored_zlib(int width, int height, std::span<const std::uint8_t> pixels) {
    std::vector<std::uint8_t> raw;
    const auto row = static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        raw.push_back(0);
        const auto line = pixels.subspan(y * row, row);
        raw.insert(raw.end(), line.begin(), line.end());
    }
    std::vector<std::uint8_t> out{0x78, 0x01};  // deflate, 32 KiB window, no preset dictionary
    constexpr std::size_t kBlock = 65535;       // the most one stored block holds
    std::size_t at = 0;
    // Each pass writes one block. A 320 x 200 picture has 200 * 321 = 64200 raw bytes and fits in
    // one; 640 x 480 has 307680 and takes five, four full and one of 45540.
    do {
        const std::size_t length = std::min(kBlock, raw.size() - at);
        const bool last = at + length == raw.size();
        // Bit 0 marks the last block and the two bits above it, both 0, mean stored; the rest of
        // the byte is padding, as the length must start on a byte boundary.
        out.push_back(last ? 1 : 0);
        const auto n = static_cast<std::uint16_t>(length);
        // The length and then its complement, low byte first, unlike put_u32: 64200 is 0xFAC8,
        // written C8 FA 37 05.
        for (std::uint16_t v : {n, static_cast<std::uint16_t>(~n)}) {
            out.push_back(static_cast<std::uint8_t>(v & 0xFF));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        }
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    // Taken over the raw rows with their filter bytes, not over the block headers, since a reader
    // checks it against what it has unpacked.
    put_u32(out, adler32(raw));
    return out;
}

}  // namespace

bool write_indexed_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels,
                       std::span<const std::array<std::uint8_t, 3>> palette,
                       int transparent_index) {
    // stored_zlib relies on this: subspan needs height full rows of width pixels.
    if (!indexed_png_fits(width, height, pixels.size(), palette.size(), transparent_index))
        return false;
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices, no interlace
    put_chunk(bytes, "IHDR", header);
    std::vector<std::uint8_t> colours;
    for (const auto& entry : palette) colours.insert(colours.end(), entry.begin(), entry.end());
    put_chunk(bytes, "PLTE", colours);
    // The transparency chunk has to stand after PLTE and before IDAT, and is left out when every
    // entry is opaque.
    if (const auto alpha = indexed_png_alpha(transparent_index); !alpha.empty())
        put_chunk(bytes, "tRNS", alpha);
    put_chunk(bytes, "IDAT", stored_zlib(width, height, pixels));
    // The closing chunk has no data, so its length is 0 and its CRC covers the type alone.
    put_chunk(bytes, "IEND", {});
    return write_whole_file(path, bytes) == 0;
}

}  // namespace platform
