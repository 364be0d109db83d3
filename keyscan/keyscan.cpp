// The scan-code monitor's loop.
#include "keyscan/keyscan.h"

#include <string>

#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/pc/scan_codes.h"

void ScanMonitor() {
    std::uint8_t scanCode;
    do {
        scanCode = ReadScanPort();
        dos::StdoutWrite(std::to_string(scanCode) + "\r\n");
    } while (scanCode != scan::kEsc);
}
