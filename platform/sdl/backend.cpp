// The SDL2 backend: the window (window.h), the real keyboard (input.h), game controllers
// (controllers.h) and the real clock (refresh_clock.h), and host::run for the programs that link
// it.
#include "platform/host/backend.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host_internal.h"
#include "platform/host/refresh_clock.h"
#include "platform/pc/descriptors.h"
#include "platform/sdl/controllers.h"
#include "platform/sdl/input.h"
#include "platform/sdl/window.h"

namespace host::sdl {

namespace {

class SdlBackend final : public Backend {
  public:
    explicit SdlBackend(const WindowSettings& settings)
        : settings_(settings), window_(settings, clock_) {
        // The text screen is the terminal the program was started from, when it has one.
        tty_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }

    ~SdlBackend() override {
        window_.close();
        pad_.reset();
        controllers_.reset();
        SDL_Quit();
        if (tty_ >= 0) ::close(tty_);
    }

    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool start(std::string& error) {
        // SDL falls back to drivers that draw nowhere; a window nobody sees is refused,
        // unless such a driver was asked for by name.
        auto set = [](const char* name) {
            const char* value = std::getenv(name);
            return value != nullptr && *value != '\0';
        };
        bool asked_by_name = set("SDL_VIDEODRIVER");
        if (!asked_by_name && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
            error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot open a window (") + SDL_GetError() + ")";
            return false;
        }
        std::string driver = SDL_GetCurrentVideoDriver();
        if (!asked_by_name && (driver == "offscreen" || driver == "dummy")) {
            error = "no display to open a window on";
            return false;
        }
        // On X11 SDL would otherwise show the window surface through an OpenGL texture,
        // which on a machine without a GPU costs far more than the whole program; shared
        // memory is what X11 offers itself. Other drivers keep SDL's choice.
        if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Without controller support the keyboard still works.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            controllers_ = std::make_unique<Controllers>();
            pad_ = VirtualPad::from_environment(error);
            if (!error.empty()) return false;
        }
        clock_.start();
        if (settings_.text_mode) return window_.open(error);
        return true;
    }

    void set_mode(int mode) override {
        if (settings_.text_mode) return;
        std::string error;
        if (mode == vga::kGraphicsMode && !window_.is_open()) {
            if (!window_.open(error)) console_write("cannot open the window: " + error + "\n");
        } else if (mode == vga::kTextMode) {
            window_.close();
            minimised_ = false;
        }
    }

    void present(std::span<const std::uint8_t, vga::kMemoryBytes> pixels,
                 std::span<const vga::DacColour, vga::kDacEntries> dac) override {
        // A minimised window is not drawn; once it is back the next frame draws what changed.
        if (settings_.pause_minimised && minimised_) return;
        window_.present(pixels, dac);
    }

    void poll_input(std::vector<InputEvent>& events) override {
        // What came while sleep_until waited out a minimised window, first.
        events.insert(events.end(), held_input_.begin(), held_input_.end());
        held_input_.clear();
        // Asking the display for its events takes six system calls, and a program reads
        // the keyboard and the clock several times a frame. The host hands the events on only
        // as each refresh begins, so the display is asked once a refresh, after the sleep to
        // it: input arrives no later. A program that computes for longer than a refresh is
        // still asked after each refresh's time, so the window keeps answering its desktop.
        const auto now = RefreshClock::Clock::now();
        if (slept_since_pump_ || now - last_pump_ >= kRefreshPeriod) {
            SDL_PumpEvents();
            last_pump_ = now;
            slept_since_pump_ = false;
        }
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            handle(event, events);
    }

    void sleep_until(std::uint32_t count) override {
        if (pad_) pad_->at_refresh(count);
        if (settings_.pause_minimised && minimised_ && !closing_ && window_.is_open())
            wait_while_minimised();
        std::this_thread::sleep_until(clock_.deadline(count));
        slept_since_pump_ = true;
    }

    void console_write(std::string_view text) override {
        platform::write_all(tty_ >= 0 ? tty_ : STDERR_FILENO, text);
    }

  private:
    // One event of SDL's: the window's state, a close, keys and controllers, to events.
    void handle(const SDL_Event& event, std::vector<InputEvent>& events) {
        if (controllers_) controllers_->handle(event, events);
        switch (event.type) {
            case SDL_QUIT:
                close_event(events);
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        close_event(events);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        // A window closed for text mode is hidden too, too late to count.
                        if (event.window.windowID == window_.id()) minimised_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimised_ = false;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        minimised_ = false;
                        window_.redraw();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        window_.redraw();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                key_event(event.key, events);
                break;
            default:
                break;
        }
    }

    // Closing ends the program as it always has: the clock runs again for it to do so.
    void close_event(std::vector<InputEvent>& events) {
        events.push_back({InputEvent::Kind::Close, true, 0});
        closing_ = true;
    }

    // Sleeps in SDL's wait for events, the clock held, until the window is back or closed.
    // Keys and controllers of that time are kept for the next poll_input, in order.
    void wait_while_minimised() {
        clock_.hold();
        while (minimised_ && !closing_ && window_.is_open()) {
            SDL_Event event;
            if (SDL_NumJoysticks() > 0) {
                // With a joystick open SDL's wait polls every millisecond; a slower look.
                if (!SDL_PollEvent(&event)) {
                    SDL_Delay(kMinimisedPollMs);
                    continue;
                }
            } else if (!SDL_WaitEvent(&event)) {
                break;  // no events to wait for: the clock sleeps to its deadline instead
            }
            handle(event, held_input_);
        }
        clock_.resume();
    }

    void key_event(const SDL_KeyboardEvent& key, std::vector<InputEvent>& events) {
        const bool pressed = key.type == SDL_KEYDOWN && key.repeat == 0;
        switch (host_key(key.keysym.scancode)) {
            case HostKey::Fullscreen:
                if (pressed) window_.toggle_fullscreen();
                return;
            case HostKey::Screenshot:
                if (pressed) window_.write_screenshot();
                return;
            case HostKey::None:
                break;
        }
        if (auto input = key_input(key, settings_.key_map)) events.push_back(*input);
    }

    WindowSettings settings_;
    RefreshClock clock_;
    Window window_;
    int tty_ = -1;
    std::unique_ptr<Controllers> controllers_;
    std::unique_ptr<VirtualPad> pad_;
    bool minimised_ = false;  // the window is minimised or hidden
    bool closing_ = false;    // the window was closed: the program is on its way out
    std::vector<InputEvent> held_input_;
    RefreshClock::Clock::time_point last_pump_{};
    bool slept_since_pump_ = true;

    static constexpr Uint32 kMinimisedPollMs = 50;
    static constexpr auto kRefreshPeriod =
        std::chrono::duration_cast<RefreshClock::Clock::duration>(
            std::chrono::duration<double>(1 / vga::kRefreshHz));
};

std::unique_ptr<Backend> make_backend(const WindowSettings& settings, std::string& error) {
    auto backend = std::make_unique<SdlBackend>(settings);
    if (!backend->start(error)) return nullptr;
    return backend;
}

}  // namespace

}  // namespace host::sdl

namespace host {

int run(const Program& program, int argc, char** argv) {
    return detail::run_program(program, argc, argv, sdl::make_backend);
}

}  // namespace host
