// The scan-code monitor's loop.
#include "keyscan/keyscan.h"

#include <string>

#include "platform/pc/dos.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/scan_codes.h"

// Writes each sampled byte before testing it, so the loop's last line is Esc's own code.
void ScanMonitor() {
    std::uint8_t scanCode;
    do {
        scanCode = ReadScanPort();
        dos::StdoutWrite(std::to_string(scanCode) + "\r\n");
    } while (scanCode != scan::kEsc);
}
