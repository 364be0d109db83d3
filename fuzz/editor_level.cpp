// Fuzz target: the editor's level loader and saver. Whatever the bytes, the file is read or
// refused with error 100; once saved, loading and saving again gives the same bytes.
#include <cstdint>

#include "editor/editor.h"
#include "editor_save.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::enter_workdir();
    fuzz::write_file("level00.dat", {data, size});
    const int loaded = fuzz::run_stopping([] { LoadEditorLevel("level00.dat"); });
    fuzz::require(loaded == -1 || loaded == 100, "a level file is read or ends in error 100");
    if (loaded != -1) return 0;

    fuzz::require_save_fixed_point("the first save is written");
    return 0;
}
