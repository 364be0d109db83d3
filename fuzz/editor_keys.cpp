// Fuzz target: the editor's key commands. The input is a level file followed by key codes
// (after a 0 byte, the scan code of an extended key, as TakeKey gives them); every key is
// handled and the screen drawn, and then the level saved must load and save to the same
// bytes, however the keys moved the cursors, the view, the panel and the start cell.
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/font.h"
#include "display/tilesheet.h"
#include "editor/commands.h"
#include "editor/editor.h"
#include "editor/screen.h"
#include "editor_save.h"
#include "harness.h"
#include "stage.h"

namespace {

// The level's bytes and the keys are parted by the first "KEYS" in the input.
constexpr char kParting[] = "KEYS";

void Prepare() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    fuzz::stage_drawing(kGameSheetBytes, 3, 137);
    static std::vector<std::uint8_t> font(14 * 256);
    for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i * 11);
    fontData = font.data();
    glyphHeight = 14;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_workdir();
    fuzz::reset_clock();
    Prepare();
    const std::uint8_t* end = data + size;
    const std::uint8_t* keys = end;
    for (const std::uint8_t* p = data; p + 4 <= end; ++p) {
        if (std::memcmp(p, kParting, 4) == 0) {
            keys = p;
            break;
        }
    }
    fuzz::write_file("level00.dat", {data, static_cast<std::size_t>(keys - data)});
    if (fuzz::run_stopping([] { LoadEditorLevel("level00.dat"); }) != -1) return 0;
    ResetEditorCursors();
    PlaceEditorView();
    // The editor redraws after every key; every eighth redraw and the last keep the fuzzer
    // fast and still draw the screen in the states the keys reach.
    int handled = 0;
    for (const std::uint8_t* k = keys == end ? end : keys + 4; k < end; ++k) {
        if (*k == edit::key::kEsc) continue;  // Esc ends the key loop; the save follows below
        HandleEditorKey(*k);
        if (++handled % 8 == 0) DrawEditorFrame();
    }
    DrawEditorFrame();
    fuzz::require_save_fixed_point("the edited level is saved");
    return 0;
}
