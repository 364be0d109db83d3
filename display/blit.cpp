// Block copies with clipping and a key colour, in-place mirroring, lines and rectangles.
#include "display/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/tilesheet.h"
#include "display/video.h"
#include "platform/pc/dos.h"

std::uint8_t keyColour = 137;

namespace {

// What is left of a block copy after clipping: the screen rectangle and the source start.
struct ClippedBlock {
    int x, y, width, height;
    std::size_t source;
};

// The clipping steps of the block copy, worked out in int so that no sum can wrap. Only the
// rows that lie wholly inside src are kept.
std::optional<ClippedBlock> ClipBlock(int x, int y, int width, int height, std::uint16_t srcX,
                                      std::uint16_t srcY, std::uint16_t srcStride,
                                      std::size_t srcSize) {
    std::int64_t s = std::int64_t{srcY} * srcStride + srcX;
    if (y < 0) {
        s += std::int64_t{-y} * srcStride;
        height += y;
        y = 0;
    }
    if (x < 0) {
        s -= x;
        width += x;
        x = 0;
    }
    if (x + width > kScreenWidth) width = kScreenWidth - x;
    if (y + height > kScreenHeight) height = kScreenHeight - y;
    if (width <= 0 || height <= 0 || x > kScreenWidth - 1 || y > kScreenHeight - 1) return {};

    const auto size = static_cast<std::int64_t>(srcSize);
    if (s + width > size) return {};
    // Divides only for a block whose last row runs past the end, which is rare.
    if (srcStride > 0 && s + std::int64_t{height - 1} * srcStride + width > size) {
        const std::int64_t rows = (size - s - width) / srcStride + 1;
        height = static_cast<int>(std::min<std::int64_t>(height, rows));
    }
    return ClippedBlock{x, y, width, height, static_cast<std::size_t>(s)};
}

// Whether the source bytes of the block lie outside the draw target. Rows copied a vector at
// a time give the plain loop's result only then.
bool ApartFromTarget(const ClippedBlock& block, const std::uint8_t* s, std::uint16_t srcStride) {
    const auto first = reinterpret_cast<std::uintptr_t>(s);
    const auto end = first + static_cast<std::uintptr_t>(block.height - 1) * srcStride +
                     static_cast<std::uintptr_t>(block.width);
    const auto target = reinterpret_cast<std::uintptr_t>(drawTarget->pixels);
    return end <= target || first >= target + kFrameBytes;
}

// One tile-wide row of a keyed block: each source pixel but those of the key colour.
void KeyedTileRow(std::uint8_t* d, const std::uint8_t* s, std::uint8_t key) {
#if defined(__SSE2__)
    // Two 16-pixel selects, of pixels 0..15 and 4..19, both worked out from the row as it was
    // before either is stored: where they overlap they give the same pixels. (Loading the
    // second after the first store would stall on the partly overlapping store.)
    const __m128i keys = _mm_set1_epi8(static_cast<char>(key));
    const auto select = [&keys](const std::uint8_t* from, const std::uint8_t* to) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i screen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
        const __m128i keyed = _mm_cmpeq_epi8(source, keys);
        return _mm_or_si128(_mm_and_si128(keyed, screen), _mm_andnot_si128(keyed, source));
    };
    constexpr int kLast = kTileWidth - 16;
    const __m128i head = select(s, d);
    const __m128i tail = select(s + kLast, d + kLast);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + kLast), tail);
#else
    for (int i = 0; i < kTileWidth; ++i) d[i] = s[i] == key ? d[i] : s[i];
#endif
}

// Copies the clipped block row by row with copy_row(destination, source, width). A block a
// tile wide, the common case, passes the width as a constant so that each row's copy is
// unrolled instead of looping or calling out.
template <class CopyRow>
void CopyBlock(const ClippedBlock& block, const std::uint8_t* s, std::uint16_t srcStride,
               CopyRow copy_row) {
    std::uint8_t* d = drawTarget->pixels + block.y * kScreenWidth + block.x;
    if (block.width == kTileWidth) {
        for (int row = 0; row < block.height; ++row, s += srcStride, d += kScreenWidth) {
            copy_row(d, s, std::integral_constant<int, kTileWidth>{});
        }
    } else {
        for (int row = 0; row < block.height; ++row, s += srcStride, d += kScreenWidth) {
            copy_row(d, s, block.width);
        }
    }
}

}  // namespace

void BlitKeyed(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
               std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcStride,
               std::span<const std::uint8_t> src) {
    const auto block = ClipBlock(x, y, width, height, srcX, srcY, srcStride, src.size());
    if (!block) return;
    const std::uint8_t key = keyColour;
    const std::uint8_t* s = src.data() + block->source;
    if (block->width == kTileWidth && ApartFromTarget(*block, s, srcStride)) {
        CopyBlock(*block, s, srcStride, [key](std::uint8_t* d, const std::uint8_t* from, auto) {
            KeyedTileRow(d, from, key);
        });
        return;
    }
    CopyBlock(*block, s, srcStride, [key](std::uint8_t* d, const std::uint8_t* from, auto n) {
        // A select rather than a branch, so that the compiler can vectorise it.
        for (int i = 0; i < n; ++i) d[i] = from[i] == key ? d[i] : from[i];
    });
}

void BlitOpaque(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcStride,
                std::span<const std::uint8_t> src) {
    const auto block = ClipBlock(x, y, width, height, srcX, srcY, srcStride, src.size());
    if (!block) return;
    CopyBlock(*block, src.data() + block->source, srcStride,
              [](std::uint8_t* d, const std::uint8_t* s, auto n) {
                  std::memcpy(d, s, static_cast<std::size_t>(n));
              });
}

void MirrorBlock(std::int16_t width, std::int16_t height, std::uint16_t offset,
                 std::span<std::uint8_t> base) {
    if (width <= 0 || height <= 0 || offset >= base.size()) return;
    // Only the whole rows that lie inside base are mirrored.
    const std::size_t rowBytes = static_cast<std::size_t>(width);
    const std::size_t rows =
        std::min(static_cast<std::size_t>(height), (base.size() - offset) / rowBytes);
    const std::size_t size = rows * rowBytes;
    if (size == 0) return;

    auto* copy = static_cast<std::uint8_t*>(dos::GetMem(size));
    std::uint8_t* block = base.data() + offset;
    std::memcpy(copy, block, size);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t i = 0; i < rowBytes; ++i) {
            block[r * rowBytes + (rowBytes - 1 - i)] = copy[r * rowBytes + i];
        }
    }
    dos::FreeMem(copy);
}

void VerticalLine(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour) {
    int top = y;
    int count = length;
    if (top < 0) {
        count += top;
        top = 0;
    }
    if (count <= 0 || static_cast<std::uint16_t>(x) > kScreenWidth - 1 || top > kScreenHeight - 1)
        return;
    // A line that runs past the bottom row stops there.
    count = std::min(count, kScreenHeight - top);
    std::uint8_t* d = drawTarget->pixels + top * kScreenWidth + x;
    for (int k = 0; k < count; ++k, d += kScreenWidth) *d = colour;
}

void HorizontalLine(std::int16_t x, std::int16_t y, std::int16_t length, std::uint8_t colour) {
    int left = x;
    int count = length;
    if (left < 0) {
        count += left;
        left = 0;
    }
    if (count <= 0 || left > kScreenWidth - 1 || static_cast<std::uint16_t>(y) > kScreenHeight - 1)
        return;
    // A line that runs past the right column stops there instead of going on into the next row.
    count = std::min(count, kScreenWidth - left);
    std::memset(drawTarget->pixels + y * kScreenWidth + left, colour,
                static_cast<std::size_t>(count));
}

void FillRect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
              std::uint8_t colour) {
    int left = x, top = y, w = width, h = height;
    if (left < 0) {
        w += left;
        left = 0;
    }
    if (top < 0) {
        h += top;
        top = 0;
    }
    if (left + w > kScreenWidth) w = kScreenWidth - left;
    if (top + h > kScreenHeight) h = kScreenHeight - top;
    if (w <= 0 || h <= 0 || left > kScreenWidth - 1 || top > kScreenHeight - 1) return;
    std::uint8_t* d = drawTarget->pixels + top * kScreenWidth + left;
    for (int row = 0; row < h; ++row, d += kScreenWidth) {
        std::memset(d, colour, static_cast<std::size_t>(w));
    }
}

void FrameRect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
               std::uint8_t colour) {
    HorizontalLine(x, y, width, colour);
    HorizontalLine(x, static_cast<std::int16_t>(y + height), width, colour);
    VerticalLine(x, y, height, colour);
    VerticalLine(static_cast<std::int16_t>(x + width), y, static_cast<std::int16_t>(height + 1),
                 colour);
}
