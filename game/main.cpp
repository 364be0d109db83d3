// zanto, the game: hands the program to the host.
#include "game/startup.h"
#include "platform/host/host.h"

namespace {
// Fills in a host::Program with the name, the usage text and ZantoMain, then hands control to
// host::run, whose result becomes the exit code of the process.
constexpr const char* kUsage =
    "Plays level00.dat to level09.dat with zanto.dat and zanto.fnt, all from the current\n"
    "directory.\n"
    "Switches, in any case and order:\n"
    "  -S  start without the title screen\n"
    "  -T  show the status line all the time\n"
    "  -D  demo mode: the hero stands still, the title returns every 500 frames\n"
    "Keys: Left and Right walk, Ctrl held runs, Alt jumps, Tab held shows the status line,\n"
    "Esc quits.\n"
    "Exit codes: 0 after Esc, \"Game Over\" or the ending, 255 a data file that cannot be\n"
    "opened, 100 a file shorter than it should be, 203 out of memory.";
}  // namespace

int main(int argc, char** argv) {
    host::Program program;
    program.name = "zanto";
    program.usage = kUsage;
    program.takes_trace = true;
    // ZantoMain takes no arguments: the game reads its switches later, through ParamPresent.
    program.main = ZantoMain;
    return host::run(program, argc, argv);
}
