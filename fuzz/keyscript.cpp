// Fuzz target: the key-script parser of --keys. A script that parses is written back as
// --record writes it, and that text parses to the same events.
#include "platform/host/keyscript.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "harness.h"

// Checks the key-script parser by a round trip: the input is parsed, its events are formatted one
// per line, and that text is parsed again and compared event by event. A refused script ends the
// run early, once its error is seen to start with the file name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const host::KeyScript script = host::parse_key_script(text, "keys.txt");
    if (script.error) {
        fuzz::require(script.error->rfind("keys.txt:", 0) == 0, "an error names the file");
        return 0;
    }
    std::string recorded;
    std::uint32_t last = 0;
    for (const host::KeyEvent& event : script.events) {
        // Equal times pass, so several events may share one moment.
        fuzz::require(event.when >= last, "times never decrease");
        last = event.when;
        recorded += host::format_key_event(event) + "\n";
    }
    const host::KeyScript again = host::parse_key_script(recorded, "again.txt");
    fuzz::require(!again.error, "a recorded script parses");
    // Must come before the loop, which indexes script.events by the size of again.events.
    fuzz::require(again.events.size() == script.events.size(), "the same number of events");
    for (std::size_t i = 0; i < again.events.size(); ++i) {
        const host::KeyEvent& a = script.events[i];
        const host::KeyEvent& b = again.events[i];
        fuzz::require(a.when == b.when && a.down == b.down && a.key == b.key,
                      "a recorded script gives the same events");
    }
    return 0;
}
