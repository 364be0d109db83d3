// The property both editor targets check: a saved level loads and saves to the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/editor.h"
#include "harness.h"

namespace fuzz {

// Saves the editor's level as level00.dat, then loads and saves it again: the second save
// must give the bytes of the first, and no temporary file may be left behind.
inline void require_save_fixed_point(const char* first_save) {
    require(run_stopping([] { SaveEditorLevel("level00.dat"); }) == -1, first_save);
    const std::vector<std::uint8_t> first = read_file("level00.dat");
    require(run_stopping([] {
                LoadEditorLevel("level00.dat");
                SaveEditorLevel("level00.dat");
            }) == -1,
            "a saved level loads and saves again");
    require(read_file("level00.dat") == first,
            "from the second save on, load and save give the same bytes");
    require(!temporary_files_left(), "no temporary file is left");
}

}  // namespace fuzz
