// Encoders of the data files and painters of the contact sheet, the font preview and the icons.
#include "art_output.h"

#include <algorithm>

namespace art {

namespace {

// Writes the low byte first whatever the host's byte order, as BMP fields require. Bits above the
// sixteenth are dropped.
void put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A canvas of palette indices with the few drawing operations the previews need.
class Canvas {
  public:
    Canvas(int width, int height, std::uint8_t fill)
        : w_(width),
          h_(height),
          px_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}
    // Points outside the canvas are ignored. The other drawing methods all paint through here, so
    // they may overlap an edge without checks of their own.
    void set(int x, int y, std::uint8_t c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_)
            px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
                static_cast<std::size_t>(x)] = c;
    }
    void block(int x, int y, int size, std::uint8_t c) {
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx) set(x + dx, y + dy, c);
    }
    void frame(int x, int y, int w, int h, std::uint8_t c) {
        // The width and height include the border itself, so the far sides lie at x + w - 1 and y
        // + h - 1.
        for (int i = 0; i < w; ++i) set(x + i, y, c), set(x + i, y + h - 1, c);
        for (int i = 0; i < h; ++i) set(x, y + i, c), set(x + w - 1, y + i, c);
    }
    // A tile at `scale` pixels per tile pixel; the key is skipped when `keyed`.
    void tile(int x, int y, const TilePixels& t, int scale, bool keyed, int key) {
        for (int ty = 0; ty < kTileHeight; ++ty) {
            for (int tx = 0; tx < kTileWidth; ++tx) {
                const std::uint8_t c = t[static_cast<std::size_t>(ty * kTileWidth + tx)];
                // The pixel is compared as an int, so a key outside 0 to 255 matches no pixel and
                // the tile is drawn whole.
                if (keyed && c == key) continue;
                block(x + tx * scale, y + ty * scale, scale, c);
            }
        }
    }
    // Moves the pixels out, so this must be the last call on a canvas: the size stays as it was,
    // and set would still accept coordinates for pixels that are gone. The image's transparent
    // index keeps its default of -1.
    Image take(std::vector<std::array<std::uint8_t, 3>> palette) {
        return Image{w_, h_, std::move(px_), std::move(palette)};
    }

  private:
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

// 3 x 5 digits for the tile numbers of the contact sheet; bit 2 is the left column.
constexpr std::array<std::array<std::uint8_t, 5>, 10> kDigits{{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 3, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 2, 2, 2},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
}};

// The value must not be negative, because each character of its text is used as an index into the
// ten digits. Digits advance by 4 pixels, 3 for the glyph and 1 for the gap.
void draw_number(Canvas& canvas, int x, int y, int value, std::uint8_t colour) {
    const std::string text = std::to_string(value);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto& glyph = kDigits[static_cast<std::size_t>(text[i] - '0')];
        // 4 >> col tests bits 2, 1 and 0 from left to right. The second row of digit 1 is 6,
        // binary 110, which lights the left and middle columns.
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyph[static_cast<std::size_t>(row)] & (4 >> col))
                    canvas.set(x + static_cast<int>(i) * 4 + col, y + row, colour);
    }
}

// The palette entry nearest to a colour, for the preview's own background and labels.
std::uint8_t nearest(const Palette& palette, int r, int g, int b, int avoid) {
    // Compares squared distances in RGB; -1 marks that no entry has been measured yet. On a tie
    // the lower index wins, and an `avoid` outside 0 to 255 excludes nothing.
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 256; ++i) {
        if (i == avoid) continue;
        const Rgb& e = palette.entries[static_cast<std::size_t>(i)];
        const long d = (e.r - r) * (e.r - r) + (e.g - g) * (e.g - g) + (e.b - b) * (e.b - b);
        if (best_distance < 0 || d < best_distance) best = i, best_distance = d;
    }
    return static_cast<std::uint8_t>(best);
}

// The cells of a scene's widest row.
int scene_columns(const Scene& scene) {
    // Rows may differ in length, and a scene without rows gives 0.
    std::size_t columns = 0;
    for (const auto& row : scene.cells) columns = std::max(columns, row.size());
    return static_cast<int>(columns);
}

std::vector<std::array<std::uint8_t, 3>> rgb_table(const Palette& palette) {
    std::vector<std::array<std::uint8_t, 3>> table;
    for (const Rgb& e : palette.entries) table.push_back({e.r, e.g, e.b});
    return table;
}

}  // namespace

std::vector<std::uint8_t> encode_sheet_bmp(const Palette& palette, const Sheet& sheet) {
    // The sheet is one tile wide, so its height is the sum of all tile heights.
    const auto rows = static_cast<std::uint32_t>(sheet.tiles.size() * kTileHeight);
    const std::uint32_t pixel_bytes = rows * kTileWidth;  // 20 is a multiple of 4: no padding
    std::vector<std::uint8_t> out;
    out.reserve(kBmpPixelOffset + pixel_bytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, kBmpPixelOffset + pixel_bytes);  // file size
    put32(out, 0);                              // reserved
    put32(out, kBmpPixelOffset);                // offset of the pixels
    put32(out, 40);                             // BITMAPINFOHEADER
    put32(out, kTileWidth);
    // The negative height is stored as its 32-bit two's complement: 200 rows become 0xFFFFFF38.
    put32(out, static_cast<std::uint32_t>(-static_cast<std::int32_t>(rows)));  // top-down
    put16(out, 1);                                                             // planes
    put16(out, 8);                                                             // bits per pixel
    put32(out, 0);  // BI_RGB: uncompressed
    put32(out, pixel_bytes);
    put32(out, 2835);  // 72 dots per inch, both ways
    put32(out, 2835);
    put32(out, 256);  // colours used
    put32(out, 0);    // all of them important
    // BMP colour entries are stored blue, green, red and a zero byte, the reverse of the order in
    // rgb_table.
    for (const Rgb& e : palette.entries) {
        out.push_back(e.b);
        out.push_back(e.g);
        out.push_back(e.r);
        out.push_back(0);
    }
    // With one tile per row of the sheet, each tile's own row order is already the file's order
    // and the tiles can simply be appended.
    for (const TilePixels& tile : sheet.tiles) out.insert(out.end(), tile.begin(), tile.end());
    return out;
}

std::vector<std::uint8_t> encode_font(const Font& font) {
    return font.bytes;
}

// Works in two stages: the first loop over the scenes checks every tile number and adds up the
// canvas size, then the grid and the scenes are painted. An error is therefore returned before
// anything is drawn, and the drawing code can index the tiles without further checks.
Parsed<Image> render_contact_sheet(const Palette& palette, const Sheet& sheet,
                                   const std::vector<Scene>& scenes) {
    constexpr int kScale = 3, kColumns = 10, kMargin = 6, kLabel = 8;
    constexpr int kCellW = kTileWidth * kScale + kMargin;
    constexpr int kCellH = kLabel + kTileHeight * kScale + kMargin;
    constexpr int kSceneScale = 2;
    const int tiles = static_cast<int>(sheet.tiles.size());
    // Rounds up, so a partly filled last row still gets space: 25 tiles give (25 + 9) / 10 = 3
    // rows.
    const int grid_rows = (tiles + kColumns - 1) / kColumns;

    int width = kMargin + kColumns * kCellW;
    int height = kMargin + grid_rows * kCellH;
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        std::vector<int> used;
        if (scenes[s].background >= 0) used.push_back(scenes[s].background);
        // A block is a pair of tiles, the named one and the next, so both must exist.
        if (scenes[s].block >= 0) used.insert(used.end(), {scenes[s].block, scenes[s].block + 1});
        for (const auto& row : scenes[s].cells) used.insert(used.end(), row.begin(), row.end());
        for (int tile : used) {
            // Negative cells pass this test on purpose of the format used below, where they mean
            // an empty cell and are skipped.
            if (tile >= tiles) {
                return SourceError{0, "scene " + std::to_string(s + 1) + " uses tile " +
                                          std::to_string(tile) + ", beyond the sheet"};
            }
        }
        // The widest scene may exceed the grid. The grid needs 6 + 10 * 66 = 666 pixels, while a
        // scene of 20 columns needs 12 + 20 * 40 = 812.
        width = std::max(width, 2 * kMargin + scene_columns(scenes[s]) * kTileWidth * kSceneScale);
        height += static_cast<int>(scenes[s].cells.size()) * kTileHeight * kSceneScale + kMargin;
    }

    // The picture shares the sheet's palette, so its own colours must be picked from there.
    // Leaving out the key keeps the background, frames and labels on different indices from a
    // tile's transparent pixels.
    const std::uint8_t back = nearest(palette, 48, 48, 56, sheet.key);
    const std::uint8_t edge = nearest(palette, 120, 120, 128, sheet.key);
    const std::uint8_t label = nearest(palette, 255, 255, 255, sheet.key);
    Canvas canvas(width, height, back);
    for (int n = 0; n < tiles; ++n) {
        const int x = kMargin + (n % kColumns) * kCellW;
        const int y = kMargin + (n / kColumns) * kCellH;
        draw_number(canvas, x, y, n, label);
        // The frame lies one pixel outside the tile, hence the shift by 1 and the extra 2. Its top
        // edge is 7 rows below the label's start, leaving two blank rows under the 5-row digits.
        canvas.frame(x - 1, y + kLabel - 1, kTileWidth * kScale + 2, kTileHeight * kScale + 2,
                     edge);
        canvas.tile(x, y + kLabel, sheet.tiles[static_cast<std::size_t>(n)], kScale, false,
                    sheet.key);
    }

    // Scenes start where the grid ends. Each one then moves y0 down by the same amount that the
    // sizing loop added to the height; if the two differed, the last scenes would be clipped or
    // leave a gap.
    int y0 = kMargin + grid_rows * kCellH;
    constexpr int kPx = kTileWidth * kSceneScale, kPy = kTileHeight * kSceneScale;
    for (const Scene& scene : scenes) {
        const int rows = static_cast<int>(scene.cells.size());
        const int columns = scene_columns(scene);
        // Layers are painted from back to front: background, block, cells. The background fills
        // the full rectangle, including the space to the right of shorter rows.
        if (scene.background >= 0) {
            for (int r = 0; r < rows; ++r) {
                for (int c = 0; c < columns; ++c) {
                    canvas.tile(kMargin + c * kPx, y0 + r * kPy,
                                sheet.tiles[static_cast<std::size_t>(scene.background)],
                                kSceneScale, false, sheet.key);
                }
            }
        }
        if (scene.block >= 0) {
            // The block repeats at every fourth row and column, its second tile directly below the
            // first. With 5 rows the repeat at row 4 has room for the first tile only, and the
            // `half` test drops the other.
            for (int r = 0; r < rows; r += 4) {
                for (int c = 0; c < columns; c += 4) {
                    for (int half = 0; half < 2 && r + half < rows; ++half) {
                        canvas.tile(kMargin + c * kPx, y0 + (r + half) * kPy,
                                    sheet.tiles[static_cast<std::size_t>(scene.block + half)],
                                    kSceneScale, false, sheet.key);
                    }
                }
            }
        }
        for (int r = 0; r < rows; ++r) {
            const auto& row = scene.cells[static_cast<std::size_t>(r)];
            for (std::size_t c = 0; c < row.size(); ++c) {
                // A negative cell leaves the layers below visible, as do the key pixels of the
                // cells that are drawn.
                if (row[c] < 0) continue;
                canvas.tile(kMargin + static_cast<int>(c) * kPx, y0 + r * kPy,
                            sheet.tiles[static_cast<std::size_t>(row[c])], kSceneScale, true,
                            sheet.key);
            }
        }
        y0 += rows * kPy + kMargin;
    }
    return canvas.take(rgb_table(palette));
}

Parsed<Image> render_icon(const Palette& palette, const Sheet& sheet, int tile, int size) {
    if (tile < 0 || static_cast<std::size_t>(tile) >= sheet.tiles.size())
        return SourceError{0, "the sheet has no tile " + std::to_string(tile)};
    const TilePixels& t = sheet.tiles[static_cast<std::size_t>(tile)];
    auto pixel = [&](int x, int y) { return t[static_cast<std::size_t>(y * kTileWidth + x)]; };
    // The bounds start inside out, so the first pixel that is not the key sets all four. If there
    // is none, `right` stays at -1, which the check after the loops relies on.
    int left = kTileWidth, top = kTileHeight, right = -1, bottom = -1;
    for (int y = 0; y < kTileHeight; ++y) {
        for (int x = 0; x < kTileWidth; ++x) {
            if (pixel(x, y) == sheet.key) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return SourceError{0, "tile " + std::to_string(tile) + " is transparent"};
    const int width = right - left + 1, height = bottom - top + 1;
    // Whole-number division by the longer side keeps pixels square. A 20 x 10 crop in a 64-pixel
    // icon gets scale 64 / 20 = 3, becomes 60 x 30 and is placed at (2, 17). A result of 0 means
    // the crop is larger than the icon.
    const int scale = size / std::max(width, height);
    if (scale < 1)
        return SourceError{0, "tile " + std::to_string(tile) + " does not fit " +
                                  std::to_string(size) + " pixels"};
    const auto key = static_cast<std::uint8_t>(sheet.key);
    Canvas canvas(size, size, key);
    const int x0 = (size - width * scale) / 2, y0 = (size - height * scale) / 2;
    // Key pixels inside the crop are painted too, but in the colour the canvas is already filled
    // with, so holes in the tile stay transparent.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            canvas.block(x0 + (x - left) * scale, y0 + (y - top) * scale, scale, pixel(x, y));
    Image image = canvas.take(rgb_table(palette));
    image.transparent = sheet.key;
    return image;
}

Image render_font_preview(const Font& font, const std::vector<std::string>& samples) {
    constexpr int kScale = 3, kMargin = 8, kLabelW = 14;
    // These are indices into the small palette built at the end of the function, and kBack is the
    // canvas fill.
    enum : std::uint8_t { kBack, kInk, kText, kGrid, kShadow };
    // The 4 extra pixels hold the frame and the spacing: a cell is 8 * 3 + 4 = 28 wide, its frame
    // 27, so one background column separates neighbouring frames.
    const int cell_w = 8 * kScale + 4, cell_h = font.height * kScale + 4;
    const int grid_w = 16 * cell_w, grid_h = 16 * cell_h;
    int width = kMargin + kLabelW + grid_w + kMargin;
    int height = kMargin + grid_h + kMargin;
    for (const std::string& s : samples) {
        // The doubled line is the wider of the two drawn for each sample: 80 characters need 80 *
        // 9 * 2 + 16 = 1456 pixels.
        width = std::max(width, 2 * kMargin + static_cast<int>(s.size()) * 9 * 2);
        // One line height for the plain sample and two for the doubled one, matching the steps of
        // y in the loop that draws them.
        height += 3 * (font.height + 4);
    }
    Canvas canvas(width, height, kBack);
    // Each glyph takes font.height bytes, one per row with the leftmost pixel in bit 7, so the
    // font must hold 256 * height bytes.
    auto glyph_row = [&](int code, int row) {
        return font.bytes[static_cast<std::size_t>(code * font.height + row)];
    };
    for (int code = 0; code < 256; ++code) {
        const int x = kMargin + kLabelW + (code % 16) * cell_w;
        const int y = kMargin + (code / 16) * cell_h;
        // Only the first glyph of each grid row is labelled, with codes 0, 16 and so on to 240.
        // Three digits take 11 pixels and fit the 14 reserved.
        if (code % 16 == 0) draw_number(canvas, kMargin, y + 2, code, kInk);
        canvas.frame(x, y, cell_w - 1, cell_h - 1, kGrid);
        for (int row = 0; row < font.height; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (glyph_row(code, row) & (0x80 >> bit))
                    canvas.block(x + 2 + bit * kScale, y + 2 + row * kScale, kScale, kInk);
    }
    // The samples as the games show them: 9 pixels a character, a black shadow below right.
    auto draw_text = [&](int x, int y, const std::string& s, int scale) {
        // The shadow pass must come first, so that the text covers it wherever the two overlap.
        // Shifted by one scaled pixel, the shadow of a glyph's last column falls in the ninth
        // column, which no glyph uses.
        for (int pass = 0; pass < 2; ++pass) {
            const int offset = pass == 0 ? scale : 0;
            const std::uint8_t colour = pass == 0 ? kShadow : kText;
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Without the unsigned cast, characters above 127 could become negative codes and
                // index before the font's first byte.
                const int code = static_cast<unsigned char>(s[i]);
                for (int row = 0; row < font.height; ++row)
                    for (int bit = 0; bit < 8; ++bit)
                        if (glyph_row(code, row) & (0x80 >> bit))
                            canvas.block(x + offset + (static_cast<int>(i) * 9 + bit) * scale,
                                         y + offset + row * scale, scale, colour);
            }
        }
    };
    int y = kMargin + grid_h + kMargin;
    for (const std::string& s : samples) {
        draw_text(kMargin, y, s, 1);
        y += font.height + 4;
        draw_text(kMargin, y, s, 2);
        y += 2 * (font.height + 4);
    }
    // The table has the full 256 entries that Image promises, although only the first five are
    // used.
    std::vector<std::array<std::uint8_t, 3>> palette(256, {0, 0, 0});
    palette[kBack] = {40, 48, 112};
    palette[kInk] = {255, 255, 255};
    palette[kText] = {255, 255, 0};
    palette[kGrid] = {72, 80, 144};
    palette[kShadow] = {0, 0, 0};
    return canvas.take(std::move(palette));
}

}  // namespace art
