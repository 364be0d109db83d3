// The editor's start-up, its key commands and the key loop that ends in the save.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/host.h"
#include "platform/pc/scan_codes.h"

// Key codes the editor acts on: character codes, or the scan code TakeKey delivers after
// the 0 of a key without a character.
namespace edit::key {
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kUp = scan::kUp;
inline constexpr std::uint8_t kLeft = scan::kLeft;
inline constexpr std::uint8_t kRight = scan::kRight;
inline constexpr std::uint8_t kDown = scan::kDown;
inline constexpr std::uint8_t kDelete = scan::kDelete;
inline constexpr std::uint8_t kDeleteMode = 'd';
inline constexpr std::uint8_t kFillMode = 'f';
inline constexpr std::uint8_t kMoveStart = 'm';
}  // namespace edit::key

// The editor's switches and cursors as at start: both cursors and the panel at 0, tile 0
// selected, the map focused, no mode on.
void ResetEditorCursors();

// The view at the start cell, kept inside the world.
void PlaceEditorView();

// One pass of the key loop without its redraw: the command for code, then the window,
// panel and world edges, then fill or delete mode on the cursor's cell.
void HandleEditorKey(std::uint8_t code);

// The program: start-up, the key loop until Esc, text mode, the save.
void RunEditor();

// The level as edited so far, to be kept as FILE.save beside the level when the editor is
// stopped from outside; nothing when it is as loaded.
std::optional<host::UnsavedWork> UnsavedEditorLevel();

// What --help shows about the editor's own argument and keys.
extern const char kEditorUsage[];
