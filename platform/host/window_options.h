// The window's options: the one list of them, for the command line and the config file,
// and how each one changes the WindowSettings the window backend opens with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/backend.h"

namespace host {

// A window option without its "--": nullopt when it is none, else whether it takes a value.
std::optional<bool> window_option_takes_value(std::string_view name);
// The value a window option given as a flag stands for ("on" for --fullscreen).
std::string window_flag_value(std::string_view name);

// One setting by name, from the file or an option: "scale" 1..16, "fullscreen", "vsync",
// "aspect", "integer-scale", "pause-minimised" on or off, "filter" nearest, sharp or crt,
// "windowed" (no value: fullscreen off). The error says what is wrong. The list of them,
// with their help, is kWindowOptions in window_options.cpp.
std::optional<std::string> apply_setting(WindowSettings& settings, std::string_view name,
                                         std::string_view value);
// Whether the config file takes the option as a setting ("windowed" it does not).
bool window_option_in_file(std::string_view name);

// The --help lines of the window options and the config file.
std::string window_options_help();

}  // namespace host
