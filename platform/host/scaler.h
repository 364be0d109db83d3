// The window's picture without SDL: where the 320 x 200 screen sits in the window, and
// video memory turned through the palette into the window's pixels, scaled nearest-
// neighbour, sharp-bilinear or with the monitor's look, in one pass.
//
// The VGA's 320 x 200 mode filled a 4:3 monitor, so each pixel was 1.2 times as tall as
// wide; with aspect correction the picture is 320 x 240 in shape. Integer scaling keeps
// every pixel the same size (whole multiples of 320 x 240, or of 320 x 200 without the
// correction), with black borders around. Sharp-bilinear is for sizes that are no whole
// multiple (a fullscreen display): pixels stay sharp squares and only the seams where a
// source pixel is cut are blended, as if the picture were scaled up by a whole number with
// nearest-neighbour and then down to the window's size with bilinear filtering. The
// monitor's look (Filter::Crt), at whole scales of 3 and up (nearest below them), darkens
// the last third of each source row's lines to two thirds, as the gaps between a CRT's
// scan lines, and blends a quarter of the neighbour into the columns beside each seam.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/scaler_avx512.h"
#include "platform/pc/vga.h"

namespace host {

struct PictureLayout {
    bool aspect = true;   // 320 x 200 shown as 4:3
    bool integer = true;  // whole multiples only, when at least one fits
    Filter filter = Filter::Nearest;
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// The picture's rectangle, centred in an output of width x height pixels.
PixelRect place_picture(int width, int height, const PictureLayout& layout);

using Frame = std::span<const std::uint8_t, vga::kMemoryBytes>;   // video memory
using ArgbPalette = std::array<std::uint32_t, vga::kDacEntries>;  // the DAC, 0xAARRGGBB

// Which inner loops draw: the fastest this CPU runs (AVX-512 where it has it), or the
// portable ones, which tests compare with them.
enum class Loops { Fastest, Portable };

// Draws 320 x 200 frames into an output of a fixed size; one per window size. out points
// at the output's first pixel, rows pitch_px pixels apart.
class Scaler {
  public:
    Scaler(int width, int height, const PictureLayout& layout, Loops loops = Loops::Fastest);

    const PixelRect& picture() const { return picture_; }

    // Writes the whole output: black borders and the picture.
    void draw_all(Frame frame, const ArgbPalette& palette, std::uint32_t* out, int pitch_px);

    // Redraws what source rows first..last-1 show; returns the output rows written, as
    // {first, end}. Borders are left as they are.
    std::pair<int, int> draw_rows(Frame frame, const ArgbPalette& palette, int first, int last,
                                  std::uint32_t* out, int pitch_px);

  private:
    // An output column or row: source index i and the weight (0..256) of i + 1 beside it.
    struct Tap {
        int index = 0;
        int weight = 0;
    };
    static std::vector<Tap> taps(int source, int target, Filter filter);
    // Where a line is drawn: count rows from first, pitch pixels apart.
    struct Rows {
        std::uint32_t* first = nullptr;
        int pitch = 0;
        int count = 0;
    };
    // One source row into the rows that show it unblended: nearest, or the monitor's look
    // with its last rows as the scan line's gap.
    void draw_line(const std::uint8_t* source, const ArgbPalette& palette, Rows rows);
    // One source row, unblended, into one row: by the fastest loops there are for it.
    void draw_source(const std::uint8_t* source, const ArgbPalette& palette, std::uint32_t* row);
    void scale_row(const std::uint8_t* source, const ArgbPalette& palette,
                   std::uint32_t* row) const;
    void pair_row(const std::uint8_t* source, std::uint32_t* row) const;
    void crt_row(const std::uint8_t* source, const ArgbPalette& palette, std::uint32_t* lit,
                 std::uint32_t* gap);
    // Brings the tables the rows are drawn with up to the palette.
    void update_tables(const ArgbPalette& palette);

    int width_, height_;
    PixelRect picture_;
    std::vector<Tap> columns_, rows_;
    int repeat_ = 0;    // each source pixel this many times across, or 0: by the column taps
    bool crt_ = false;  // the monitor's look, at this scale
    struct CrtLines {
        std::vector<std::uint32_t> nearest, across, black;  // a row as drawn, across its seams
    } crt_lines_;
    std::vector<std::uint32_t> line_, next_line_;  // scaled source rows, for blending
    int line_index_ = -1, next_index_ = -1;        // which rows they are, -1 none
    // Two source pixels' colours, in the order they are drawn, for each pair of indices
    // (first | second << 8), and the palette the table was made from.
    struct PixelPair {
        std::uint32_t first, second;
    };
    std::vector<PixelPair> pairs_;
    ArgbPalette pair_palette_{};
    // The AVX-512 loops, at whole multiples on a CPU that has them: how they repeat a row
    // (none when they do not draw), the palette's tables and the palette they were made from.
    std::optional<avx512::Repeat> vector_;
    avx512::Planes planes_;
    ArgbPalette planes_palette_{};
};

}  // namespace host
