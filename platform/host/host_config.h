// The window's settings: the config file, the window options of the command line, and the
// two merged into the WindowSettings the SDL backend opens with.
//
// The file is $XDG_CONFIG_HOME/zanto/host.conf, ~/.config/zanto/host.conf when that is
// unset. Headless runs never read it. Lines are "name = value" (the settings below) or
// "key HOST = PC" (the host key HOST gives the PC key PC, both named as in key scripts);
// blank lines are ignored, and a '#' at the start of a line or after white space begins a
// comment to the end of the line (a key's name by number, "#86", is no comment).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/backend.h"
#include "platform/host/options.h"
#include "platform/host/window_options.h"

namespace host {

// Where the config file is; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string config_path();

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

}  // namespace host
