// artc: builds the tile sheets and the font from their text sources, and draws previews.
#include <charconv>
#include <csignal>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "art_output.h"
#include "art_source.h"
#include "files.h"
#include "platform/host/png.h"
#include "platform/pc/replace.h"

namespace {

// Exit code when a source cannot be read or parsed, or when no image can be drawn from the
// sources.
constexpr int kBadSource = 1;
// Exit code for wrong arguments, and also for an output that cannot be written.
constexpr int kBadUse = 2;

const char* const kUsage =
    "usage: artc sheet PALETTE SHEET OUTPUT        tile sheet BMP\n"
    "       artc font FONT OUTPUT                  font file\n"
    "       artc preview PALETTE SHEET PNG [SCENE...]   contact sheet of every tile\n"
    "       artc fontpreview FONT PNG [TEXT...]    every glyph and sample lines\n"
    "       artc icon PALETTE SHEET TILE SIZE PNG    a SIZE x SIZE icon of one tile\n";

// Writes the image as a PNG; reports and gives kBadUse when it cannot.
int write_png(const std::string& path, const art::Image& image) {
    if (write_indexed_png(path, image.width, image.height, image.pixels, image.palette,
                          image.transparent))
        return 0;
    std::cerr << "artc: cannot write " << path << "\n";
    return kBadUse;
}

// The same for an image that could not be drawn from its sources: their fault reported.
int write_png(const std::string& path, const art::Parsed<art::Image>& image) {
    // Only the reason is printed: this fault comes from drawing, after the sources were parsed, so
    // no file and line go with it.
    if (image.ok()) return write_png(path, image.value());
    std::cerr << "artc: " << image.error().reason << "\n";
    return kBadSource;
}

// Reads and parses one source; reports "file:line: reason" and gives nothing on failure.
template <class T, class Parser>
std::optional<T> load(const std::string& path, Parser parse) {
    // The text lives only until this function returns. That is enough, because the parsed types
    // hold their own arrays and vectors and keep no views into it.
    auto text = toolfiles::read_file(path);
    if (!text) {
        std::cerr << "artc: cannot read " << path << "\n";
        return std::nullopt;
    }
    // T appears in no argument, so callers must name it, as in load<art::Palette>; the parser's
    // type is deduced.
    auto parsed = parse(*text);
    if (!parsed.ok()) {
        std::cerr << path << ":" << parsed.error().line << ": " << parsed.error().reason << "\n";
        return std::nullopt;
    }
    // Moves the value out of the local result, which spares a copy of a sheet's pixels or a font's
    // bytes.
    return std::move(parsed.value());
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (platform::write_whole_file(path, bytes) == 0) return true;
    std::cerr << "artc: cannot write " << path << "\n";
    return false;
}

// The builders index their arguments without checking; main calls them only after comparing the
// number of arguments.
int build_sheet(const std::vector<std::string>& a) {
    auto palette = load<art::Palette>(a[0], art::parse_palette);
    if (!palette) return kBadSource;
    auto sheet = load<art::Sheet>(a[1], art::parse_sheet);
    if (!sheet) return kBadSource;
    return write_file(a[2], art::encode_sheet_bmp(*palette, *sheet)) ? 0 : kBadUse;
}

int build_font(const std::vector<std::string>& a) {
    auto font = load<art::Font>(a[0], art::parse_font);
    if (!font) return kBadSource;
    return write_file(a[1], art::encode_font(*font)) ? 0 : kBadUse;
}

// Everything is loaded before the picture is written, so a faulty scene ends the run with the old
// PNG left as it was.
int preview_sheet(const std::vector<std::string>& a) {
    auto palette = load<art::Palette>(a[0], art::parse_palette);
    if (!palette) return kBadSource;
    auto sheet = load<art::Sheet>(a[1], art::parse_sheet);
    if (!sheet) return kBadSource;
    std::vector<art::Scene> scenes;
    // Arguments 0 to 2 are the palette, the sheet and the PNG; all later ones are scenes. With
    // exactly three the loop does not run and the list stays empty.
    for (std::size_t i = 3; i < a.size(); ++i) {
        auto scene = load<art::Scene>(a[i], art::parse_scene);
        if (!scene) return kBadSource;
        scenes.push_back(std::move(*scene));
    }
    return write_png(a[2], art::render_contact_sheet(*palette, *sheet, scenes));
}

int preview_font(const std::vector<std::string>& a) {
    auto font = load<art::Font>(a[0], art::parse_font);
    if (!font) return kBadSource;
    // main guarantees two arguments, so begin() + 2 is at most end(), and without sample texts the
    // list is empty.
    const std::vector<std::string> samples(a.begin() + 2, a.end());
    return write_png(a[1], art::render_font_preview(*font, samples));
}

// A whole decimal number of low..high, or nothing.
std::optional<int> number(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports empty text and overflow through `error`, but stops quietly at the first
    // character that does not fit. Comparing `end` catches that: "12x" yields 12 with `end` before
    // the 'x' and is refused.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The numbers are checked before any file is read, so a mistyped size counts as wrong use even if
// a source is faulty too.
int draw_icon(const std::vector<std::string>& a) {
    const auto tile = number(a[2], 0, 255);
    const auto size = number(a[3], 1, 1024);
    if (!tile || !size) {
        std::cerr << "artc: icon: TILE is a tile number and SIZE 1 to 1024 pixels\n";
        return kBadUse;
    }
    auto palette = load<art::Palette>(a[0], art::parse_palette);
    if (!palette) return kBadSource;
    auto sheet = load<art::Sheet>(a[1], art::parse_sheet);
    if (!sheet) return kBadSource;
    return write_png(a[4], art::render_icon(*palette, *sheet, *tile, *size));
}

}  // namespace

int main(int argc, char** argv) {
    // A full disk or a file size limit must fail the write, not kill the build tool midway.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << kUsage;
        return kBadUse;
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // A known command with the wrong number of arguments matches none of these lines and ends at
    // the usage text below with kBadUse.
    if (command == "sheet" && rest.size() == 3) return build_sheet(rest);
    if (command == "font" && rest.size() == 2) return build_font(rest);
    if (command == "preview" && rest.size() >= 3) return preview_sheet(rest);
    if (command == "fontpreview" && rest.size() >= 2) return preview_font(rest);
    if (command == "icon" && rest.size() == 5) return draw_icon(rest);
    // Help that was asked for goes to standard output with code 0; the same text after a mistake
    // goes to standard error.
    if (command == "--help") {
        std::cout << kUsage;
        return 0;
    }
    std::cerr << kUsage;
    return kBadUse;
}
