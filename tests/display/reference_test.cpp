// The blits and the layered background against plain per-pixel loops, over tables of
// positions, clip cases, source ends and camera positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

#include "display/background.h"
#include "display/blit.h"
#include "display/tilesheet.h"
#include "target.h"

namespace {

constexpr std::uint8_t kKey = 137;

// A frame's pixels, indexed as the screen.
using Frame = std::vector<std::uint8_t>;

// The block copy pixel by pixel: a pixel lands if it is on screen, and a row is drawn only
// if its on-screen part lies wholly inside the source.
void ReferenceBlit(Frame& frame, bool keyed, int x, int y, int width, int height, int srcX,
                   int srcY, int stride, const std::vector<std::uint8_t>& src) {
    const int left = std::max(x, 0), right = std::min(x + width, kScreenWidth);
    if (left >= right) return;
    for (int row = 0; row < height; ++row) {
        const int sy = y + row;
        if (sy < 0 || sy >= kScreenHeight) continue;
        const std::int64_t rowStart = std::int64_t{srcY + row} * stride + srcX;
        if (rowStart + (right - x) > static_cast<std::int64_t>(src.size())) break;
        for (int sx = left; sx < right; ++sx) {
            const std::uint8_t p = src[static_cast<std::size_t>(rowStart + (sx - x))];
            if (keyed && p == kKey) continue;
            frame[static_cast<std::size_t>(sy * kScreenWidth + sx)] = p;
        }
    }
}

// Source bytes that vary with position, with the key colour at every fifth byte.
std::vector<std::uint8_t> MakeSource(std::size_t size) {
    std::vector<std::uint8_t> src(size);
    for (std::size_t i = 0; i < size; ++i)
        src[i] = i % 5 == 3 ? kKey : static_cast<std::uint8_t>((i * 13 + i / 97) % 250 + 1);
    return src;
}

// The screen before a blit: a pattern, so that a keyed pixel that is kept can be told apart.
Frame MakeScreen() {
    Frame frame(kFrameBytes);
    for (std::size_t i = 0; i < kFrameBytes; ++i)
        frame[i] = static_cast<std::uint8_t>(200 + i % 37);
    return frame;
}

class Reference : public test::TargetTest {
  protected:
    void SetUp() override {
        TargetTest::SetUp();
        savedKey_ = keyColour;
        keyColour = kKey;
        savedSheet_ = tileSheet;
    }
    void TearDown() override {
        keyColour = savedKey_;
        tileSheet = savedSheet_;
        TargetTest::TearDown();
    }
    void Load(const Frame& frame) { std::copy(frame.begin(), frame.end(), pixels()); }
    Frame Screen() { return {pixels(), pixels() + kFrameBytes}; }

  private:
    std::uint8_t savedKey_ = 0;
    std::span<std::uint8_t> savedSheet_;
};

struct Size {
    int width, height, stride;
};

// Whole tiles, single pixels, widths around the vector sizes, a two-tile block and a row.
const Size kSizes[] = {{20, 14, 20}, {20, 28, 20}, {1, 1, 20},    {7, 3, 20},
                       {15, 14, 20}, {16, 14, 20}, {17, 5, 40},   {33, 9, 40},
                       {40, 14, 40}, {19, 14, 20}, {320, 2, 320}, {20, 14, 0}};
const int kXs[] = {-40, -20, -19, -16, -1, 0, 1, 3, 150, 284, 299, 300, 301, 304, 319, 320};
const int kYs[] = {-28, -14, -13, -1, 0, 1, 100, 172, 185, 186, 187, 199, 200};

TEST_F(Reference, BlitsMatchThePlainLoopEverywhere) {
    const Frame before = MakeScreen();
    for (const Size& size : kSizes) {
        const int stride = size.stride;
        // The block's last row ends at the source's end, one byte short of it, or well inside.
        const int srcX = stride > size.width ? 3 : 0, srcY = 2;
        const std::size_t exact =
            static_cast<std::size_t>((srcY + size.height - 1) * stride + srcX + size.width);
        for (std::size_t srcSize : {exact, exact - 1, exact + 500}) {
            const auto src = MakeSource(srcSize);
            for (bool keyed : {false, true}) {
                for (int x : kXs) {
                    for (int y : kYs) {
                        Load(before);
                        Frame want = before;
                        ReferenceBlit(want, keyed, x, y, size.width, size.height, srcX, srcY,
                                      stride, src);
                        const auto args = std::make_tuple(
                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                            static_cast<std::int16_t>(size.width),
                            static_cast<std::int16_t>(size.height),
                            static_cast<std::uint16_t>(srcX), static_cast<std::uint16_t>(srcY),
                            static_cast<std::uint16_t>(stride));
                        std::apply(
                            [&](auto... a) {
                                if (keyed)
                                    BlitKeyed(a..., src);
                                else
                                    BlitOpaque(a..., src);
                            },
                            args);
                        ASSERT_EQ(Screen(), want)
                            << (keyed ? "keyed " : "opaque ") << size.width << "x" << size.height
                            << " stride " << stride << " source " << srcSize << " at " << x << ","
                            << y;
                    }
                }
            }
        }
    }
}

// A keyed tile copied within the draw target itself goes pixel by pixel in reading order, so
// that a pixel it wrote is the source of a later one where the blocks overlap.
TEST_F(Reference, KeyedBlitWithinTheTargetCopiesInReadingOrder) {
    // The destination a pixel right of, a pixel left of, a row below and a row above its
    // source, and apart from it.
    const int moves[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {3, 2}, {40, 30}};
    Frame before = MakeScreen();
    for (int i = 0; i < kFrameBytes; i += 7) before[static_cast<std::size_t>(i)] = kKey;
    for (const auto& move : moves) {
        const int srcX = 100, srcY = 50, x = srcX + move[0], y = srcY + move[1];
        Frame want = before;
        for (int row = 0; row < 14; ++row) {
            for (int i = 0; i < 20; ++i) {
                const std::uint8_t p =
                    want[static_cast<std::size_t>((srcY + row) * 320 + srcX + i)];
                if (p != kKey) want[static_cast<std::size_t>((y + row) * 320 + x + i)] = p;
            }
        }
        Load(before);
        BlitKeyed(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 20, 14, srcX, srcY,
                  kScreenWidth, std::span<const std::uint8_t>(pixels(), kFrameBytes));
        ASSERT_EQ(Screen(), want) << "moved by " << move[0] << "," << move[1];
    }
}

// The layered background as the plain grids: 21 x 21 of tile 87, then 5 x 5 of the block.
Frame ReferenceLayered(const Frame& before, int cameraX, int cameraY,
                       const std::vector<std::uint8_t>& sheet) {
    Frame frame = before;
    const int ox = (cameraX % 160) / 2, oy = (cameraY % 112) / 2;
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            ReferenceBlit(frame, false, c * 20 - ox, r * 14 - oy, 20, 14, 0, 1218, 20, sheet);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            ReferenceBlit(frame, false, c * 80 - ox, r * 56 - oy, 20, 28, 0, 1232, 20, sheet);
    return frame;
}

TEST_F(Reference, LayeredBackgroundMatchesThePlainGrids) {
    const Frame before = MakeScreen();
    // The whole sheet; sheets ending inside the block, a byte short of its end and at it;
    // inside tile 87, a byte short of its end and at it.
    const std::size_t sheetSizes[] = {kGameSheetBytes, 1245 * 20 + 7, 1260 * 20 - 1, 1260 * 20,
                                      1225 * 20,       1232 * 20 - 1, 1232 * 20};
    const int cameras[][2] = {{0, 0},       {1, 1},          {2, 2},     {19, 13},   {20, 14},
                              {38, 26},     {39, 27},        {40, 28},   {41, 29},   {158, 110},
                              {159, 111},   {160, 112},      {161, 113}, {317, 223}, {1234, 987},
                              {5000, 3000}, {32767, 32767},  {-1, -1},   {-2, 0},    {0, -30},
                              {-159, -111}, {-32768, -32768}};
    for (std::size_t sheetSize : sheetSizes) {
        auto sheet = MakeSource(sheetSize);
        tileSheet = sheet;
        for (const auto& camera : cameras) {
            Load(before);
            DrawLayeredBackground(static_cast<std::int16_t>(camera[0]),
                                  static_cast<std::int16_t>(camera[1]));
            ASSERT_EQ(Screen(), ReferenceLayered(before, camera[0], camera[1], sheet))
                << "camera " << camera[0] << "," << camera[1] << " sheet " << sheetSize;
        }
    }
}

// The tiled background as its plain grid: a clear, then 18 x 17 of tile 94.
TEST_F(Reference, TiledBackgroundMatchesThePlainGrid) {
    const int cameras[][2] = {{0, 0},     {1, 1},   {19, 13},   {39, 27},       {40, 28},
                              {777, 555}, {-1, -1}, {-39, -27}, {32767, -32768}};
    for (std::size_t sheetSize : {std::size_t{kGameSheetBytes}, std::size_t{1320 * 20}}) {
        auto sheet = MakeSource(sheetSize);
        tileSheet = sheet;
        for (const auto& camera : cameras) {
            Load(MakeScreen());
            DrawTiledBackground(static_cast<std::int16_t>(camera[0]),
                                static_cast<std::int16_t>(camera[1]));
            Frame want(kFrameBytes, 0);
            const int ox = (camera[0] % 40) / 2, oy = (camera[1] % 28) / 2;
            for (int r = 0; r < 18; ++r)
                for (int c = 0; c < 17; ++c)
                    ReferenceBlit(want, false, c * 20 - ox, r * 14 - oy, 20, 14, 0, 1316, 20,
                                  sheet);
            ASSERT_EQ(Screen(), want) << "camera " << camera[0] << "," << camera[1];
        }
    }
}

}  // namespace
