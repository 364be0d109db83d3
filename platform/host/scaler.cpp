// Placing and scaling the window's picture.
#include "platform/host/scaler.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr int kAspectHeight = 240;  // 200 lines at the 4:3 shape of the monitor
constexpr std::uint32_t kBlack = 0xFF000000u;
// The monitor's look: from this whole scale on, a quarter of the neighbour across each
// pixel seam, and the scan lines' gaps at two thirds of the brightness.
constexpr int kCrtFirstScale = 3;
constexpr int kCrtSeamWeight = 64;
constexpr int kCrtGapWeight = 85;

// a and b mixed per 8-bit channel, weight/256 of b.
std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight) {
    const auto w = static_cast<std::uint32_t>(weight), v = 256u - w;
    const std::uint32_t rb = ((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8;
    const std::uint32_t ag = ((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// Two lines mixed into a third, weight/256 of the second, byte by byte: channels of 8 bits
// in lanes of 16, which compilers turn into vector code on any machine.
void blend_line(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                std::size_t pixels, int weight) {
    const auto* from = reinterpret_cast<const std::uint8_t*>(a);
    const auto* to = reinterpret_cast<const std::uint8_t*>(b);
    auto* mixed = reinterpret_cast<std::uint8_t*>(out);
    const auto w = static_cast<std::uint16_t>(weight), v = static_cast<std::uint16_t>(256 - weight);
    for (std::size_t i = 0; i < pixels * 4; ++i)
        mixed[i] = static_cast<std::uint8_t>((from[i] * v + to[i] * w) >> 8);
}

bool runs_vector_loops(Loops loops) {
    if constexpr (ZANTO_SCALER_AVX512)
        return loops == Loops::Fastest && avx512::available();
    else
        return false;
}

}  // namespace

PixelRect place_picture(int width, int height, const PictureLayout& layout) {
    const int shape_w = vga::kWidth, shape_h = layout.aspect ? kAspectHeight : vga::kHeight;
    int w = 0, h = 0;
    if (const int k = std::min(width / shape_w, height / shape_h); layout.integer && k >= 1) {
        w = k * shape_w;
        h = k * shape_h;
    } else if (static_cast<long>(width) * shape_h <= static_cast<long>(height) * shape_w) {
        // As wide as the output, in the picture's shape.
        w = width;
        h = static_cast<int>(static_cast<long>(width) * shape_h / shape_w);
    } else {
        h = height;
        w = static_cast<int>(static_cast<long>(height) * shape_w / shape_h);
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

Scaler::Scaler(int width, int height, const PictureLayout& layout, Loops loops)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      picture_(place_picture(width_, height_, layout)),
      columns_(taps(vga::kWidth, picture_.w, layout.filter)),
      rows_(taps(vga::kHeight, picture_.h, layout.filter)),
      line_(static_cast<std::size_t>(picture_.w)),
      next_line_(static_cast<std::size_t>(picture_.w)) {
    const int k = picture_.w / vga::kWidth;
    repeat_ = k >= 1 && picture_.w == k * vga::kWidth ? k : 0;
    if (repeat_ != 0)
        for (std::size_t c = 0; c < columns_.size(); ++c)
            if (columns_[c].weight != 0 || columns_[c].index != static_cast<int>(c) / k)
                repeat_ = 0;
    if (repeat_ != 0 && runs_vector_loops(loops)) {
        vector_.emplace(repeat_);
    }
    crt_ = layout.filter == Filter::Crt && repeat_ >= kCrtFirstScale;
    if (crt_ && !vector_) {
        crt_lines_.nearest.resize(line_.size());
        crt_lines_.across.resize(line_.size());
        crt_lines_.black.assign(line_.size(), kBlack);
    }
}

std::vector<Scaler::Tap> Scaler::taps(int source, int target, Filter filter) {
    std::vector<Tap> out(static_cast<std::size_t>(target));
    // Sharp-bilinear samples the picture scaled up by the largest whole factor that fits.
    const long k = std::max(1, target / source);
    for (int j = 0; j < target; ++j) {
        Tap& tap = out[static_cast<std::size_t>(j)];
        // The centre of output pixel j, in 1/(2 * target) source pixels: (2j + 1) * source.
        const long centre = (2L * j + 1) * source;
        if (filter != Filter::SharpBilinear) {
            tap.index = static_cast<int>(centre / (2L * target));
            continue;
        }
        // In the scaled-up picture, in 1/(2 * target) of its pixels, less half a pixel.
        const long p = centre * k - target;
        if (p < 0) continue;
        const long p0 = p / (2L * target);
        const long fraction = p - p0 * 2L * target;
        const long a = p0 / k, b = (p0 + 1) / k;
        tap.index = static_cast<int>(std::min<long>(a, source - 1));
        if (b != a && b < source) tap.weight = static_cast<int>(fraction * 256 / (2L * target));
    }
    return out;
}

namespace {

// Each source pixel k times, for the whole multiples from 3 (pair_row draws 1 and 2), with
// k known to the compiler so that the stores unroll. The output of two source pixels is
// stored in 16-byte runs of one colour where k is even, pixel by pixel otherwise.
template <int k>
void repeat_row(const std::uint8_t* source, const ArgbPalette& palette, std::uint32_t* row) {
    static_assert(k >= 3);
    for (int x = 0; x < vga::kWidth; x += 2, row += 2 * k) {
        const std::uint32_t a = palette[source[x]], b = palette[source[x + 1]];
        if constexpr (k % 2 == 0) {
            const std::array<std::uint32_t, 4> aa = {a, a, a, a}, bb = {b, b, b, b};
            for (int r = 0; r + 4 <= k; r += 4) {
                std::memcpy(row + r, aa.data(), sizeof aa);
                std::memcpy(row + k + r, bb.data(), sizeof bb);
            }
            if constexpr (k % 4 == 2) {
                std::memcpy(row + k - 2, aa.data(), sizeof(std::uint32_t) * 2);
                std::memcpy(row + 2 * k - 2, bb.data(), sizeof(std::uint32_t) * 2);
            }
        } else {
            for (int i = 0; i < 2 * k; ++i) row[i] = i < k ? a : b;
        }
    }
}

}  // namespace

void Scaler::draw_source(const std::uint8_t* source, const ArgbPalette& palette,
                         std::uint32_t* row) {
    if constexpr (ZANTO_SCALER_AVX512) {
        if (vector_) return avx512::repeat(source, planes_, *vector_, row);
    }
    scale_row(source, palette, row);
}

void Scaler::scale_row(const std::uint8_t* source, const ArgbPalette& palette,
                       std::uint32_t* row) const {
    switch (repeat_) {
        case 1:
        case 2:
            return pair_row(source, row);
        case 3:
            return repeat_row<3>(source, palette, row);
        case 4:
            return repeat_row<4>(source, palette, row);
        case 5:
            return repeat_row<5>(source, palette, row);
        case 6:
            return repeat_row<6>(source, palette, row);
        default:
            break;
    }
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Tap& tap = columns_[c];
        const std::uint32_t a = palette[source[tap.index]];
        row[c] = tap.weight == 0 ? a : blend(a, palette[source[tap.index + 1]], tap.weight);
    }
}

// Two source pixels at a time through the table of every pair of colours, at the sizes where
// the stores are cheap and the palette's loads are what a row costs: one load for two
// pixels, and 16-byte stores.
void Scaler::pair_row(const std::uint8_t* source, std::uint32_t* row) const {
    // The table's index of the two source pixels from x on.
    const auto pair = [source](int x) {
        return static_cast<std::size_t>(source[x]) | static_cast<std::size_t>(source[x + 1]) << 8;
    };
    if (repeat_ == 1) {
        for (int x = 0; x < vga::kWidth; x += 4, row += 4) {
            const std::array<PixelPair, 2> four = {pairs_[pair(x)], pairs_[pair(x + 2)]};
            std::memcpy(row, four.data(), sizeof four);
        }
        return;
    }
    for (int x = 0; x < vga::kWidth; x += 2, row += 4) {
        const PixelPair two = pairs_[pair(x)];
        const std::array<std::uint32_t, 4> doubled = {two.first, two.first, two.second, two.second};
        std::memcpy(row, doubled.data(), sizeof doubled);
    }
}

void Scaler::update_tables(const ArgbPalette& palette) {
    if (vector_) {
        if (palette != planes_palette_) {
            planes_ = avx512::planes(palette);
            planes_palette_ = palette;
        }
        return;
    }
    if (repeat_ != 1 && repeat_ != 2) return;
    if (pairs_.empty()) {
        pairs_.resize(std::size_t{1} << 16);
        for (std::size_t i = 0; i < pairs_.size(); ++i)
            pairs_[i] = {palette[i & 0xFF], palette[i >> 8]};
        pair_palette_ = palette;
        return;
    }
    // A frame changes a few colours at most (the game's twinkling and water), so only the
    // pairs with a changed colour are made again.
    for (std::size_t c = 0; c < palette.size(); ++c) {
        if (palette[c] == pair_palette_[c]) continue;
        pair_palette_[c] = palette[c];
        for (std::size_t other = 0; other < palette.size(); ++other) {
            pairs_[c | other << 8].first = palette[c];
            pairs_[other | c << 8].second = palette[c];
        }
    }
}

// The monitor's look along a row, lit and as a scan line's gap: each source pixel repeat_
// times as nearest-neighbour draws it, mixed a quarter of the way to the line of the
// colours across the seams (the pixel's own colour away from them), then that line at two
// thirds. Whole lines are mixed at a time, which compilers turn into vector code.
void Scaler::crt_row(const std::uint8_t* source, const ArgbPalette& palette, std::uint32_t* lit,
                     std::uint32_t* gap) {
    if constexpr (ZANTO_SCALER_AVX512) {
        if (vector_)
            return avx512::crt(source, planes_, *vector_, kCrtSeamWeight, kCrtGapWeight, lit, gap);
    }
    const int k = repeat_;
    scale_row(source, palette, crt_lines_.nearest.data());
    std::uint32_t* across = crt_lines_.across.data();
    for (int x = 0; x < vga::kWidth; ++x, across += k) {
        const std::uint32_t colour = palette[source[x]];
        across[0] = x > 0 ? palette[source[x - 1]] : colour;
        for (int i = 1; i + 1 < k; ++i) across[i] = colour;
        across[k - 1] = x + 1 < vga::kWidth ? palette[source[x + 1]] : colour;
    }
    const std::size_t pixels = crt_lines_.nearest.size();
    blend_line(crt_lines_.nearest.data(), crt_lines_.across.data(), lit, pixels, kCrtSeamWeight);
    blend_line(lit, crt_lines_.black.data(), gap, pixels, kCrtGapWeight);
}

void Scaler::draw_all(Frame frame, const ArgbPalette& palette, std::uint32_t* out, int pitch_px) {
    for (int y = 0; y < height_; ++y) {
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * pitch_px;
        if (y < picture_.y || y >= picture_.y + picture_.h) {
            std::fill(row, row + width_, kBlack);
        } else {
            std::fill(row, row + picture_.x, kBlack);
            std::fill(row + picture_.x + picture_.w, row + width_, kBlack);
        }
    }
    draw_rows(frame, palette, 0, vga::kHeight, out, pitch_px);
}

void Scaler::draw_line(const std::uint8_t* source, const ArgbPalette& palette, Rows rows) {
    // The monitor's look: the last third of the rows (one at least) are the gap.
    Rows gap{};
    if (crt_) {
        gap.count = std::max(1, rows.count / 3);
        rows.count -= gap.count;
        gap.first = rows.first + rows.pitch * rows.count;
        gap.pitch = rows.pitch;
    }
    // The first row of each is drawn and copied into the others, which is faster than
    // drawing them all, as the copies write whole lines in order.
    if (crt_)
        crt_row(source, palette, rows.first, gap.first);
    else
        draw_source(source, palette, rows.first);
    for (const Rows& same : {rows, gap})
        for (int r = 1; r < same.count; ++r)
            std::memcpy(same.first + same.pitch * r, same.first,
                        line_.size() * sizeof(std::uint32_t));
}

std::pair<int, int> Scaler::draw_rows(Frame frame, const ArgbPalette& palette, int first, int last,
                                      std::uint32_t* out, int pitch_px) {
    update_tables(palette);
    int begin = -1, end = -1;
    line_index_ = next_index_ = -1;  // the lines of another frame
    for (std::size_t j = 0; j < rows_.size();) {
        // The output rows from j on that show the same.
        const Tap& tap = rows_[j];
        std::size_t same = 1;
        while (j + same < rows_.size() && rows_[j + same].index == tap.index &&
               rows_[j + same].weight == tap.weight)
            ++same;
        const int top = tap.index, bottom = tap.weight == 0 ? tap.index : tap.index + 1;
        if (bottom < first || top >= last) {
            j += same;
            continue;
        }
        const int y = picture_.y + static_cast<int>(j);
        const Rows rows{out + static_cast<std::ptrdiff_t>(y) * pitch_px + picture_.x, pitch_px,
                        static_cast<int>(same)};
        const std::uint8_t* source = frame.data() + tap.index * vga::kWidth;
        if (tap.weight == 0) {
            draw_line(source, palette, rows);
        } else {
            // Rows are drawn top to bottom, so the lower line of one blend is often the
            // upper line of the next: the two scaled lines are kept while they serve.
            if (line_index_ != tap.index) {
                if (next_index_ == tap.index) {
                    line_.swap(next_line_);
                    std::swap(line_index_, next_index_);
                } else {
                    draw_source(source, palette, line_.data());
                    line_index_ = tap.index;
                }
            }
            if (next_index_ != tap.index + 1) {
                draw_source(source + vga::kWidth, palette, next_line_.data());
                next_index_ = tap.index + 1;
            }
            for (int r = 0; r < rows.count; ++r) {
                std::uint32_t* row = rows.first + rows.pitch * r;
                if constexpr (ZANTO_SCALER_AVX512) {
                    if (vector_) {
                        avx512::blend(line_.data(), next_line_.data(), row, line_.size(),
                                      tap.weight);
                        continue;
                    }
                }
                blend_line(line_.data(), next_line_.data(), row, line_.size(), tap.weight);
            }
        }
        if (begin < 0) begin = y;
        end = y + rows.count;
        j += same;
    }
    if (begin < 0) return {0, 0};
    return {begin, end};
}

}  // namespace host
