// Where the window's picture sits and how its pixels are scaled: 4:3, integer multiples,
// black borders, nearest-neighbour, sharp-bilinear and the monitor's look, and redrawing
// changed rows only; each drawn by the fastest loops this CPU runs and by the portable ones.
#include "platform/host/scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using host::Filter;
using host::PictureLayout;
using host::PixelRect;

constexpr std::uint32_t kBlack = 0xFF000000u;

// The place of pixel (x, y) in a picture `width` pixels wide, stored row by row.
std::size_t pixel_index(int x, int y, int width) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x);
}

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
    const Case cases[] = {
        {320, 240, layout(true, true), {0, 0, 320, 240}},
        {640, 480, layout(true, true), {0, 0, 640, 480}},
        {1920, 1080, layout(true, true), {320, 60, 1280, 960}},  // 4 times, not 4.5
        {1000, 700, layout(true, true), {180, 110, 640, 480}},
        {1000, 700, layout(true, false), {33, 0, 933, 700}},  // as tall as it goes
        {1600, 700, layout(true, false), {333, 0, 933, 700}},
        {1000, 1000, layout(true, false), {0, 125, 1000, 750}},  // as wide as it goes
        {640, 400, layout(false, true), {0, 0, 640, 400}},       // square pixels
        {640, 480, layout(false, true), {0, 40, 640, 400}},
        {200, 150, layout(true, true), {0, 0, 200, 150}},  // smaller than one multiple
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::place_picture(c.width, c.height, c.layout), c.expected)
            << c.width << "x" << c.height << " aspect " << c.layout.aspect << " integer "
            << c.layout.integer;
    }
}

struct Output {
    int width, height;
    std::vector<std::uint32_t> pixels;
    Output(int w, int h, std::uint32_t fill = 0x12345678u)
        : width(w),
          height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
    std::uint32_t at(int x, int y) const { return pixels[pixel_index(x, y, width)]; }
    std::uint32_t* data() { return pixels.data(); }
};

using Frame = std::array<std::uint8_t, vga::kMemoryBytes>;

// Palette entry i is colour i + 1, so that no entry is the borders' black.
host::ArgbPalette counting_palette() {
    host::ArgbPalette palette;
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i + 1);
    return palette;
}

// Which source pixel each output pixel shows, as x + 1000 * y (-1 on the borders): the
// frame is drawn three times, with each byte of that number as the palette index.
std::vector<int> sources(int width, int height, const PictureLayout& l, host::Loops loops) {
    std::vector<int> shown(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int byte = 0; byte < 3; ++byte) {
        Frame frame;
        for (int y = 0; y < vga::kHeight; ++y)
            for (int x = 0; x < vga::kWidth; ++x)
                frame[static_cast<std::size_t>(y * 320 + x)] =
                    static_cast<std::uint8_t>((x + 1000 * y) >> (8 * byte));
        Output out(width, height);
        host::Scaler(width, height, l, loops)
            .draw_all(frame, counting_palette(), out.data(), width);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const int value = static_cast<int>(out.pixels[i] & 0xFFFFFF) - 1;
            shown[i] = value < 0 ? -1 : shown[i] | value << (8 * byte);
        }
    }
    return shown;
}

std::string loop_name(host::Loops loops) {
    return loops == host::Loops::Fastest ? "Fastest" : "Portable";
}

// The scaler's tests, once with each set of loops.
class Scaler : public ::testing::TestWithParam<host::Loops> {
  protected:
    host::Scaler make(int width, int height, const PictureLayout& l) const {
        return host::Scaler(width, height, l, GetParam());
    }
    std::vector<int> sources(int width, int height, const PictureLayout& l) const {
        return ::sources(width, height, l, GetParam());
    }
};

TEST_P(Scaler, IntegerScaleRepeatsEachPixelWithBlackBorders) {
    const int w = 1920, h = 1080;
    const auto shown = sources(w, h, layout(true, true));
    auto at = [&](int x, int y) { return shown[pixel_index(x, y, w)]; };
    EXPECT_EQ(at(0, 0), -1);
    EXPECT_EQ(at(319, 500), -1);    // left border
    EXPECT_EQ(at(1600, 500), -1);   // right border
    EXPECT_EQ(at(1000, 59), -1);    // top border
    EXPECT_EQ(at(1000, 1020), -1);  // bottom border
    EXPECT_EQ(at(320, 60), 0);
    EXPECT_EQ(at(323, 60), 0);
    EXPECT_EQ(at(324, 60), 1);
    EXPECT_EQ(at(327, 64), 1);
    EXPECT_EQ(at(1599, 1019), 319 + 1000 * 199);

    // The borders are black, the picture its palette's colours.
    Frame frame{};
    Output out(w, h);
    make(w, h, layout(true, true)).draw_all(frame, counting_palette(), out.data(), w);
    EXPECT_EQ(out.at(0, 0), kBlack);
    EXPECT_EQ(out.at(320, 60), 0xFF000001u);
}

// One scaler drawing frame after frame while the palette changes (a colour, a range as the
// game's cycles rotate them, all of them as a fade, all with other alphas): each frame shows the
// palette it was drawn with, pixel for pixel as the plain conversion gives it.
TEST_P(Scaler, EachFrameShowsItsOwnPalette) {
    Frame frame;
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>((i * 7 + i / 320 * 13) & 0xFF);
    for (int k = 1; k <= 5; ++k) {
        const int w = 320 * k, h = 200 * k;
        auto scaler = make(w, h, layout(false, true));
        host::ArgbPalette palette = counting_palette();
        for (int change = 0; change < 5; ++change) {
            if (change == 1) palette[7] = 0xFF00FF00u;
            if (change == 2)
                std::rotate(palette.begin() + 80, palette.begin() + 81, palette.begin() + 96);
            if (change == 3)
                for (auto& colour : palette) colour = (colour ^ 0x00FFFFFFu) | 0xFF000000u;
            if (change == 4)  // colours of every alpha, which the DAC never gives
                for (std::size_t i = 0; i < palette.size(); ++i)
                    palette[i] = static_cast<std::uint32_t>(i * 0x9E3779B9u);
            Output out(w, h);
            scaler.draw_all(frame, palette, out.data(), w);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (out.at(x, y) != palette[frame[pixel_index(x / k, y / k, 320)]]) ++wrong;
            EXPECT_EQ(wrong, 0) << "scale " << k << " change " << change;
        }
    }
}

// The monitor's look against a plain loop of its rule: at whole scales of 3 and up each
// source pixel's outer columns take a quarter of the neighbour across the seam, and the last
// third (a line at least) of each source row's lines is darkened to two thirds; below
// scale 3 it is nearest-neighbour.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        mixed |= ((ca * (256 - weight) + cb * weight) >> 8) << shift;
    }
    return mixed;
}

TEST_P(Scaler, CrtShowsScanLinesAndSoftSeamsFromScaleThree) {
    Frame frame;
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>((i * 5 + i / 320 * 11) & 0xFF);
    host::ArgbPalette palette;
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010307u);
    const auto colour = [&](int x, int y) { return palette[frame[pixel_index(x, y, 320)]]; };
    for (bool aspect : {false, true}) {
        for (int k = 1; k <= 5; ++k) {
            const int w = 320 * k, h = (aspect ? 240 : 200) * k;
            Output out(w, h);
            make(w, h, layout(aspect, true, Filter::Crt)).draw_all(frame, palette, out.data(), w);
            // Each output row's source line, as nearest-neighbour takes it.
            std::vector<int> line(static_cast<std::size_t>(h));
            for (int y = 0; y < h; ++y)
                line[static_cast<std::size_t>(y)] = (2 * y + 1) * vga::kHeight / (2 * h);
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                const int source_y = line[static_cast<std::size_t>(y)];
                int first = y, end = y;
                while (first > 0 && line[static_cast<std::size_t>(first - 1)] == source_y) --first;
                while (end < h && line[static_cast<std::size_t>(end)] == source_y) ++end;
                const bool dark = k >= 3 && y >= end - std::max(1, (end - first) / 3);
                for (int x = 0; x < w; ++x) {
                    const int source_x = x / k, column = x % k;
                    std::uint32_t expected = colour(source_x, source_y);
                    if (k >= 3 && column == 0 && source_x > 0)
                        expected = mix(expected, colour(source_x - 1, source_y), 64);
                    if (k >= 3 && column == k - 1 && source_x < 319)
                        expected = mix(expected, colour(source_x + 1, source_y), 64);
                    if (dark) expected = mix(expected, 0xFF000000u, 85);
                    if (out.at(x, y) != expected) ++wrong;
                }
            }
            EXPECT_EQ(wrong, 0) << "scale " << k << " aspect " << aspect;
        }
    }
}

// Every pixel at every whole multiple, with and without the 4:3 shape: source column
// x / k, and the line whose band of the picture's height holds the row's centre.
TEST_P(Scaler, WholeMultiplesShowTheirSourcePixelEverywhere) {
    for (bool aspect : {true, false}) {
        for (int k = 1; k <= 6; ++k) {
            const int w = 320 * k, h = (aspect ? 240 : 200) * k;
            const auto shown = sources(w, h, layout(aspect, true));
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                const int line = (2 * y + 1) * vga::kHeight / (2 * h);
                for (int x = 0; x < w; ++x)
                    if (shown[pixel_index(x, y, w)] != x / k + 1000 * line) ++wrong;
            }
            EXPECT_EQ(wrong, 0) << "scale " << k << " aspect " << aspect;
        }
    }
}

TEST_P(Scaler, AspectShowsEveryLineOneOrTwoTimesTallerInOrder) {
    for (int scale : {1, 2, 3, 5}) {
        const int w = 320 * scale, h = 240 * scale;
        const auto shown = sources(w, h, layout(true, true));
        std::vector<int> rows(vga::kHeight, 0);
        int previous = -1;
        for (int y = 0; y < h; ++y) {
            const int line = shown[pixel_index(0, y, w)] / 1000;
            EXPECT_GE(line, previous) << "scale " << scale << " row " << y;
            previous = line;
            ++rows[static_cast<std::size_t>(line)];
        }
        for (int line = 0; line < vga::kHeight; ++line) {
            EXPECT_GE(rows[static_cast<std::size_t>(line)], scale) << scale << " " << line;
            EXPECT_LE(rows[static_cast<std::size_t>(line)], 2 * scale) << scale << " " << line;
        }
    }
}

TEST_P(Scaler, NearestAtOtherSizesTakesWholeSourcePixelsInOrder) {
    const int w = 1000, h = 700;
    const auto shown = sources(w, h, layout(true, false));
    const PixelRect p = host::place_picture(w, h, layout(true, false));
    auto at = [&](int x, int y) { return shown[pixel_index(x, y, w)]; };
    for (int y = p.y; y < p.y + p.h; y += 7) {
        for (int x = p.x + 1; x < p.x + p.w; ++x) {
            const int step = at(x, y) % 1000 - at(x - 1, y) % 1000;
            ASSERT_TRUE(step == 0 || step == 1) << x << "," << y;
        }
    }
    EXPECT_EQ(at(p.x, p.y), 0);
    EXPECT_EQ(at(p.x + p.w - 1, p.y), 319);
    EXPECT_EQ(at(p.x, p.y + p.h - 1), 199000);
    EXPECT_EQ(at(p.x - 1, p.y), -1);
}

// A frame of varied indices, each row a little different.
Frame varied_frame() {
    Frame frame;
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    return frame;
}

TEST_P(Scaler, SharpBilinearAtAWholeMultipleIsNearest) {
    const Frame frame = varied_frame();
    Output nearest(640, 400), sharp(640, 400);
    make(640, 400, layout(false, true)).draw_all(frame, counting_palette(), nearest.data(), 640);
    make(640, 400, layout(false, true, Filter::SharpBilinear))
        .draw_all(frame, counting_palette(), sharp.data(), 640);
    EXPECT_EQ(nearest.pixels, sharp.pixels);
}

TEST_P(Scaler, SharpBilinearBlendsOnlyTheSeams) {
    // Left half red, right half blue: at 1000 pixels across only the columns at the cut
    // between the halves mix the two, keeping the alpha and the sum of the channels.
    Frame frame;
    for (int y = 0; y < vga::kHeight; ++y)
        for (int x = 0; x < vga::kWidth; ++x)
            frame[static_cast<std::size_t>(y * 320 + x)] = x < 160 ? 1 : 2;
    host::ArgbPalette palette{};
    palette[1] = 0xFFFF0000u;
    palette[2] = 0xFF0000FFu;
    Output out(1000, 625);
    auto scaler = make(out.width, out.height, layout(false, false, Filter::SharpBilinear));
    scaler.draw_all(frame, palette, out.data(), out.width);
    ASSERT_EQ(scaler.picture(), (PixelRect{0, 0, 1000, 625}));
    std::set<int> mixed;
    for (int x = 0; x < out.width; ++x) {
        const std::uint32_t pixel = out.at(x, 300);
        if (pixel == palette[1] || pixel == palette[2]) continue;
        mixed.insert(x);
        EXPECT_EQ(pixel >> 24, 0xFFu);
        EXPECT_EQ((pixel >> 8) & 0xFF, 0u);
        EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF) + static_cast<int>(pixel & 0xFF), 255,
                    1);
    }
    // Output pixels 499 and 500 straddle the cut between source pixels 159 and 160.
    EXPECT_EQ(mixed, (std::set<int>{499, 500}));
    EXPECT_EQ(out.at(498, 0), palette[1]);
    EXPECT_EQ(out.at(501, 624), palette[2]);
}

TEST_P(Scaler, SharpBilinearMixesNeighbouringLines) {
    // Line y has index y: between two lines an output row is a mix of their colours.
    Frame frame;
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i / 320);
    host::ArgbPalette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = 0xFF000000u | static_cast<std::uint32_t>(i % 2 == 0 ? 0xFF0000 : 0x0000FF);
    Output out(1000, 750);
    make(out.width, out.height, layout(true, false, Filter::SharpBilinear))
        .draw_all(frame, palette, out.data(), out.width);
    int mixed = 0, pure = 0;
    for (int y = 0; y < out.height; ++y) {
        const std::uint32_t pixel = out.at(500, y);
        (pixel == 0xFFFF0000u || pixel == 0xFF0000FFu ? pure : mixed) += 1;
    }
    // 3.75 rows a line, scaled up 3 times first: the rows within one scaled-up pixel
    // (1.25 rows) of a cut between lines mix, a third of them; nearest would mix none.
    EXPECT_GE(mixed, 200);
    EXPECT_LE(mixed, 260);
    EXPECT_GE(pure, 490);
}

TEST_P(Scaler, DrawRowsWritesOnlyTheRowsThatShowTheChangedLines) {
    Frame frame = varied_frame();
    const auto palette = counting_palette();
    Output out(640, 480);
    auto scaler = make(out.width, out.height, layout(true, true));
    scaler.draw_all(frame, palette, out.data(), out.width);
    const auto before = out.pixels;
    frame[10 * 320 + 5] = 200;
    // Rows 24 and 25 show line 10 at twice 1.2 times its height.
    const auto [begin, end] = scaler.draw_rows(frame, palette, 10, 11, out.data(), out.width);
    EXPECT_EQ(begin, 24);
    EXPECT_EQ(end, 26);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const bool changed = y >= 24 && y < 26 && x >= 10 && x < 12;
            const std::size_t at = pixel_index(x, y, out.width);
            if (changed) {
                ASSERT_EQ(out.pixels[at], palette[200]) << x << "," << y;
            } else {
                ASSERT_EQ(out.pixels[at], before[at]) << x << "," << y;
            }
        }
    }
}

TEST_P(Scaler, DrawRowsOfNothingWritesNothing) {
    const Frame frame = varied_frame();
    Output out(640, 480);
    auto scaler = make(out.width, out.height, layout(true, true));
    EXPECT_EQ(scaler.draw_rows(frame, counting_palette(), 50, 50, out.data(), out.width),
              (std::pair<int, int>{0, 0}));
    for (std::uint32_t pixel : out.pixels) ASSERT_EQ(pixel, 0x12345678u);
}

TEST_P(Scaler, WritesWithinARowPitchLongerThanTheOutput) {
    const Frame frame = varied_frame();
    const int pitch = 700;
    Output out(pitch, 480);
    make(640, 480, layout(true, true)).draw_all(frame, counting_palette(), out.data(), pitch);
    for (int y = 0; y < 480; ++y)
        for (int x = 640; x < pitch; ++x) ASSERT_EQ(out.at(x, y), 0x12345678u);
    EXPECT_EQ(out.at(639, 479), counting_palette()[frame[vga::kMemoryBytes - 1]]);
}

INSTANTIATE_TEST_SUITE_P(Loops, Scaler,
                         ::testing::Values(host::Loops::Fastest, host::Loops::Portable),
                         [](const ::testing::TestParamInfo<host::Loops>& loops) {
                             return loop_name(loops.param);
                         });

}  // namespace

namespace host {
// gtest names the loops in its messages.
void PrintTo(Loops loops, std::ostream* out) {
    *out << loop_name(loops);
}
}  // namespace host
