// Block copies with clipping and a key colour, in-place mirroring, lines and rectangles.
#include "display/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "display/video.h"
#include "platform/dos.h"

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
    if (srcStride > 0) {
        const std::int64_t rows = (size - s - width) / srcStride + 1;
        height = static_cast<int>(std::min<std::int64_t>(height, rows));
    }
    return ClippedBlock{x, y, width, height, static_cast<std::size_t>(s)};
}

}  // namespace

void BlitKeyed(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
               std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcStride,
               std::span<const std::uint8_t> src) {
    const auto block = ClipBlock(x, y, width, height, srcX, srcY, srcStride, src.size());
    if (!block) return;
    const std::uint8_t key = keyColour;
    const std::uint8_t* s = src.data() + block->source;
    std::uint8_t* d = drawTarget->pixels + block->y * kScreenWidth + block->x;
    for (int row = 0; row < block->height; ++row) {
        // Written as a select rather than a branch so that the compiler can vectorise it.
        for (int i = 0; i < block->width; ++i) d[i] = s[i] == key ? d[i] : s[i];
        s += srcStride;
        d += kScreenWidth;
    }
}

void BlitOpaque(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcStride,
                std::span<const std::uint8_t> src) {
    const auto block = ClipBlock(x, y, width, height, srcX, srcY, srcStride, src.size());
    if (!block) return;
    const std::uint8_t* s = src.data() + block->source;
    std::uint8_t* d = drawTarget->pixels + block->y * kScreenWidth + block->x;
    const auto rowBytes = static_cast<std::size_t>(block->width);
    for (int row = 0; row < block->height; ++row) {
        // memmove: a source inside the target itself may overlap the row being written.
        std::memmove(d, s, rowBytes);
        s += srcStride;
        d += kScreenWidth;
    }
}

void MirrorBlock(std::int16_t width, std::int16_t height, std::uint16_t offset,
                 std::span<std::uint8_t> base) {
    if (width <= 0 || height <= 0 || offset >= base.size()) return;
    // Only the whole rows that lie inside base are mirrored.
    const std::size_t rowBytes = static_cast<std::size_t>(width);
    const std::size_t rows = std::min<std::size_t>(height, (base.size() - offset) / rowBytes);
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
    if (count <= 0 || static_cast<std::uint16_t>(x) > kScreenWidth - 1 || top > kScreenHeight - 1) return;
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
    if (count <= 0 || left > kScreenWidth - 1 || static_cast<std::uint16_t>(y) > kScreenHeight - 1) return;
    // A line that runs past the right column stops there instead of going on into the next row.
    count = std::min(count, kScreenWidth - left);
    std::memset(drawTarget->pixels + y * kScreenWidth + left, colour, static_cast<std::size_t>(count));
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
    VerticalLine(static_cast<std::int16_t>(x + width), y, static_cast<std::int16_t>(height + 1), colour);
}
