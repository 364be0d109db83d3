// Reading the window's settings from the config file and the command line.
#include "platform/host/host_config.h"

#include <cstdlib>

#include "platform/host/keyscript.h"
#include "platform/host/text_file.h"
#include "platform/pc/ascii.h"

namespace host {

namespace {

constexpr int kMaxScale = 16;

// The window's options, the one list of them: on the command line "--name VALUE" (or a flag,
// which stands for flag_value) and, where in_file, "name = value" in the config file.
struct WindowOption {
    std::string_view name;
    bool takes_value;
    std::string_view flag_value;
    bool in_file;
    std::string_view help;
};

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
     "  --filter nearest|sharp\n"
     "                    window: sharp-bilinear blends the seams at other sizes\n"},
};

const WindowOption* find_window_option(std::string_view name) {
    for (const WindowOption& option : kWindowOptions)
        if (option.name == name) return &option;
    return nullptr;
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<bool> on_off(std::string_view value) {
    if (value == "on") return true;
    if (value == "off") return false;
    return std::nullopt;
}

std::optional<std::string> apply_key(WindowSettings& settings, std::string_view mapping) {
    const auto eq = mapping.find('=');
    if (eq == std::string_view::npos) return "a key mapping reads \"key HOST = PC\"";
    const std::string_view host_name = trim(mapping.substr(0, eq));
    const std::string_view pc_name = trim(mapping.substr(eq + 1));
    const auto from = key_from_name(host_name), to = key_from_name(pc_name);
    if (!from) return "unknown key " + platform::quoted(host_name);
    if (!to) return "unknown key " + platform::quoted(pc_name);
    for (auto& [host_key, pc_key] : settings.key_map) {
        if (host_key == *from) {
            pc_key = *to;
            return std::nullopt;
        }
    }
    settings.key_map.emplace_back(*from, *to);
    return std::nullopt;
}

}  // namespace

std::string config_path() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/')
        return std::string(xdg) + "/zanto/host.conf";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.config/zanto/host.conf";
    return {};
}

std::optional<bool> window_option_takes_value(std::string_view name) {
    const WindowOption* option = find_window_option(name);
    if (option == nullptr) return std::nullopt;
    return option->takes_value;
}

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
            if (c < '0' || c > '9' || scale > kMaxScale) {
                scale = -1;
                break;
            }
            scale = scale * 10 + (c - '0');
        }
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
        if (value != "nearest" && value != "sharp")
            return "filter is nearest or sharp, not " + quoted;
        settings.sharp_bilinear = value == "sharp";
        return std::nullopt;
    }
    bool* flag = name == "fullscreen"      ? &settings.fullscreen
                 : name == "vsync"         ? &settings.vsync
                 : name == "aspect"        ? &settings.aspect
                 : name == "integer-scale" ? &settings.integer_scale
                                           : nullptr;
    if (flag == nullptr) return "unknown setting " + platform::quoted(name);
    const auto on = on_off(value);
    if (!on) return std::string(name) + " is on or off, not " + quoted;
    *flag = *on;
    return std::nullopt;
}

std::optional<std::string> apply_config(WindowSettings& settings, std::string_view text,
                                        std::string_view file) {
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        if (line.empty() || line.front() == '#') continue;
        std::optional<std::string> error;
        if (line.substr(0, 4) == "key " || line.substr(0, 4) == "key\t") {
            error = apply_key(settings, line.substr(4));
        } else if (const auto eq = line.find('='); eq == std::string_view::npos) {
            error = "a setting reads \"name = value\"";
        } else {
            const std::string_view name = trim(line.substr(0, eq));
            if (const WindowOption* option = find_window_option(name);
                option != nullptr && !option->in_file) {
                error = "unknown setting " + platform::quoted(name) + " (fullscreen = off)";
            } else {
                error = apply_setting(settings, name, trim(line.substr(eq + 1)));
            }
        }
        if (error) return std::string(file) + ":" + std::to_string(number) + ": " + *error;
    }
    return std::nullopt;
}

LoadedSettings load_window_settings(const HostOptions& options, std::string_view title,
                                    bool text_mode) {
    LoadedSettings loaded;
    WindowSettings& s = loaded.settings;
    s.title = std::string(title);
    s.text_mode = text_mode;
    if (const std::string path = config_path(); !path.empty()) {
        const TextFile file = read_text_file(path, kConfigLimit);
        if (file.error && !file.missing) {
            loaded.error = "cannot read the config file " + path + ": " + *file.error;
            return loaded;
        }
        if (auto error = apply_config(s, file.text, path)) {
            loaded.error = *error;
            return loaded;
        }
    }
    for (const auto& [name, value] : options.window_settings) {
        if (auto error = apply_setting(s, name, value)) {
            loaded.error = *error;
            return loaded;
        }
    }
    return loaded;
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
