// What the fuzz targets that draw frames share: a tile sheet of made-up bytes, a frame buffer
// to draw into and the key colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/blit.h"
#include "display/tilesheet.h"
#include "display/video.h"

namespace fuzz {

// Once per process: a tile sheet of bytes bytes, byte i holding the low byte of i * step,
// a fresh frame buffer as the draw target, and key as the transparent colour.
inline void stage_drawing(int bytes, int step, std::uint8_t key) {
    static std::vector<std::uint8_t> sheet;
    sheet.resize(static_cast<std::size_t>(bytes));
    for (std::size_t i = 0; i < sheet.size(); ++i)
        sheet[i] = static_cast<std::uint8_t>(i * static_cast<std::size_t>(step));
    tileSheet = sheet;
    keyColour = key;
    SetDrawTarget(AllocFrameBuffer());
}

}  // namespace fuzz
