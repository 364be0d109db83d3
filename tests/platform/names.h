// Readable names for the cases of parameterised tests.
#pragma once

#include <cctype>
#include <string>

namespace names {

// "Ctrl-F7, Alt-F6" becomes "3_Ctrl_F7_Alt_F6" for case 3: letters, digits and '_' only.
inline std::string test_name(std::size_t index, const std::string& text) {
    std::string name = std::to_string(index);
    for (char c : text) {
        bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (plain) {
            name += c;
        } else if (name.back() != '_') {
            name += '_';
        }
    }
    while (name.back() == '_') name.pop_back();
    return name;
}

}  // namespace names
