// The host: host options, the program's run, the services the PC runs on (the retrace
// clock and its per-refresh duties: scripted and live keys, --record, --shot, the frame
// limit), --trace, and the end.
#include "platform/host/host.h"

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

#include "platform/host/host_config.h"
#include "platform/host/host_internal.h"
#include "platform/host/picture.h"
#include "platform/host/png.h"
#include "platform/host/text_file.h"
#include "platform/pc/dos.h"
#include "platform/pc/faults.h"
#include "platform/pc/machine.h"
#include "platform/pc/replace.h"
#include "platform/pc/scan_codes.h"
#include "platform/pc/services.h"
#include "platform/pc/vga.h"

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
    Session& s = session();
    if (s.unsaved_work == nullptr) return;
    const auto work = std::exchange(s.unsaved_work, nullptr)();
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
    static_cast<void>(session().backend.release());
    keep_unsaved_work();
    end_program(1);
}

void write_output(Session::Output& output, std::string_view text) {
    if (output.file == nullptr || output.failed) return;
    if (std::fwrite(text.data(), 1, text.size(), output.file) != text.size() ||
        std::fflush(output.file) != 0) {
        output.failed = true;
    }
}

void deliver(bool down, int key) {
    pc::Machine& pc = pc::machine();
    pc.keyboard.key_event(down, key);
    write_output(session().record, format_key_event({pc.count, down, key}) + "\n");
}

bool script_running() {
    const Session& s = session();
    return s.next_event < s.script.size();
}

// The events of the script due at the current count, then one event of the live input
// (the window's keyboard takes over once the script is done). One live event per refresh
// keeps each byte on the port for a refresh at least, so a key tapped faster than a
// refresh still shows, as on the PC where the program samples the port without pause.
void deliver_due_events() {
    Session& s = session();
    pc::Machine& pc = pc::machine();
    while (script_running() && s.script[s.next_event].when <= pc.count) {
        const KeyEvent& event = s.script[s.next_event++];
        deliver(event.down, event.key);
    }
    if (s.live_input.empty()) return;
    InputEvent event = s.live_input.front();
    s.live_input.pop_front();
    if (pc.keyboard.closed()) return;
    if (event.kind == InputEvent::Kind::Close) {
        deliver(true, scan::kEsc);
        pc.keyboard.close_for_good();
    } else {
        deliver(event.down, event.key);
    }
}

void write_shot(const Session::Shot& shot) {
    const std::string what =
        "shot " + std::to_string(shot.request.refresh) + " (" + shot.request.file + ")";
    if (vga::mode() != vga::kGraphicsMode) {
        message(what + " falls in text mode: not written");
        return;
    }
    if (!platform::write_indexed_png(shot.request.file, vga::kWidth, vga::kHeight, vga::memory(),
                                     platform::dac_palette(vga::dac()))) {
        message("cannot write " + what);
        session().shot_failed = true;
    }
}

void write_due_shots() {
    for (auto& shot : session().shots) {
        if (!shot.done && shot.request.refresh < pc::machine().count) {
            shot.done = true;
            write_shot(shot);
        }
    }
}

// The host's duties at the start of each refresh, in order: keys, shots, faults, a stop
// from outside, the frame limit.
void start_refresh(std::uint32_t count) {
    deliver_due_events();
    write_due_shots();
    faults::reached_refresh(count);
    take_stop_signal();
    const auto limit = session().frame_limit;
    if (limit && count >= *limit) end_program(124);
}

void step_to(std::uint32_t target) {
    pc::Machine& pc = pc::machine();
    while (pc.count < target) start_refresh(++pc.count);
}

// Completes the files the host writes and gives the window back: false when one of them
// could not be written completely.
bool finish() {
    Session& s = session();
    const std::uint32_t count = pc::machine().count;
    platform::remove_pending_temporaries();
    for (auto& shot : s.shots) {
        if (shot.done) continue;
        shot.done = true;
        if (shot.request.refresh == count) {
            write_shot(shot);
        } else {
            message("shot " + std::to_string(shot.request.refresh) + " (" + shot.request.file +
                    ") never reached: the program ended at refresh " + std::to_string(count));
        }
    }
    bool complete = !s.shot_failed;
    for (auto [output, what] : {std::pair{&s.record, "record"}, std::pair{&s.trace, "trace"}}) {
        if (output->file == nullptr) continue;
        if (std::fclose(output->file) != 0) output->failed = true;
        output->file = nullptr;
        if (output->failed) {
            message(std::string("cannot write the ") + what + " file " + output->path +
                    " completely");
            complete = false;
        }
    }
    s.backend.reset();
    std::cout.flush();
    std::fflush(nullptr);
    return complete;
}

// What the PC runs on while the host runs it.
class HostServices final : public pc::Services {
  public:
    void sync() override {
        take_stop_signal();
        Session& s = session();
        if (!s.live) return;
        std::vector<InputEvent> events;
        s.backend->poll_input(events);
        for (const InputEvent& event : events) {
            // While a script plays, it alone types; closing the window always counts.
            if (event.kind == InputEvent::Kind::Close || !script_running())
                s.live_input.push_back(event);
        }
    }

    void wait_retrace() override {
        Session& s = session();
        const pc::Machine& pc = pc::machine();
        sync();
        const std::uint32_t target = pc.count + 1;
        s.backend->sleep_until(target);
        sync();  // what came during the sleep is due at the new count
        step_to(target);
        if (vga::mode() == vga::kGraphicsMode) s.backend->present(vga::memory(), vga::dac());
    }

    void wait_for_key_event() override {
        Session& s = session();
        const std::uint32_t count = pc::machine().count;
        if (s.live) {
            wait_retrace();
            return;
        }
        if (script_running()) {
            const std::uint32_t when = s.script[s.next_event].when;
            step_to(when > count ? when : count + 1);
            return;
        }
        message("the key script has no more keys, and the program waits for one (refresh " +
                std::to_string(count) + ")");
        end_program(124);
    }

    void mode_changed(int mode) override { session().backend->set_mode(mode); }

    void console_write(std::string_view text) override { session().backend->console_write(text); }

    void message(std::string_view text) override { detail::message(text); }

    [[noreturn]] void end_program(int exit_code) override { detail::end_program(exit_code); }
};

Session make_default_session() {
    ignore_write_signals();
    Session s;
    s.backend = make_headless_backend();
    static HostServices services;
    pc::attach(services);
    return s;
}

}  // namespace

Session& session() {
    static Session s = make_default_session();
    return s;
}

void message(std::string_view text) {
    std::string line = session().name + ": " + std::string(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void end_program(int exit_code) {
    if (const auto end = session().end) end(exit_code);
    static bool ending = false;
    if (!std::exchange(ending, true) && !finish() && (exit_code == 0 || exit_code == 124)) {
        exit_code = dos::kDiskWriteError;
    }
    _exit(exit_code);
}

int run_program(const Program& program, int argc, char** argv, WindowBackendMaker make_window,
                std::unique_ptr<Backend> (*make_virtual)()) {
    stand_in_for_closed_streams();
    Session& s = session();
    s.name = std::string(program.name);
    memory_reserve = std::make_unique<char[]>(64 * 1024);
    std::set_new_handler(out_of_memory);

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
        if (program.windowless)
            std::cout
                << "\n  It shows nothing: it always runs headless, with or without a display.\n";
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
        s.script = std::move(script.events);
    }
    for (const ShotRequest& shot : o.shots) {
        std::string culprit;
        if (const int error = platform::check_writable(shot.file, culprit)) {
            message("cannot write the shot " + shot.file + ": " + culprit + ": " +
                    std::strerror(error));
            return 125;
        }
    }
    for (auto [path, output, what] : {std::tuple{&o.record_file, &s.record, "record file"},
                                      std::tuple{&o.trace_file, &s.trace, "trace file"}}) {
        if (!*path) continue;
        output->path = **path;
        output->file = std::fopen(output->path.c_str(), "w");
        if (output->file == nullptr) {
            message(std::string("cannot write the ") + what + " " + output->path);
            end_program(125);
        }
    }
    write_output(s.record, "# keys received by " + s.name + ", for --keys\n");

    if (o.headless || program.windowless) {
        s.backend = make_virtual();
        s.live = false;
        s.frame_limit = o.frames ? o.frames : std::optional<std::uint32_t>(kHeadlessFrameLimit);
    } else {
        LoadedSettings loaded = load_window_settings(o, program.name, program.text_mode);
        if (loaded.error) {
            message(*loaded.error);
            end_program(125);
        }
        std::string error;
        s.backend = make_window(loaded.settings, error);
        if (!s.backend) {
            message(error + "; run it with --headless to go without a window");
            end_program(125);
        }
        s.live = true;
        s.frame_limit = o.frames;
    }
    for (const ShotRequest& shot : o.shots) s.shots.push_back({shot, false});
    pc::machine().params = o.program_args;
    if (program.unsaved_work != nullptr) {
        s.unsaved_work = program.unsaved_work;
        catch_stop_signals();
    }
    // Registered after the session was made, so it runs before the session is taken down.
    std::atexit(on_foreign_exit);

    // Refresh 0, in the order of every refresh: its scripted keys before the program's first
    // step, then the frame limit.
    deliver_due_events();
    if (s.frame_limit && *s.frame_limit == 0) end_program(124);
    program.main();
    dos::Halt(0);
}

}  // namespace host::detail

namespace host {

bool tracing() {
    return detail::session().trace.file != nullptr;
}

void trace_line(std::string_view line) {
    detail::write_output(detail::session().trace, std::string(line) + "\n");
}

}  // namespace host
