// The palette table, fades, palette rotation and the grey ramps.
#include "display/palette.h"

#include "display/video.h"

// Keeps the full-brightness colours in a table and sends them, scaled or moved, to the DAC. The
// fades and the blackout write only the DAC, so the table survives a fade-out and a later fade-in
// can bring the same colours back. The ramps and single-entry writes change only the table and
// show once a fade step or a rotation sends them on.
PaletteTable paletteTable;
std::uint8_t blackOutFirst = 0;

namespace {

constexpr int kFadeSteps = 64;

// Indices wrap to 8 bits, as every palette index does.
PaletteEntry& Entry(int index) {
    return paletteTable[static_cast<std::uint8_t>(index)];
}

}  // namespace

void SetPaletteEntry(std::int16_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    PaletteEntry& entry = Entry(index);
    entry.red = red;
    entry.green = green;
    entry.blue = blue;
}

void BlackOutPalette() {
    // An int counter can pass 255 and end the loop; an 8-bit one would wrap to 0.
    for (int index = blackOutFirst; index <= 255; ++index) {
        SetDacEntry(static_cast<std::uint8_t>(index), 0, 0, 0);
    }
}

// Both divisions truncate: 255 at step 63 gives 404, then 254, which the DAC's shift by two still
// turns into its maximum, 63.
std::uint8_t FadeScale(std::uint8_t value, std::uint8_t step) {
    const int q = (value * 100) / 63;
    return static_cast<std::uint8_t>((q * step) / 100);
}

void FadeStep(std::uint8_t step) {
    // Entry 0 is left as the DAC holds it.
    for (int index = 1; index <= 255; ++index) {
        const PaletteEntry& entry = paletteTable[index];
        SetDacEntry(static_cast<std::uint8_t>(index), FadeScale(entry.red, step),
                    FadeScale(entry.green, step), FadeScale(entry.blue, step));
    }
}

void FadeIn() {
    for (int step = 0; step < kFadeSteps; ++step) {
        FadeStep(static_cast<std::uint8_t>(step));
        WaitRetrace();
    }
}

void FadeOut() {
    for (int step = kFadeSteps - 1; step >= 0; --step) {
        FadeStep(static_cast<std::uint8_t>(step));
        WaitRetrace();
    }
}

// Moves count + 1 entries up by one, the last going round to first: with first 10 and count 3, 12
// goes to 13, 11 to 12, 10 to 11 and the old 13 to 10. Running downwards reads each entry before
// it is overwritten.
void RotatePalette(std::int16_t first, std::int16_t count) {
    const PaletteEntry saved = Entry(first + count);
    for (int k = count; k >= 1; --k) {
        const PaletteEntry from = Entry(first + k - 1);
        const int to = first + k;
        SetDacEntry(static_cast<std::uint8_t>(to), from.red, from.green, from.blue);
        SetPaletteEntry(static_cast<std::int16_t>(to), from.red, from.green, from.blue);
    }
    SetDacEntry(static_cast<std::uint8_t>(first), saved.red, saved.green, saved.blue);
    SetPaletteEntry(first, saved.red, saved.green, saved.blue);
}

void SetGreyRamps() {
    // The ramps meet at 218, written twice with 64; 202 and 234 are black.
    for (int i = 202; i <= 218; ++i) {
        const auto up = static_cast<std::uint8_t>((i - 202) * 4);
        const auto down = static_cast<std::uint8_t>(64 - (i - 202) * 4);
        SetPaletteEntry(static_cast<std::int16_t>(i), up, up, up);
        SetPaletteEntry(static_cast<std::int16_t>(i + 16), down, down, down);
    }
    SetPaletteEntry(250, 255, 255, 0);  // yellow, the colour of the game's texts
}

void SetProtoGreyRamps() {
    paletteTable[100].blue = 20;
    paletteTable[101].blue = 40;
    for (int i = 102; i <= 118; ++i) {
        const auto up = static_cast<std::uint8_t>((i - 102) * 4);
        const auto down = static_cast<std::uint8_t>(64 - (i - 102) * 4);
        // The initialiser follows the struct's order, blue first, and carries spare over
        // unchanged.
        paletteTable[i] = {up, up, up, paletteTable[i].spare};
        paletteTable[i + 16] = {down, down, down, paletteTable[i + 16].spare};
    }
}
