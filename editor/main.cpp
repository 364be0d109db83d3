// leveledit: the level editor's program entry.
#include "editor/commands.h"
#include "platform/host/host.h"

// Hands the editor's name, usage text and two callbacks to host::run, whose result is the exit
// status.
int main(int argc, char** argv) {
    const host::Program program{
        .name = "leveledit",
        .usage = kEditorUsage,
        .main = RunEditor,
        .unsaved_work = UnsavedEditorLevel,
    };
    return host::run(program, argc, argv);
}
