// levelbuild: turns one level source into its level file, written by the editor's own save.
#include <cstdio>
#include <string>
#include <variant>

#include "editor/editor.h"
#include "files.h"
#include "levelsource.h"
#include "platform/host/host.h"
#include "platform/pc/dos.h"

namespace {

constexpr std::string_view kUsage =
    "levelbuild SOURCE LEVELFILE\n"
    "  Reads the level source SOURCE and writes LEVELFILE (in the current directory)\n"
    "  with the level editor's save. A malformed source is refused with FILE:LINE: reason\n"
    "  and exit code 1.\n";

// Marked as not returning so that BuildLevel can use the text and the parsed map right after its
// checks without an else branch; this relies on dos::Halt ending the program.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "levelbuild: %s\n", message.c_str());
    dos::Halt(1);
}

void BuildLevel() {
    if (dos::ParamCount() != 2) Fail("usage: levelbuild SOURCE LEVELFILE");
    const std::string sourceName = dos::ParamStr(1);
    const auto text = toolfiles::read_file(sourceName);
    if (!text) Fail(sourceName + ": cannot be read");

    auto parsed = levelsource::ParseLevelSource(*text, sourceName);
    if (const auto* error = std::get_if<std::string>(&parsed)) Fail(*error);
    // A reference into parsed, which therefore has to live until the map has been copied to the
    // editor.
    const auto& map = std::get<levelsource::LevelMap>(parsed);

    ClearEditorLevel();
    // The cells go over in one run because LevelMap keeps them in the editor's own order, column
    // after column.
    std::copy(map.cells.begin(), map.cells.end(), editor.map);
    editor.startColumn = static_cast<std::int16_t>(map.startColumn);
    editor.startRow = static_cast<std::int16_t>(map.startRow);
    // A refused source never gets this far, so nothing is saved for it.
    SaveEditorLevel(dos::ParamStr(2), platform::Backup::None);
}

}  // namespace

int main(int argc, char** argv) {
    const host::Program program{
        .name = "levelbuild", .usage = kUsage, .windowless = true, .main = BuildLevel};
    return host::run(program, argc, argv);
}
