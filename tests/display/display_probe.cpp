// display-probe: runs one loader or allocating routine so the tests can watch how it ends.
//
// Usage: display-probe --headless OPERATION [FILE].
//
// After a load it writes what was loaded to standard output as hex lines, "palette=" with the
// 1024 table bytes and "sheet=" or "font=" with the loaded bytes.
#include <cstdint>
#include <span>
#include <string>

#include "display/background.h"
#include "display/blit.h"
#include "display/font.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "platform/host/host.h"
#include "platform/pc/dos.h"

namespace {

void WriteHex(std::string_view label, std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string line(label);
    line += '=';
    for (std::uint8_t b : bytes) {
        line += kDigits[b >> 4];
        line += kDigits[b & 15];
    }
    line += '\n';
    dos::StdoutWrite(line);
}

void WriteLoaded() {
    WriteHex("palette",
             {reinterpret_cast<const std::uint8_t*>(paletteTable), sizeof(paletteTable)});
    WriteHex("sheet", tileSheet);
}

void Probe() {
    const std::string operation = dos::ParamStr(1);
    if (operation == "game-sheet") {
        LoadTileSheet();
        WriteLoaded();
    } else if (operation == "editor-sheet") {
        LoadTileSheet(dos::ParamStr(2));
        WriteLoaded();
    } else if (operation == "proto-sheet") {
        LoadProtoTileSheet();
        WriteLoaded();
    } else if (operation == "font") {
        LoadFont(14, dos::ParamStr(2));
        WriteHex("font", {fontData, std::size_t{glyphHeight} * 256});
    } else if (operation == "frame-buffer") {
        SetDrawTarget(AllocFrameBuffer());
        ClearTarget(1);
        FreeFrameBuffer(drawTarget);
        dos::StdoutWrite("allocated\n");
    } else if (operation == "mirror") {
        std::uint8_t block[] = {1, 2, 3, 4};
        MirrorBlock(2, 2, 0, block);
        WriteHex("mirrored", block);
    } else if (operation == "show") {
        // A still screen as the game's screens make one: drawn, copied, then faded in.
        SetVideoMode(0x13);
        SetDrawTarget(AllocFrameBuffer());
        BlackOutPalette();
        SetGreyRamps();
        DrawBackground(0, 0, 0);
        DrawRomText(11, 11, "Hi", 0);
        DrawRomText(10, 10, "Hi", 250);
        CopyToScreen(drawTarget);
        FadeIn();
    } else if (operation == "fatal") {
        SetVideoMode(0x13);
        FatalError(dos::ParamStr(2));
    } else {
        dos::StdoutWrite("unknown operation\n");
        dos::Halt(64);
    }
}

}  // namespace

int main(int argc, char** argv) {
    host::Program program;
    program.name = "display-probe";
    program.usage = "display-probe OPERATION [FILE]";
    program.main = Probe;
    return host::run(program, argc, argv);
}
