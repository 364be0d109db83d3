// The command-line switches, read through the DOS argument services.
#include "game/params.h"

#include "platform/pc/dos.h"

// Finds a switch by comparing whole arguments, put in capitals, with the text asked for; that text
// is compared as given, so callers must pass it in capitals.
std::string UpperCase(std::string_view text) {
    std::string upper(text.substr(0, 255));
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool ParamPresent(std::string_view switchText) {
    bool result = false;
    for (int i = 1; i <= dos::ParamCount(); ++i)
        if (UpperCase(dos::ParamStr(i)) == switchText) result = true;
    return result;
}
