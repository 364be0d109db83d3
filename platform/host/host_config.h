// The window's settings: the config file, the window options of the command line, and the
// two merged into the WindowSettings the SDL backend opens with.
//
// The file is $XDG_CONFIG_HOME/zanto/host.conf, ~/.config/zanto/host.conf when that is
// unset. Headless runs never read it. Lines are "name = value" (the settings below) or
// "key HOST = PC" (the host key HOST gives the PC key PC, both named as in key scripts);
// blank lines and lines starting with '#' are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/backend.h"
#include "platform/host/options.h"

namespace host {

// Where the config file is; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string config_path();

// A window option without its "--": nullopt when it is none, else whether it takes a value.
std::optional<bool> window_option_takes_value(std::string_view name);
// The value a window option given as a flag stands for ("on" for --fullscreen).
std::string window_flag_value(std::string_view name);

// One setting by name, from the file or an option: "scale" 1..16, "fullscreen", "vsync",
// "aspect", "integer-scale" on or off, "filter" nearest or sharp, "windowed" (no value:
// fullscreen off). The error says what is wrong. The list of them, with their help, is
// kWindowOptions in host_config.cpp.
std::optional<std::string> apply_setting(WindowSettings& settings, std::string_view name,
                                         std::string_view value);

// A config file's text; an error reads "FILE:LINE: what is wrong".
std::optional<std::string> apply_config(WindowSettings& settings, std::string_view text,
                                        std::string_view file);

struct LoadedSettings {
    WindowSettings settings;
    std::optional<std::string> error;  // the file is unreadable or wrong
};

// The settings of a window: defaults, then the config file when there is one, then the
// options of the command line.
LoadedSettings load_window_settings(const HostOptions& options, std::string_view title,
                                    bool text_mode);

// The --help lines of the window options and the config file.
std::string window_options_help();

}  // namespace host
