// The window's options and settings.
#include "platform/host/window_options.h"

#include <utility>

#include "platform/pc/ascii.h"

namespace host {

namespace {

// Looks up window options in one table, turns their text values into WindowSettings fields and
// builds the help text. The lookups answer questions about an option's form, while apply_setting
// changes the settings and does not consult the table. An option therefore needs both a row in
// kWindowOptions and a branch in apply_setting, or it would be listed but refused as unknown. Bad
// values come back as error text, with the settings left as they were.
constexpr int kMaxScale = 16;

// The window's options, the one list of them: on the command line "--name VALUE" (or a flag,
// which stands for flag_value) and, where in_file, "name = value" in the config file.
struct WindowOption {
    std::string_view name;
    bool takes_value;
    // Empty for options that take a value, and for "windowed", whose value apply_setting ignores.
    std::string_view flag_value;
    bool in_file;
    // Ends with a newline, since window_options_help joins the texts with nothing between them.
    std::string_view help;
};

// The order of the rows is the order of the help lines.
constexpr WindowOption kWindowOptions[] = {
    {"scale", true, "", true,
     "  --scale N         window: N times 320 x 240 (default: the largest that fits)\n"},
    {"fullscreen", false, "on", true, "  --fullscreen      window: fill the screen\n"},
    {"windowed", false, "", false,
     "  --windowed        window: not fullscreen (over the config file)\n"},
    {"vsync", true, "", true,
     "  --vsync on|off    window: show frames at the display's refresh (default off);\n"
     "                    the game's clock stays 70.086 Hz either way\n"},
    {"aspect", true, "", true, "  --aspect on|off   window: 320 x 200 shown as 4:3 (default on)\n"},
    {"integer-scale", true, "", true,
     "  --integer-scale on|off\n"
     "                    window: whole multiples only, black borders (default on)\n"},
    {"filter", true, "", true,
     "  --filter nearest|sharp|crt\n"
     "                    window: sharp-bilinear blends the seams at other sizes; crt\n"
     "                    shows scan lines and soft seams at whole scales of 3 and up\n"},
    {"pause-minimised", true, "", true,
     "  --pause-minimised on|off\n"
     "                    window: the program's clock stops while minimised (default on)\n"},
};

// Compares exactly, case included. The pointer leads into the constant table, so it stays valid;
// null means there is no such option.
const WindowOption* find_window_option(std::string_view name) {
    for (const WindowOption& option : kWindowOptions)
        if (option.name == name) return &option;
    return nullptr;
}

// Only the lower-case words count: "ON" or "1" gives nullopt, which apply_setting turns into an
// error.
std::optional<bool> on_off(std::string_view value) {
    if (value == "on") return true;
    if (value == "off") return false;
    return std::nullopt;
}

}  // namespace

// The result has three states: test has_value() before the bool, since an unknown name and a flag
// are different answers.
std::optional<bool> window_option_takes_value(std::string_view name) {
    const WindowOption* option = find_window_option(name);
    if (option == nullptr) return std::nullopt;
    return option->takes_value;
}

// An unknown name and an option with no flag value both give an empty string, so this cannot tell
// whether an option exists.
std::string window_flag_value(std::string_view name) {
    const WindowOption* option = find_window_option(name);
    return option == nullptr ? std::string() : std::string(option->flag_value);
}

std::optional<std::string> apply_setting(WindowSettings& settings, std::string_view name,
                                         std::string_view value) {
    const std::string quoted = platform::quoted(value);
    if (name == "scale") {
        int scale = 0;
        for (char c : value) {
            // Testing the scale before the next digit keeps the number small however long the text
            // is. "1600" grows 1, 16, 160 and is stopped at the last digit, so scale never exceeds
            // 169 and cannot overflow.
            if (c < '0' || c > '9' || scale > kMaxScale) {
                scale = -1;
                break;
            }
            scale = scale * 10 + (c - '0');
        }
        // Empty text leaves scale at 0 and a bad character makes it -1, so both fail here together
        // with "0" and "17". Leading zeros pass: "03" is 3.
        if (value.empty() || scale < 1 || scale > kMaxScale)
            return "scale needs a whole number from 1 to " + std::to_string(kMaxScale) + ", not " +
                   quoted;
        settings.scale = scale;
        return std::nullopt;
    }
    if (name == "windowed") {
        settings.fullscreen = false;
        return std::nullopt;
    }
    if (name == "filter") {
        constexpr std::pair<std::string_view, Filter> kFilters[] = {
            {"nearest", Filter::Nearest}, {"sharp", Filter::SharpBilinear}, {"crt", Filter::Crt}};
        for (auto [filter_name, filter] : kFilters) {
            if (value == filter_name) {
                settings.filter = filter;
                return std::nullopt;
            }
        }
        return "filter is nearest, sharp or crt, not " + quoted;
    }
    // The remaining settings are all on or off, so the name only picks which bool to write.
    // Nothing is written until the value has been parsed.
    bool* flag = name == "fullscreen"        ? &settings.fullscreen
                 : name == "vsync"           ? &settings.vsync
                 : name == "aspect"          ? &settings.aspect
                 : name == "integer-scale"   ? &settings.integer_scale
                 : name == "pause-minimised" ? &settings.pause_minimised
                                             : nullptr;
    if (flag == nullptr) return "unknown setting " + platform::quoted(name);
    const auto on = on_off(value);
    if (!on) return std::string(name) + " is on or off, not " + quoted;
    *flag = *on;
    return std::nullopt;
}

// An unknown name gives false, just as a command-line-only option does.
bool window_option_in_file(std::string_view name) {
    const WindowOption* option = find_window_option(name);
    return option != nullptr && option->in_file;
}

std::string window_options_help() {
    std::string text;
    for (const WindowOption& option : kWindowOptions) text += option.help;
    return text +
           "Window keys: F11 fullscreen on and off, PrintScreen a PNG screenshot.\n"
           "Window settings and key mappings (\"key Z = Alt\") are read from\n"
           "$XDG_CONFIG_HOME/zanto/host.conf (~/.config/zanto/host.conf when unset), never\n"
           "headless; options override them.\n";
}

}  // namespace host
