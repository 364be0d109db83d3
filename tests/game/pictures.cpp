// Glyph and tile checks of --shot pictures.
#include "pictures.h"

namespace game_test {

// Both checks compare a picture's colour indices with the font or sheet and count the pixels that
// differ. Unset glyph bits, transparent pixels and those outside the picture are passed over, so
// *checked tells how many were really compared: 0 mismatches mean nothing when it is 0 too.
// Characters stand 9 apart, and bit 7 is a glyph's leftmost pixel.
int text_mismatches(const test::IndexedImage& image, const Font& font, int x, int y,
                    const std::string& text, int* checked) {
    int wrong = 0;
    *checked = 0;
    for (std::size_t n = 0; n < text.size(); ++n) {
        const int left = x + static_cast<int>(n) * 9;
        for (int i = 0; i < 14; ++i) {
            const std::uint8_t bits = font.row(static_cast<std::uint8_t>(text[n]), i);
            for (int j = 0; j < 8; ++j) {
                if (!(bits & (1 << j))) continue;
                const int px = left + 7 - j, py = y + i;
                if (px < 0 || px >= image.width || py < 0 || py >= image.height) continue;
                ++*checked;
                if (image.at(px, py) != 250) ++wrong;
            }
        }
    }
    return wrong;
}

int tile_mismatches(const test::IndexedImage& image, const Sheet& sheet, int first, int tiles_high,
                    int x, int y, int* checked, bool mirrored) {
    int wrong = 0;
    *checked = 0;
    for (int row = 0; row < 14 * tiles_high; ++row) {
        for (int column = 0; column < 20; ++column) {
            // Mirrored, screen column 0 is compared with sheet column 19; rows keep their order.
            const std::uint8_t p = sheet.pixel(first, mirrored ? 19 - column : column, row);
            const int px = x + column, py = y + row;
            if (p == kKeyColour || px < 0 || px >= image.width || py < 0 || py >= image.height)
                continue;
            ++*checked;
            if (image.at(px, py) != p) ++wrong;
        }
    }
    return wrong;
}

}  // namespace game_test
