// The scan-code monitor's loop.
#include "keyscan/keyscan.h"

#include <string>

#include "platform/pc/dos.h"
#include "platform/pc/keyboard.h"

void ScanMonitor() {
    std::uint8_t scanCode;
    do {
        scanCode = ReadScanPort();
        dos::StdoutWrite(std::to_string(scanCode) + "\r\n");
    } while (scanCode != 1);
}
