// Fuzz target: the font loader of zanto and leveledit (14-row glyphs from "zanto.fnt"),
// then every glyph drawn, at the screen's edges too.
#include "display/font.h"

#include <cstdint>
#include <string>

#include "display/video.h"
#include "harness.h"
#include "platform/pc/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_workdir();
    static FrameBuffer* frame = AllocFrameBuffer();
    SetDrawTarget(frame);
    fuzz::write_file("zanto.fnt", {data, size});
    const int stopped = fuzz::run_stopping([] { LoadFont(14, "zanto.fnt"); });
    fuzz::require(stopped == -1 || stopped == 100, "a font is read or ends in error 100");
    if (stopped == -1) {
        std::string all(256, '\0');
        for (int c = 0; c < 256; ++c) all[static_cast<std::size_t>(c)] = static_cast<char>(c);
        for (int y : {-13, 0, 93, 199}) DrawText(-4, static_cast<std::int16_t>(y), all, 15);
    }
    dos::FreeMem(fontData);
    fontData = nullptr;
    return 0;
}
