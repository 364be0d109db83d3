// Fuzz targets of the art builder's source parsers (palette, sheet, font, scene): the same
// file compiled once per parser, ZANTO_ART_PARSER naming it. A source is parsed or refused
// with a line of the text.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "art_source.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = art::ZANTO_ART_PARSER(text);
    if (!parsed.ok()) {
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        fuzz::require(parsed.error().line >= 0 && parsed.error().line <= lines + 1,
                      "an error names a line of the text");
        fuzz::require(!parsed.error().reason.empty(), "an error gives its reason");
    }
    return 0;
}
