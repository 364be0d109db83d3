// Reading the window's settings from the config file and the command line.
#include "platform/host/host_config.h"

#include <cstdlib>

#include "platform/host/keyscript.h"
#include "platform/host/text_file.h"
#include "platform/host/window_options.h"
#include "platform/pc/ascii.h"

namespace host {

namespace {

// Turns the window's defaults, the config file and the command line's window options into one
// WindowSettings. load_window_settings drives it: it finds the file with config_path, runs its
// text through apply_config, then applies the command-line options to the same settings, so a
// later source overrides an earlier one. apply_config takes the text line by line, strips the
// comment, and passes key mappings to apply_key and other lines to apply_setting. Errors travel
// back as text in an optional, and the first one stops the load.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The line without its comment: a '#' at the start, or after white space, begins one,
// except where it begins a key's name by number ("#86").
std::string_view without_comment(std::string_view line) {
    // In "key #86 = Esc # note" the first '#' has a digit after it and stays; the second follows a
    // space and cuts the line to "key #86 = Esc". A '#' in the first column is a comment even
    // before a digit, and one inside a word never is.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '#') continue;
        const bool starts_word = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
        const bool key_number = i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9';
        if (starts_word && (i == 0 || !key_number)) return trim(line.substr(0, i));
    }
    return line;
}

std::optional<std::string> apply_key(WindowSettings& settings, std::string_view mapping) {
    const auto eq = mapping.find('=');
    if (eq == std::string_view::npos) return "a key mapping reads \"key HOST = PC\"";
    const std::string_view host_name = trim(mapping.substr(0, eq));
    const std::string_view pc_name = trim(mapping.substr(eq + 1));
    const auto from = key_from_name(host_name), to = key_from_name(pc_name);
    // Both names are checked before the map is touched, so a bad mapping leaves it unchanged.
    if (!from) return "unknown key " + platform::quoted(host_name);
    if (!to) return "unknown key " + platform::quoted(pc_name);
    // A host key has at most one entry added here: mapping it again replaces the PC key, so the
    // last line wins.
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
    // A relative or empty XDG_CONFIG_HOME counts as unset, and HOME is tried instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/')
        return std::string(xdg) + "/zanto/host.conf";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.config/zanto/host.conf";
    return {};
}

std::optional<std::string> apply_config(WindowSettings& settings, std::string_view text,
                                        std::string_view file) {
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = without_comment(trim(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines are skipped, so the number in an error matches the line in
        // the file.
        ++number;
        if (line.empty()) continue;
        std::optional<std::string> error;
        // The blank after "key" is part of the test, so a setting whose name merely begins with
        // those letters is not taken for a mapping.
        if (line.substr(0, 4) == "key " || line.substr(0, 4) == "key\t") {
            error = apply_key(settings, line.substr(4));
        } else if (const auto eq = line.find('='); eq == std::string_view::npos) {
            error = "a setting reads \"name = value\"";
        } else {
            const std::string_view name = trim(line.substr(0, eq));
            // Refuses only names that are window options but not allowed in the file; other names
            // go on to apply_setting, whose error also gets the file and line below.
            if (window_option_takes_value(name).has_value() && !window_option_in_file(name)) {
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
        // Having no config file is normal; only a file that is there but cannot be read stops the
        // load.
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

}  // namespace host
