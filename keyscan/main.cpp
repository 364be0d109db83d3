// keyscan's entry: the host runs the scan-code monitor.
#include "keyscan/keyscan.h"
#include "platform/host/host.h"

// Describes the monitor in a host::Program and hands it to host::run, which calls ScanMonitor
// after reading the options; takes_trace keeps its default, so --trace is not accepted.
int main(int argc, char** argv) {
    host::Program program;
    program.name = "keyscan";
    program.usage =
        "Prints every byte read from the keyboard controller (port 0x60) as a decimal number\n"
        "on a line of its own on standard output, until Esc is pressed. Takes no arguments.\n"
        "In a window, type into the small keyscan window.";
    program.text_mode = true;
    program.main = ScanMonitor;
    return host::run(program, argc, argv);
}
