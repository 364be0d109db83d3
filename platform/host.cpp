// The host: host options, the program's run, the retrace clock and its per-refresh duties
// (scripted and live keys, --record, --shot, the frame limit), --trace, and the end.
#include "platform/host.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <tuple>

#include "platform/dos.h"
#include "platform/faults.h"
#include "platform/host_config.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "platform/png.h"

namespace host::detail {

namespace {

// A full disk or a closed pipe is a failed write (error 101), not a signal that kills.
void ignore_write_signals() {
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

void record_event(const KeyEvent& event) {
    Machine& m = machine();
    if (m.record == nullptr) return;
    std::string line = format_key_event(event) + "\n";
    std::fputs(line.c_str(), m.record);
    std::fflush(m.record);
}

void deliver(bool down, int key) {
    Machine& m = machine();
    m.keyboard.key_event(down, key);
    record_event({m.count, down, key});
}

bool script_running() {
    const Machine& m = machine();
    return m.next_event < m.script.size();
}

// The events of the script due at the current count, then one event of the live input
// (the window's keyboard takes over once the script is done). One live event per refresh
// keeps each byte on the port for a refresh at least, so a key tapped faster than a
// refresh still shows, as on the PC where the program samples the port without pause.
void deliver_due_events() {
    Machine& m = machine();
    while (script_running() && m.script[m.next_event].when <= m.count) {
        const KeyEvent& event = m.script[m.next_event++];
        deliver(event.down, event.key);
    }
    if (m.live_input.empty()) return;
    InputEvent event = m.live_input.front();
    m.live_input.pop_front();
    if (m.keyboard.closed()) return;
    if (event.kind == InputEvent::Kind::Close) {
        deliver(true, kEscKey);
        m.keyboard.close_for_good();
    } else {
        deliver(event.down, event.key);
    }
}

void write_shot(const Machine::Shot& shot) {
    Machine& m = machine();
    const std::string what =
        "shot " + std::to_string(shot.request.refresh) + " (" + shot.request.file + ")";
    if (m.mode != vga::kGraphicsMode) {
        message(what + " falls in text mode: not written");
        return;
    }
    if (!platform::write_indexed_png(shot.request.file, vga::kWidth, vga::kHeight, m.memory,
                                     platform::dac_palette(m.dac))) {
        message("cannot write " + what);
    }
}

void write_due_shots() {
    Machine& m = machine();
    for (auto& shot : m.shots) {
        if (!shot.done && shot.request.refresh < m.count) {
            shot.done = true;
            write_shot(shot);
        }
    }
}

// The host's duties at each new count, in order: keys, shots, the frame limit.
void step_to(std::uint32_t target) {
    Machine& m = machine();
    while (m.count < target) {
        ++m.count;
        deliver_due_events();
        write_due_shots();
        if (m.frame_limit && m.count >= *m.frame_limit) end_program(124);
    }
}

// Completes the files the host writes and gives the window back.
void finish() {
    Machine& m = machine();
    for (auto& shot : m.shots) {
        if (shot.done) continue;
        shot.done = true;
        if (shot.request.refresh == m.count) {
            write_shot(shot);
        } else {
            message("shot " + std::to_string(shot.request.refresh) + " (" + shot.request.file +
                    ") never reached: the program ended at refresh " + std::to_string(m.count));
        }
    }
    for (std::FILE** file : {&m.record, &m.trace}) {
        if (*file != nullptr) std::fclose(*file);
        *file = nullptr;
    }
    m.backend.reset();
    std::cout.flush();
    std::fflush(nullptr);
}

Machine make_default_machine() {
    ignore_write_signals();
    Machine m;
    m.backend = make_headless_backend();
    return m;
}

// The whole of a regular file; a directory reads as nothing at all, so it is refused too.
std::optional<std::string> read_file(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

}  // namespace

Machine& machine() {
    static Machine m = make_default_machine();
    return m;
}

void message(std::string_view text) {
    std::string line = machine().name + ": " + std::string(text) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void sync() {
    Machine& m = machine();
    if (!m.live) return;
    std::vector<InputEvent> events;
    m.backend->poll_input(events);
    for (const InputEvent& event : events) {
        // While a script plays, it alone types; closing the window always counts.
        if (event.kind == InputEvent::Kind::Close || !script_running())
            m.live_input.push_back(event);
    }
}

void wait_retrace() {
    Machine& m = machine();
    sync();
    std::uint32_t target = m.count + 1;
    m.backend->sleep_until(target);
    sync();  // what came during the sleep is due at the new count
    step_to(target);
    if (m.mode == vga::kGraphicsMode) m.backend->present(m.memory, m.dac);
}

void wait_for_key_event() {
    Machine& m = machine();
    if (m.live) {
        wait_retrace();
        return;
    }
    if (script_running()) {
        std::uint32_t when = m.script[m.next_event].when;
        step_to(when > m.count ? when : m.count + 1);
        return;
    }
    message("the key script has no more keys, and the program waits for one (refresh " +
            std::to_string(m.count) + ")");
    end_program(124);
}

void end_program(int exit_code) {
    static bool ending = false;
    if (!ending) {
        ending = true;
        finish();
    }
    _exit(exit_code);
}

}  // namespace host::detail

namespace host {

using detail::machine;
using detail::message;

int run(const Program& program, int argc, char** argv) {
    detail::Machine& m = machine();
    m.name = std::string(program.name);

    std::vector<std::string> args(argv, argv + argc);
    auto parsed = parse_host_options(args, program.takes_trace);
    if (parsed.error) {
        message(*parsed.error + " (see --help)");
        return 125;
    }
    const HostOptions& o = parsed.options;
    if (o.help) {
        std::cout << "Usage: " << program.name << " [host options]";
        if (!program.usage.empty()) std::cout << "\n" << program.usage;
        std::cout << "\n\n" << host_options_help(program.takes_trace);
        std::cout.flush();
        return 0;
    }
    if (auto error = faults::configure(std::getenv("ZANTO_FAIL"))) {
        message(*error);
        return 125;
    }
    if (o.keys_file) {
        auto text = detail::read_file(*o.keys_file);
        if (!text) {
            message("cannot read the key script " + *o.keys_file);
            return 125;
        }
        KeyScript script = parse_key_script(*text, *o.keys_file);
        if (script.error) {
            message(*script.error);
            return 125;
        }
        m.script = std::move(script.events);
    }
    for (auto [path, file, what] : {std::tuple{&o.record_file, &m.record, "record file"},
                                    std::tuple{&o.trace_file, &m.trace, "trace file"}}) {
        if (!*path) continue;
        *file = std::fopen((*path)->c_str(), "w");
        if (*file == nullptr) {
            message(std::string("cannot write the ") + what + " " + **path);
            detail::end_program(125);
        }
    }
    if (m.record != nullptr) {
        std::fputs(("# keys received by " + m.name + ", for --keys\n").c_str(), m.record);
        std::fflush(m.record);
    }

    if (o.headless) {
        m.backend = make_headless_backend();
        m.live = false;
        m.frame_limit =
            o.frames ? o.frames : std::optional<std::uint32_t>(detail::kHeadlessFrameLimit);
    } else {
        LoadedSettings loaded = load_window_settings(o, program.name, program.text_mode);
        if (loaded.error) {
            message(*loaded.error);
            detail::end_program(125);
        }
        std::string error;
        m.backend = make_sdl_backend(loaded.settings, error);
        if (!m.backend) {
            message(error + "; run it with --headless to go without a window");
            detail::end_program(125);
        }
        m.live = true;
        m.frame_limit = o.frames;
    }
    for (const ShotRequest& shot : o.shots) m.shots.push_back({shot, false});
    m.params = o.program_args;

    // Refresh 0, in the order of every refresh: its scripted keys before the program's first
    // step, then the frame limit.
    detail::deliver_due_events();
    if (m.frame_limit && *m.frame_limit == 0) detail::end_program(124);
    program.main();
    dos::Halt(0);
}

bool tracing() {
    return machine().trace != nullptr;
}

void trace_line(std::string_view line) {
    std::FILE* trace = machine().trace;
    if (trace == nullptr) return;
    std::fwrite(line.data(), 1, line.size(), trace);
    std::fputc('\n', trace);
    std::fflush(trace);
}

}  // namespace host
