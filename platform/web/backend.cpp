// The browser backend: the picture on the page's canvas, the keyboard's physical key codes
// (keys.h) and gamepads (gamepads.h) as PC keys, the 70.086 Hz clock slept on with
// Asyncify, so that each wait of the program gives the page its turn; and virtual time
// (--headless) that lets the page run between refreshes and shows the picture as it goes.
// The page (web/page.js) is Module.page: it draws, shows the text screen and reads the
// files; host::run for the programs of the web build.
#include "platform/host/backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host_internal.h"
#include "platform/host/picture.h"
#include "platform/host/refresh_clock.h"
#include "platform/pc/descriptors.h"
#include "platform/pc/vga.h"
#include "platform/web/gamepads.h"
#include "platform/web/keys.h"

// The page's side, each a no-op where no page runs the program.
EM_JS(void, page_present, (const std::uint32_t* rgba), {
    if (Module.page) Module.page.present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4));
});
EM_JS(void, page_set_mode, (int graphics), {
    if (Module.page) Module.page.setMode(graphics != 0);
});
EM_JS(void, page_text, (const char* text, int length), {
    if (Module.page) Module.page.text(HEAPU8.slice(text, text + length));
});

namespace host::web {

namespace {

static_assert(vga::kWidth == 320 && vga::kHeight == 200, "page_present's size");

// The screen as canvas pixels (bytes R, G, B, A), handed to the page when it changed.
class Picture {
  public:
    void show(std::span<const std::uint8_t, vga::kMemoryBytes> pixels,
              std::span<const vga::DacColour, vga::kDacEntries> dac) {
        const auto palette = platform::dac_palette(dac);
        if (shown_ && std::equal(pixels.begin(), pixels.end(), pixels_.begin()) &&
            palette == palette_)
            return;
        shown_ = true;
        std::copy(pixels.begin(), pixels.end(), pixels_.begin());
        palette_ = palette;
        std::array<std::uint32_t, vga::kDacEntries> rgba{};
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            const auto& c = palette[i];
            rgba[i] = 0xFF000000u | static_cast<std::uint32_t>(c[2]) << 16 |
                      static_cast<std::uint32_t>(c[1]) << 8 | c[0];  // little-endian RGBA
        }
        for (std::size_t i = 0; i < pixels_.size(); ++i) frame_[i] = rgba[pixels_[i]];
        page_present(frame_.data());
    }
    // The next show draws, changed or not (the canvas was shown again).
    void forget() { shown_ = false; }

  private:
    bool shown_ = false;
    std::array<std::uint8_t, vga::kMemoryBytes> pixels_{};
    std::array<std::array<std::uint8_t, 3>, vga::kDacEntries> palette_{};
    std::array<std::uint32_t, vga::kMemoryBytes> frame_{};
};

class PageBackend;
PageBackend* live_backend = nullptr;  // for the page's zanto_close

// A real-time run: the page's keys and pads, the clock slept on.
class PageBackend final : public Backend {
  public:
    explicit PageBackend(const WindowSettings& settings) : settings_(settings) {
        const auto target = EMSCRIPTEN_EVENT_TARGET_WINDOW;
        emscripten_set_keydown_callback(target, this, true, on_key);
        emscripten_set_keyup_callback(target, this, true, on_key);
        live_backend = this;
        clock_.start();
    }
    ~PageBackend() override {
        const auto target = EMSCRIPTEN_EVENT_TARGET_WINDOW;
        emscripten_set_keydown_callback(target, nullptr, true, nullptr);
        emscripten_set_keyup_callback(target, nullptr, true, nullptr);
        live_backend = nullptr;
        page_set_mode(0);
    }
    PageBackend(const PageBackend&) = delete;
    PageBackend& operator=(const PageBackend&) = delete;

    void set_mode(int mode) override {
        if (settings_.text_mode) return;
        page_set_mode(mode == vga::kGraphicsMode);
        picture_.forget();
    }

    void present(std::span<const std::uint8_t, vga::kMemoryBytes> pixels,
                 std::span<const vga::DacColour, vga::kDacEntries> dac) override {
        picture_.show(pixels, dac);
    }

    void poll_input(std::vector<InputEvent>& events) override {
        events.insert(events.end(), keys_.begin(), keys_.end());
        keys_.clear();
        pads_.poll(events);
    }

    void sleep_until(std::uint32_t count) override {
        // A hidden page gets a timer a second at most: its clock stands still instead, as a
        // minimised window's does, and goes on from there once the page is seen again.
        if (settings_.pause_minimised && hidden()) {
            clock_.hold();
            while (hidden() && !closing_) emscripten_sleep(kHiddenPollMs);
            clock_.resume();
        }
        const auto wait = clock_.deadline(count) - RefreshClock::Clock::now();
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        // Asyncify unwinds the program here and the page runs until the timer fires.
        emscripten_sleep(static_cast<unsigned>(std::max<decltype(ms)>(ms, 0)));
    }

    void console_write(std::string_view text) override {
        page_text(text.data(), static_cast<int>(text.size()));
    }

    // The page's stop: as closing the window, Esc for good (the editor saves).
    void close() {
        keys_.push_back({InputEvent::Kind::Close, true, 0});
        closing_ = true;
    }

  private:
    static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* event, void* self) {
        const int make = make_code(event->code);
        if (make == 0) return EM_FALSE;
        // An automatic repeat is another press, as the keyboard's typematic sends.
        static_cast<PageBackend*>(self)->keys_.push_back(
            {InputEvent::Kind::Key, type == EMSCRIPTEN_EVENT_KEYDOWN, make});
        return kept_from_browser(make) ? EM_TRUE : EM_FALSE;
    }

    static bool hidden() {
        EmscriptenVisibilityChangeEvent status{};
        return emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS &&
               status.hidden;
    }

    static constexpr unsigned kHiddenPollMs = 100;

    WindowSettings settings_;
    RefreshClock clock_;
    Picture picture_;
    Gamepads pads_;
    std::vector<InputEvent> keys_;  // arrived since the last poll_input
    bool closing_ = false;
};

// Virtual time, as headless: no input, a refresh per wait. Now and then it gives the page a
// turn (so it stays responsive and draws) and shows the picture as it stands.
class VirtualPageBackend final : public Backend {
  public:
    ~VirtualPageBackend() override { page_set_mode(0); }
    void set_mode(int mode) override {
        page_set_mode(mode == vga::kGraphicsMode);
        picture_.forget();
    }
    void present(std::span<const std::uint8_t, vga::kMemoryBytes> pixels,
                 std::span<const vga::DacColour, vga::kDacEntries> dac) override {
        const double now = emscripten_get_now();
        if (now - shown_ms_ < kShowEveryMs) return;
        shown_ms_ = now;
        picture_.show(pixels, dac);
    }
    void poll_input(std::vector<InputEvent>&) override {}
    void sleep_until(std::uint32_t) override {
        const double now = emscripten_get_now();
        if (now - yielded_ms_ < kYieldEveryMs) return;
        emscripten_sleep(0);
        yielded_ms_ = emscripten_get_now();
    }
    // As headless: the text screen is standard error.
    void console_write(std::string_view text) override { platform::write_all(STDERR_FILENO, text); }

  private:
    static constexpr double kShowEveryMs = 1000.0 / 60, kYieldEveryMs = 25;
    Picture picture_;
    double shown_ms_ = -kShowEveryMs;
    double yielded_ms_ = 0;
};

std::unique_ptr<Backend> make_backend(const WindowSettings& settings, std::string&) {
    return std::make_unique<PageBackend>(settings);
}

std::unique_ptr<Backend> make_virtual_backend() {
    return std::make_unique<VirtualPageBackend>();
}

}  // namespace

}  // namespace host::web

// Called by the page to stop the program running in real time.
extern "C" EMSCRIPTEN_KEEPALIVE void zanto_close() {
    if (host::web::live_backend != nullptr) host::web::live_backend->close();
}

namespace host {

int run(const Program& program, int argc, char** argv) {
    // Emscripten's file system starts with a umask of 0777, which would make every file a
    // program creates unreadable to the next; a Linux user's usual one instead.
    ::umask(022);
    return detail::run_program(program, argc, argv, web::make_backend, web::make_virtual_backend);
}

}  // namespace host
