// protogame: the one-level prototype of the platform game.
#include "platform/host/host.h"
#include "proto/protogame.h"

// Hands ProtoGameMain to host::run, whose result becomes the exit code. ProtoGameMain itself
// returns nothing; a level file that cannot be opened ends the program through dos::Halt(1) in
// LoadProtoLevel.
int main(int argc, char** argv) {
    const host::Program program{
        .name = "protogame",
        .usage =
            "Plays \"level.da1\" with the tiles of \"zanto16m.bmp\", both from the current "
            "directory.\n"
            "Keys: Left and Right walk, Ctrl held runs, Alt jumps, Esc quits.\n"
            "Exit codes: 0 after Esc or \"Game Over\", 1 a data file that cannot be opened,\n"
            "100 a level file shorter than its record count says.",
        .takes_trace = true,
        .main = ProtoGameMain,
    };
    return host::run(program, argc, argv);
}
