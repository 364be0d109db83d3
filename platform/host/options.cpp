// Parsing of the host options.
#include "platform/host/options.h"

#include <charconv>
#include <limits>

#include "platform/host/window_options.h"
#include "platform/pc/ascii.h"

namespace host {

namespace {

// Takes only a whole run of decimal digits in 0..4294967295: from_chars reads no sign or space for
// an unsigned value, and the end check refuses trailing text such as "12x". Ten characters is the
// length of 4294967295, so a longer text is refused even when it only has leading zeros.
std::optional<std::uint32_t> parse_count(const std::string& text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // "4294967296" has ten digits and parses into 64 bits; without this check the cast below would
    // turn it into 0.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

ParsedOptions parse_host_options(const std::vector<std::string>& argv, bool takes_trace) {
    ParsedOptions parsed;
    HostOptions& o = parsed.options;
    // The refusal returns a copy of parsed, so the options gathered up to the bad argument come
    // along with the error.
    auto refuse = [&](std::string why) {
        parsed.error = std::move(why);
        return parsed;
    };
    if (!argv.empty()) o.program_args.push_back(argv[0]);

    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        if (arg == "--") {
            // The "--" itself is dropped; when it is the last argument, the range is empty and
            // nothing is added.
            o.program_args.insert(o.program_args.end(), argv.begin() + static_cast<long>(i) + 1,
                                  argv.end());
            break;
        }
        // "--" alone was dealt with above, so what goes to the program here is plain words, the
        // empty string and single-dash arguments such as "-x". What remains starts with "--",
        // which the substr(2) calls below rely on.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
            o.program_args.push_back(arg);
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inline_value;
        // Split at the first '=' only, so "--shot=5:a=b.png" gives the name "--shot" and the value
        // "5:a=b.png".
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        // Three answers: true for a window option with a value, false for a window flag, empty for
        // a name that is no window option.
        const auto window_option = window_option_takes_value(std::string_view(name).substr(2));
        bool takes_value = name == "--keys" || name == "--record" || name == "--shot" ||
                           name == "--trace" || name == "--frames" || window_option == true;
        // The comparison with false must stay explicit: an empty window_option is not equal to
        // false, whereas !window_option would make a flag of every unknown name.
        bool is_flag = name == "--help" || name == "--headless" || window_option == false;
        // Unknown names are refused, not handed on, so a program's own "--" arguments have to come
        // after a bare "--".
        if (!takes_value && !is_flag) return refuse("unknown option " + platform::printable(name));
        if (name == "--trace" && !takes_trace) return refuse("this program takes no --trace");
        if (is_flag && inline_value)
            return refuse("option " + platform::printable(name) + " takes no value");

        std::string value;
        if (takes_value) {
            // An inline value may itself start with "--" ("--keys=--odd"); as a separate argument
            // the same text would be read as an option.
            if (inline_value) {
                value = *inline_value;
            } else if (i + 1 < argv.size() && argv[i + 1].rfind("--", 0) != 0) {
                // A following option is not taken for the value (--keys --headless).
                value = argv[++i];
            } else {
                return refuse("option " + name + " needs a value");
            }
            // Catches "--keys=" as well as an empty string passed as the next argument.
            if (value.empty()) return refuse("option " + name + " needs a value");
        }

        if (window_option) {
            if (is_flag) value = window_flag_value(name.substr(2));
            // The value is tried on fresh default settings that are then thrown away, so a bad one
            // is refused before the program starts, while the pair is kept as text in command-line
            // order.
            WindowSettings checked;
            if (auto why = apply_setting(checked, name.substr(2), value))
                return refuse("--" + *why);
            o.window_settings.emplace_back(name.substr(2), value);
        } else if (name == "--help") {
            o.help = true;
        } else if (name == "--headless") {
            o.headless = true;
        } else if (name == "--keys") {
            // A repeated --keys, --record, --trace or --frames replaces the earlier value; --shot
            // and the window options add to their lists instead.
            o.keys_file = value;
        } else if (name == "--record") {
            o.record_file = value;
        } else if (name == "--trace") {
            o.trace_file = value;
        } else if (name == "--frames") {
            auto n = parse_count(value);
            if (!n)
                return refuse("--frames needs a count of refreshes, not " +
                              platform::quoted(value));
            o.frames = *n;
        } else {
            // Only --shot is left here. The first colon ends the count, so the file name may hold
            // more of them: "70:a:b.png" is refresh 70 and file "a:b.png".
            auto colon = value.find(':');
            auto n =
                colon == std::string::npos ? std::nullopt : parse_count(value.substr(0, colon));
            // Without a colon n is empty, and the test stops before colon + 1 would wrap round
            // from npos to 0. "70:" fails as 3 >= 3, and ":a.png" fails because parse_count
            // refuses an empty text.
            if (!n || colon + 1 >= value.size())
                return refuse("--shot needs N:FILE, not " + platform::quoted(value));
            o.shots.push_back({*n, value.substr(colon + 1)});
        }
    }
    return parsed;
}

std::string host_options_help(bool takes_trace) {
    std::string text =
        "Host options (anywhere before an argument --, which ends them):\n"
        "  --help            print this help and exit\n"
        "  --headless        run without a window, in virtual time\n"
        "  --keys FILE       play the key script FILE (in a window the keyboard takes over\n"
        "                    when it ends)\n"
        "  --record FILE     write every key event received as a key script to FILE\n"
        "  --shot N:FILE     write the screen of refresh N as an 8-bit indexed PNG; repeatable\n";
    // Listed under the same condition on which parse_host_options accepts --trace.
    if (takes_trace) text += "  --trace FILE      write one line per frame of play to FILE\n";
    text +=
        "  --frames N        end with exit code 124 when the retrace count reaches N\n"
        "                    (default: none in a window, 1000000 headless)\n";
    text += window_options_help();
    text +=
        "Exit codes of the host: 124 frame limit or end of a headless key script, 125 refused "
        "to start.\n";
    return text;
}

}  // namespace host
