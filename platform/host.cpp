// The host: host options, the program's run, the retrace clock and its per-refresh duties
// (scripted and live keys, --record, --shot, the frame limit), --trace, and the end.
#include "platform/host.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <tuple>

#include "platform/dos.h"
#include "platform/faults.h"
#include "platform/host_config.h"
#include "platform/machine.h"
#include "platform/pc/scan_codes.h"
#include "platform/picture.h"
#include "platform/png.h"
#include "platform/replace.h"
#include "platform/text_file.h"

namespace host::detail {

namespace {

// A full disk or a closed pipe is a failed write (error 101), not a signal that kills.
void ignore_write_signals() {
    signal(SIGXFSZ, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
}

// Descriptors 0, 1 and 2 that the program was started without get a stand-in, so no file
// the program opens takes their place: reading finds nothing, standard output fails as a
// full disk does (keyscan ends with 101), and standard error goes nowhere.
void stand_in_for_closed_streams() {
    constexpr std::tuple<int, const char*, int> kStandIns[] = {
        {STDIN_FILENO, "/dev/null", O_RDONLY},
        {STDOUT_FILENO, "/dev/full", O_WRONLY},
        {STDERR_FILENO, "/dev/null", O_WRONLY}};
    for (auto [fd, device, flags] : kStandIns) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lower descriptors are open by now, so the new one is fd itself.
        const int stand_in = ::open(device, flags);
        if (stand_in >= 0 && stand_in != fd) {
            ::dup2(stand_in, fd);
            ::close(stand_in);
        }
    }
}

// Kept back from the heap for the run-time error stop when memory runs out.
std::unique_ptr<char[]> memory_reserve;

// Running out of memory anywhere in the host ends the program as the heap's own failure
// does: the run-time error stop with 203, never an abort.
void out_of_memory() {
    static bool once = false;
    if (std::exchange(once, true)) _exit(dos::kHeapOverflow);
    memory_reserve.reset();  // room for the words of the way out
    dos::RunError(dos::kHeapOverflow);
}

// A signal that asks the program to stop, until it is taken at the next wait.
volatile std::sig_atomic_t stop_signal = 0;

void on_stop_signal(int signal) {
    if (stop_signal != 0) {  // a second one before the first was taken: as if not caught
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    stop_signal = signal;
}

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGHUP, SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

// Writes what the program has not saved, once, and says where it went.
void keep_unsaved_work() {
    Machine& m = machine();
    if (m.unsaved_work == nullptr) return;
    const auto work = std::exchange(m.unsaved_work, nullptr)();
    if (!work) return;
    if (const int error = platform::write_whole_file(work->file, work->bytes)) {
        message("cannot keep the unsaved " + work->what + " in " + work->file + ": " +
                std::strerror(error));
    } else {
        message("the unsaved " + work->what + " is kept in " + work->file);
    }
}

// A stop signal that came since the last look: the unsaved work kept, the end.
void take_stop_signal() {
    if (stop_signal == 0) return;
    keep_unsaved_work();
    end_program(128 + stop_signal);
}

// The host ends every program with _exit, so exit() comes from a library: Xlib, when the
// connection to the display is lost. Closing the window would wait for that display for
// ever, so the backend is let go as it is.
void on_foreign_exit() {
    Machine& m = machine();
    static_cast<void>(m.backend.release());
    keep_unsaved_work();
    end_program(1);
}

void write_output(Machine::Output& output, std::string_view text) {
    if (output.file == nullptr || output.failed) return;
    if (std::fwrite(text.data(), 1, text.size(), output.file) != text.size() ||
        std::fflush(output.file) != 0) {
        output.failed = true;
    }
}

void record_event(const KeyEvent& event) {
    write_output(machine().record, format_key_event(event) + "\n");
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
        deliver(true, scan::kEsc);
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
        m.shot_failed = true;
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
        faults::reached_refresh(m.count);
        take_stop_signal();
        if (m.frame_limit && m.count >= *m.frame_limit) end_program(124);
    }
}

// Completes the files the host writes and gives the window back: false when one of them
// could not be written completely.
bool finish() {
    Machine& m = machine();
    platform::remove_pending_temporaries();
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
    bool complete = !m.shot_failed;
    for (auto [output, what] : {std::pair{&m.record, "record"}, std::pair{&m.trace, "trace"}}) {
        if (output->file == nullptr) continue;
        if (std::fclose(output->file) != 0) output->failed = true;
        output->file = nullptr;
        if (output->failed) {
            message(std::string("cannot write the ") + what + " file " + output->path +
                    " completely");
            complete = false;
        }
    }
    m.backend.reset();
    std::cout.flush();
    std::fflush(nullptr);
    return complete;
}

Machine make_default_machine() {
    ignore_write_signals();
    Machine m;
    m.backend = make_headless_backend();
    return m;
}

}  // namespace

Machine& machine() {
    static Machine m = make_default_machine();
    return m;
}

void message(std::string_view text) {
    std::string line = machine().name + ": " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void sync() {
    take_stop_signal();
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
    if (!std::exchange(ending, true) && !finish() && (exit_code == 0 || exit_code == 124)) {
        exit_code = dos::kDiskWriteError;
    }
    _exit(exit_code);
}

}  // namespace host::detail

namespace host {

using detail::machine;
using detail::message;

int run(const Program& program, int argc, char** argv) {
    detail::stand_in_for_closed_streams();
    detail::Machine& m = machine();
    m.name = std::string(program.name);
    detail::memory_reserve = std::make_unique<char[]>(64 * 1024);
    std::set_new_handler(detail::out_of_memory);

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
    for (auto [variable, configure] : {std::pair{"ZANTO_FAIL", &faults::configure},
                                       std::pair{"ZANTO_STOP", &faults::configure_stop}}) {
        if (auto error = configure(std::getenv(variable))) {
            message(*error);
            return 125;
        }
    }
    if (o.keys_file) {
        const TextFile file = read_text_file(*o.keys_file, kKeyScriptLimit);
        if (file.error) {
            message("cannot read the key script " + *o.keys_file + ": " + *file.error);
            return 125;
        }
        KeyScript script = parse_key_script(file.text, *o.keys_file);
        if (script.error) {
            message(*script.error);
            return 125;
        }
        m.script = std::move(script.events);
    }
    for (const ShotRequest& shot : o.shots) {
        std::string culprit;
        if (const int error = platform::check_writable(shot.file, culprit)) {
            message("cannot write the shot " + shot.file + ": " + culprit + ": " +
                    std::strerror(error));
            return 125;
        }
    }
    for (auto [path, output, what] : {std::tuple{&o.record_file, &m.record, "record file"},
                                      std::tuple{&o.trace_file, &m.trace, "trace file"}}) {
        if (!*path) continue;
        output->path = **path;
        output->file = std::fopen(output->path.c_str(), "w");
        if (output->file == nullptr) {
            message(std::string("cannot write the ") + what + " " + output->path);
            detail::end_program(125);
        }
    }
    detail::write_output(m.record, "# keys received by " + m.name + ", for --keys\n");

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
    if (program.unsaved_work != nullptr) {
        m.unsaved_work = program.unsaved_work;
        detail::catch_stop_signals();
    }
    // Registered after the machine was made, so it runs before the machine is taken down.
    std::atexit(detail::on_foreign_exit);

    // Refresh 0, in the order of every refresh: its scripted keys before the program's first
    // step, then the frame limit.
    detail::deliver_due_events();
    if (m.frame_limit && *m.frame_limit == 0) detail::end_program(124);
    program.main();
    dos::Halt(0);
}

bool tracing() {
    return machine().trace.file != nullptr;
}

void trace_line(std::string_view line) {
    detail::write_output(machine().trace, std::string(line) + "\n");
}

}  // namespace host
