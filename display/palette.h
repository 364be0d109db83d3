// The palette table, fades, palette rotation and the grey ramps.
#pragma once

#include <cstdint>

struct PaletteEntry {
    std::uint8_t blue, green, red, spare;  // 8-bit scale, as in the tile sheet file
};

// The colours at full brightness, in index order, as the tile sheet file holds them.
using PaletteTable = PaletteEntry[256];
extern PaletteTable paletteTable;

// The first DAC entry BlackOutPalette blacks out: 0 in zanto, 1 in protogame.
extern std::uint8_t blackOutFirst;

// Only the low byte of index counts (-6 names entry 250).
void SetPaletteEntry(std::int16_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void BlackOutPalette();
std::uint8_t FadeScale(std::uint8_t value, std::uint8_t step);
// One step of a fade: DAC entries 1..255 at FadeScale(component, step), without the retrace wait.
void FadeStep(std::uint8_t step);
void FadeIn();
void FadeOut();
void RotatePalette(std::int16_t first, std::int16_t count);
void SetGreyRamps();
void SetProtoGreyRamps();
