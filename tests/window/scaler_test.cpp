// Where the window's picture sits and how its pixels are scaled: 4:3, integer multiples,
// black borders, nearest-neighbour and sharp-bilinear, and redrawing changed rows only.
#include "platform/sdl_scaler.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace {

using host::Filter;
using host::PictureLayout;
using host::PixelRect;
using host::Scaler;

// Opaque black, which every border check expects. Pixel (0, 0) of numbered_frame has this same
// value, so in tests using that frame the first source pixel and a border look alike, and its
// neighbour frame[1] tells them apart.
constexpr std::uint32_t kBlack = 0xFF000000u;

PictureLayout layout(bool aspect, bool integer, Filter filter = Filter::Nearest) {
    PictureLayout l;
    l.aspect = aspect;
    l.integer = integer;
    l.filter = filter;
    return l;
}

TEST(PlacePicture, FitsTheShapeCentredWithBorders) {
    struct Case {
        int width, height;
        PictureLayout layout;
        PixelRect expected;
    };
    // The offsets are half the leftover space, rounded down: 700 rows allow 700 * 4 / 3 = 933
    // columns, and (1000 - 933) / 2 gives 33. The last case has no room for 320 x 240, so it fills
    // the window by a fraction although integer scaling is asked for.
    const Case cases[] = {
        {320, 240, layout(true, true), {0, 0, 320, 240}},
        {640, 480, layout(true, true), {0, 0, 640, 480}},
        {1920, 1080, layout(true, true), {320, 60, 1280, 960}},  // 4 times, not 4.5
        {1000, 700, layout(true, true), {180, 110, 640, 480}},
        {1000, 700, layout(true, false), {33, 0, 933, 700}},      // as tall as it goes
        {1600, 700, layout(true, false), {333, 0, 933, 700}},
        {1000, 1000, layout(true, false), {0, 125, 1000, 750}},   // as wide as it goes
        {640, 400, layout(false, true), {0, 0, 640, 400}},        // square pixels
        {640, 480, layout(false, true), {0, 40, 640, 400}},
        {200, 150, layout(true, true), {0, 0, 200, 150}},         // smaller than one multiple
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::place_picture(c.width, c.height, c.layout), c.expected)
            << c.width << "x" << c.height << " aspect " << c.layout.aspect << " integer "
            << c.layout.integer;
    }
}

// A frame whose pixel (x, y) has colour index-like value x + 1000 * y.
std::array<std::uint32_t, vga::kMemoryBytes> numbered_frame() {
    // The step of 1000 exceeds the 320 columns, so each pixel's value is unique and names its own
    // column and line. The largest, 319 + 199000 = 199319, fits in the low 24 bits and leaves the
    // alpha at 0xFF.
    std::array<std::uint32_t, vga::kMemoryBytes> frame{};
    for (int y = 0; y < vga::kHeight; ++y)
        for (int x = 0; x < vga::kWidth; ++x)
            frame[static_cast<std::size_t>(y * vga::kWidth + x)] =
                0xFF000000u | static_cast<std::uint32_t>(x + 1000 * y);
    return frame;
}

// A target buffer whose width is also its row pitch. The default fill has alpha 0x12, which no
// frame or border colour here has, so a pixel the scaler never wrote can be recognised.
struct Output {
    int width, height;
    std::vector<std::uint32_t> pixels;
    Output(int w, int h, std::uint32_t fill = 0x12345678u)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t* data() { return pixels.data(); }
};

int source_x(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFFFFFF) % 1000; }
int source_y(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFFFFFF) / 1000; }

TEST(Scaler, IntegerScaleRepeatsEachPixelWithBlackBorders) {
    const auto frame = numbered_frame();
    Output out(1920, 1080);
    Scaler scaler(out.width, out.height, layout(true, true));
    scaler.draw_all(frame, out.data(), out.width);
    EXPECT_EQ(out.at(0, 0), kBlack);
    // The picture is 1280 x 960 at (320, 60), so column 319 is the last of the left border and
    // column 1600 the first of the right one; rows 59 and 1020 are their counterparts above and
    // below.
    EXPECT_EQ(out.at(319, 500), kBlack);    // left border
    EXPECT_EQ(out.at(1600, 500), kBlack);   // right border
    EXPECT_EQ(out.at(1000, 59), kBlack);    // top border
    EXPECT_EQ(out.at(1000, 1020), kBlack);  // bottom border
    EXPECT_EQ(out.at(320, 60), frame[0]);
    // At 4 times, source pixel 0 covers columns 320 to 323 and pixel 1 starts at 324.
    EXPECT_EQ(out.at(323, 60), frame[0]);
    EXPECT_EQ(out.at(324, 60), frame[1]);
    EXPECT_EQ(out.at(1599, 1019), frame[vga::kMemoryBytes - 1]);
}

TEST(Scaler, AspectShowsEveryLineOneOrTwoTimesTallerInOrder) {
    const auto frame = numbered_frame();
    // The 200 lines share 240 * scale rows, 1.2 * scale each. At scale 1 some lines must appear
    // twice and the others once; at scale 5 the average is 6 rows, within the limits of 5 and 10.
    for (int scale : {1, 2, 3, 5}) {
        Output out(320 * scale, 240 * scale);
        Scaler scaler(out.width, out.height, layout(true, true));
        scaler.draw_all(frame, out.data(), out.width);
        std::vector<int> shown(vga::kHeight, 0);
        int previous = -1;
        for (int y = 0; y < out.height; ++y) {
            const int line = source_y(out.at(0, y));
            EXPECT_GE(line, previous) << "scale " << scale << " row " << y;
            previous = line;
            ++shown[static_cast<std::size_t>(line)];
        }
        for (int line = 0; line < vga::kHeight; ++line) {
            // The lower limit also proves that no line is dropped, which the order check above
            // would not notice.
            EXPECT_GE(shown[static_cast<std::size_t>(line)], scale) << scale << " " << line;
            EXPECT_LE(shown[static_cast<std::size_t>(line)], 2 * scale) << scale << " " << line;
        }
    }
}

TEST(Scaler, NearestAtOtherSizesTakesWholeSourcePixels) {
    const auto frame = numbered_frame();
    Output out(1000, 700);
    Scaler scaler(out.width, out.height, layout(true, false));
    scaler.draw_all(frame, out.data(), out.width);
    const PixelRect& p = scaler.picture();
    // Only every seventh row is sampled, but each sampled row is checked across the full picture
    // width.
    for (int y = p.y; y < p.y + p.h; y += 7) {
        for (int x = p.x; x < p.x + p.w; ++x) {
            const std::uint32_t pixel = out.at(x, y);
            ASSERT_EQ(pixel, frame[static_cast<std::size_t>(source_y(pixel) * 320 + source_x(pixel))]);
        }
    }
    // The outermost picture pixels must show the outermost source pixels, so nothing is cropped at
    // the left, right or bottom.
    EXPECT_EQ(source_x(out.at(p.x, p.y)), 0);
    EXPECT_EQ(source_x(out.at(p.x + p.w - 1, p.y)), 319);
    EXPECT_EQ(source_y(out.at(p.x, p.y + p.h - 1)), 199);
}

TEST(Scaler, SharpBilinearAtAWholeMultipleIsNearest) {
    const auto frame = numbered_frame();
    Output nearest(640, 400), sharp(640, 400);
    // 640 x 400 with square pixels is exactly 2 times in both directions, so no output pixel spans
    // two source pixels and there is nothing to blend.
    Scaler(640, 400, layout(false, true)).draw_all(frame, nearest.data(), 640);
    Scaler(640, 400, layout(false, true, Filter::SharpBilinear)).draw_all(frame, sharp.data(), 640);
    EXPECT_EQ(nearest.pixels, sharp.pixels);
}

TEST(Scaler, SharpBilinearBlendsOnlyTheSeams) {
    // Left half red, right half blue: at 1000 pixels across only the columns at the cut
    // between the halves mix the two, keeping the alpha and the sum of the channels.
    std::array<std::uint32_t, vga::kMemoryBytes> frame{};
    for (int y = 0; y < vga::kHeight; ++y)
        for (int x = 0; x < vga::kWidth; ++x)
            frame[static_cast<std::size_t>(y * 320 + x)] = x < 160 ? 0xFFFF0000u : 0xFF0000FFu;
    // Both directions scale by 3.125, so the cut at source column 160 lands at 160 * 3.125 = 500,
    // between output columns 499 and 500. All lines are alike, so blending between lines cannot
    // change a colour.
    Output out(1000, 625);
    Scaler scaler(out.width, out.height, layout(false, false, Filter::SharpBilinear));
    scaler.draw_all(frame, out.data(), out.width);
    const PixelRect& p = scaler.picture();
    ASSERT_EQ(p, (PixelRect{0, 0, 1000, 625}));
    std::set<int> mixed;
    for (int x = 0; x < out.width; ++x) {
        const std::uint32_t pixel = out.at(x, 300);
        if (pixel == 0xFFFF0000u || pixel == 0xFF0000FFu) continue;
        mixed.insert(x);
        EXPECT_EQ(pixel >> 24, 0xFFu);
        EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
        // Red and blue are rounded separately, so their sum may miss 255 by one.
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF) + static_cast<int>(pixel & 0xFF), 255, 1);
    }
    // Output pixels 499 and 500 straddle the cut between source pixels 159 and 160.
    EXPECT_EQ(mixed, (std::set<int>{499, 500}));
    EXPECT_EQ(out.at(498, 0), 0xFFFF0000u);
    EXPECT_EQ(out.at(501, 624), 0xFF0000FFu);
}

TEST(Scaler, DrawRowsWritesOnlyTheRowsThatShowTheChangedLines) {
    auto frame = numbered_frame();
    Output out(640, 480);
    Scaler scaler(out.width, out.height, layout(true, true));
    scaler.draw_all(frame, out.data(), out.width);
    // The copy is taken after a full draw, so the comparison below also catches borders or
    // neighbouring rows that draw_rows should have left alone.
    const auto before = out.pixels;
    frame[10 * 320 + 5] = 0xFFABCDEFu;
    // Rows 24 and 25 show line 10 at twice 1.2 times its height.
    const auto [begin, end] = scaler.draw_rows(frame, 10, 11, out.data(), out.width);
    EXPECT_EQ(begin, 24);
    EXPECT_EQ(end, 26);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Source column 5 at 2 times covers output columns 10 and 11.
            const bool changed = y >= 24 && y < 26 && x >= 10 && x < 12;
            const std::size_t at = static_cast<std::size_t>(y) * out.width + x;
            if (changed) {
                ASSERT_EQ(out.pixels[at], 0xFFABCDEFu) << x << "," << y;
            } else {
                ASSERT_EQ(out.pixels[at], before[at]) << x << "," << y;
            }
        }
    }
}

TEST(Scaler, DrawRowsOfNothingWritesNothing) {
    const auto frame = numbered_frame();
    Output out(640, 480);
    Scaler scaler(out.width, out.height, layout(true, true));
    // An empty line range returns {0, 0} and touches no pixel. Nothing was drawn beforehand, so
    // the whole buffer must still hold the fill.
    EXPECT_EQ(scaler.draw_rows(frame, 50, 50, out.data(), out.width), (std::pair<int, int>{0, 0}));
    for (std::uint32_t pixel : out.pixels) ASSERT_EQ(pixel, 0x12345678u);
}

TEST(Scaler, WritesWithinARowPitchLongerThanTheOutput) {
    const auto frame = numbered_frame();
    const int pitch = 700;
    // The buffer is 700 pixels wide so that at() steps by the pitch, while the scaler is told 640.
    // Columns 640 to 699 are padding that must keep the fill.
    Output out(pitch, 480);
    Scaler scaler(640, 480, layout(true, true));
    scaler.draw_all(frame, out.data(), pitch);
    for (int y = 0; y < 480; ++y)
        for (int x = 640; x < pitch; ++x) ASSERT_EQ(out.at(x, y), 0x12345678u);
    EXPECT_EQ(out.at(639, 479), frame[vga::kMemoryBytes - 1]);
}

}  // namespace
