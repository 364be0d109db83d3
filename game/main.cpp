// zanto, the game: hands the program to the host.
#include "game/startup.h"
#include "platform/host.h"

namespace {
constexpr const char* kUsage =
    "Usage: zanto [-S] [-T] [-D]\n"
    "  -S  start without the title screen\n"
    "  -T  show the status line all the time\n"
    "  -D  demo mode: the hero stands still, the title returns every 500 frames\n"
    "Switches may be typed in any case and order.\n"
    "Keys: Left and Right walk, Ctrl held runs, Alt jumps, Tab held shows the status line,\n"
    "      Esc quits.\n";
}  // namespace

int main(int argc, char** argv) {
    host::Program program;
    program.name = "zanto";
    program.usage = kUsage;
    program.takes_trace = true;
    program.main = ZantoMain;
    return host::run(program, argc, argv);
}
