// keyscan, the scan-code monitor: every byte read from the keyboard controller, until Esc.
#pragma once

// Prints each sample of port 0x60 as a decimal number and CR LF on standard output, until
// it has printed 1, the press of Esc.
void ScanMonitor();
