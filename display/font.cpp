// The bitmap font: glyphs from the font file or the built-in 8 x 8 set, drawn through PutPixel.
#include "display/font.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "display/video.h"
#include "platform/pc/dos.h"

std::uint8_t* fontData = nullptr;
std::uint8_t glyphHeight = 0;

namespace {

constexpr int kGlyphs = 256;
constexpr std::size_t kMaxTextLength = 255;  // a length-prefixed text holds at most 255 characters
constexpr int kAdvance = 9;                  // 8 columns of glyph and one empty column

void DrawGlyph(int x, int y, const std::uint8_t* rows, int height, std::uint8_t colour) {
    for (int i = 0; i < height; ++i) {
        const std::uint8_t b = rows[i];
        for (int j = 0; j < 8; ++j) {
            // Bit 7 is the leftmost column.
            if (b & (1u << j)) {
                PutPixel(static_cast<std::int16_t>(x + 7 - j), static_cast<std::int16_t>(y + i),
                         colour);
            }
        }
    }
}

template <class DrawOne>
void DrawCharacters(int x, std::string_view text, DrawOne draw_one) {
    const std::size_t length = std::min(text.size(), kMaxTextLength);
    for (std::size_t i = 0; i < length; ++i) {
        draw_one(static_cast<std::int16_t>(x + static_cast<int>(i) * kAdvance),
                 static_cast<std::uint8_t>(text[i]));
    }
}

}  // namespace

void LoadFont(std::uint8_t height, std::string_view fileName) {
    glyphHeight = height;
    auto file = dos::File::Open(fileName, dos::Access::ReadOnly);
    if (!file) FatalError("I/O error accessing font file");
    const std::size_t size = std::size_t{height} * kGlyphs;
    fontData = static_cast<std::uint8_t*>(dos::GetMem(size));
    file->Read(std::span(fontData, size));
    file->Close();
}

void DrawChar(std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t colour) {
    // Text drawn before a font is loaded shows nothing rather than reading through a null pointer.
    if (fontData == nullptr) return;
    DrawGlyph(x, y, fontData + std::size_t{code} * glyphHeight, glyphHeight, colour);
}

void DrawText(std::int16_t x, std::int16_t y, std::string_view text, std::uint8_t colour) {
    DrawCharacters(x, text,
                   [&](std::int16_t cx, std::uint8_t code) { DrawChar(cx, y, code, colour); });
}

void DrawRomChar(std::int16_t x, std::int16_t y, std::uint8_t code, std::uint8_t colour) {
    DrawGlyph(x, y, romFont + std::size_t{code} * 8, 8, colour);
}

void DrawRomText(std::int16_t x, std::int16_t y, std::string_view text, std::uint8_t colour) {
    DrawCharacters(x, text,
                   [&](std::int16_t cx, std::uint8_t code) { DrawRomChar(cx, y, code, colour); });
}
