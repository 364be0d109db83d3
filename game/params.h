// The command-line switches: the game's only reading of its arguments.
#pragma once

#include <string>
#include <string_view>

// A copy of text (at most 255 characters) with each letter a..z in capitals.
std::string UpperCase(std::string_view text);
// True when any command-line argument, in capitals, equals the switch text.
bool ParamPresent(std::string_view switchText);
