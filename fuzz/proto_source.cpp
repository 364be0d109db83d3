// Fuzz target: the prototype's level source parser. A source becomes a "level.da1" whose
// record count matches its records, each inside the world, or is refused with
// "file:line: reason" messages.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "harness.h"
#include "protolevel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = protolevel::ParseProtoLevel(text, "level.txt");
    if (const auto* errors = std::get_if<std::vector<std::string>>(&parsed)) {
        fuzz::require(!errors->empty(), "a refused source says why");
        for (const std::string& error : *errors)
            fuzz::require(error.rfind("level.txt:", 0) == 0, "an error names the file");
        return 0;
    }
    const auto& bytes = std::get<std::vector<std::uint8_t>>(parsed);
    fuzz::require(bytes.size() >= 4, "the file has its header");
    const std::size_t count = bytes[0] | static_cast<std::size_t>(bytes[1]) << 8;
    fuzz::require(bytes.size() == 4 + 3 * count, "the header counts the records");
    for (std::size_t i = 4; i < bytes.size(); i += 3)
        fuzz::require(bytes[i] < 100 && bytes[i + 1] < 100, "records lie in the world");
    return 0;
}
