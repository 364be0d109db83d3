// The SDL2 backend: the window, the real keyboard and the real clock.
//
// The picture: video memory (320 x 200 palette indices) goes through the DAC (6-bit
// components, shown as (c << 2) | (c >> 4)) into a 320 x 200 ARGB8888 streaming texture.
// The renderer's logical size is 320 x 240, so each pixel is drawn 1.2 times as tall as
// wide and the picture keeps the 4:3 shape of the monitor; integer scaling with nearest-
// neighbour sampling keeps every pixel sharp, with black borders around the picture.
//
// Time: refresh n of the program begins at start + (n + lag) / 70.086 s, where lag counts
// the refreshes the program was too late for; waits sleep to that absolute deadline and
// never spin. The display's own refresh rate plays no part.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/backend.h"
#include "platform/dos_internal.h"
#include "platform/keyscript.h"
#include "platform/picture.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLogicalHeight = 240;  // 200 lines shown at the 4:3 shape of the monitor

// SDL's USB-style scan codes to the PC's scan code set 1 make codes. Extended keys give the
// make code of their plain counterparts (right Ctrl 29, grey arrows 75/77/72/80); 0 means
// the key is not passed on.
int make_code(SDL_Scancode code) {
    static const std::array<int, SDL_NUM_SCANCODES> table = [] {
        std::array<int, SDL_NUM_SCANCODES> t{};
        constexpr int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = letters[i];
        for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_1 + i] = 2 + i;  // 1..9, then 0 is 11
        for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_F1 + i] = 59 + i;
        const std::pair<SDL_Scancode, int> others[] = {
            {SDL_SCANCODE_RETURN, 28},
            {SDL_SCANCODE_ESCAPE, 1},
            {SDL_SCANCODE_BACKSPACE, 14},
            {SDL_SCANCODE_TAB, 15},
            {SDL_SCANCODE_SPACE, 57},
            {SDL_SCANCODE_MINUS, 12},
            {SDL_SCANCODE_EQUALS, 13},
            {SDL_SCANCODE_LEFTBRACKET, 26},
            {SDL_SCANCODE_RIGHTBRACKET, 27},
            {SDL_SCANCODE_BACKSLASH, 43},
            {SDL_SCANCODE_NONUSHASH, 43},
            {SDL_SCANCODE_SEMICOLON, 39},
            {SDL_SCANCODE_APOSTROPHE, 40},
            {SDL_SCANCODE_GRAVE, 41},
            {SDL_SCANCODE_COMMA, 51},
            {SDL_SCANCODE_PERIOD, 52},
            {SDL_SCANCODE_SLASH, 53},
            {SDL_SCANCODE_CAPSLOCK, 58},
            {SDL_SCANCODE_F11, 87},
            {SDL_SCANCODE_F12, 88},
            {SDL_SCANCODE_PRINTSCREEN, 55},
            {SDL_SCANCODE_SCROLLLOCK, 70},
            {SDL_SCANCODE_PAUSE, kPauseKey},
            {SDL_SCANCODE_INSERT, 82},
            {SDL_SCANCODE_HOME, 71},
            {SDL_SCANCODE_PAGEUP, 73},
            {SDL_SCANCODE_DELETE, 83},
            {SDL_SCANCODE_END, 79},
            {SDL_SCANCODE_PAGEDOWN, 81},
            {SDL_SCANCODE_RIGHT, 77},
            {SDL_SCANCODE_LEFT, 75},
            {SDL_SCANCODE_DOWN, 80},
            {SDL_SCANCODE_UP, 72},
            {SDL_SCANCODE_NUMLOCKCLEAR, 69},
            {SDL_SCANCODE_KP_DIVIDE, 53},
            {SDL_SCANCODE_KP_MULTIPLY, 55},
            {SDL_SCANCODE_KP_MINUS, 74},
            {SDL_SCANCODE_KP_PLUS, 78},
            {SDL_SCANCODE_KP_ENTER, 28},
            {SDL_SCANCODE_KP_1, 79},
            {SDL_SCANCODE_KP_2, 80},
            {SDL_SCANCODE_KP_3, 81},
            {SDL_SCANCODE_KP_4, 75},
            {SDL_SCANCODE_KP_5, 76},
            {SDL_SCANCODE_KP_6, 77},
            {SDL_SCANCODE_KP_7, 71},
            {SDL_SCANCODE_KP_8, 72},
            {SDL_SCANCODE_KP_9, 73},
            {SDL_SCANCODE_KP_0, 82},
            {SDL_SCANCODE_KP_PERIOD, 83},
            {SDL_SCANCODE_NONUSBACKSLASH, 86},
            {SDL_SCANCODE_LCTRL, 29},
            {SDL_SCANCODE_LSHIFT, 42},
            {SDL_SCANCODE_LALT, 56},
            {SDL_SCANCODE_RCTRL, 29},
            {SDL_SCANCODE_RSHIFT, 54},
            {SDL_SCANCODE_RALT, 56},
        };
        for (auto [sdl, make] : others) t[sdl] = make;
        return t;
    }();
    return code >= 0 && code < SDL_NUM_SCANCODES ? table[code] : 0;
}

class SdlBackend final : public Backend {
  public:
    explicit SdlBackend(const WindowSettings& settings) : settings_(settings) {
        // The text screen is the terminal the program was started from, when it has one.
        tty_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }

    ~SdlBackend() override {
        close_window();
        SDL_Quit();
        if (tty_ >= 0) ::close(tty_);
    }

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
        start_ = Clock::now();
        if (settings_.text_mode) return open_window(error);
        return true;
    }

    void set_mode(int mode) override {
        if (settings_.text_mode) return;
        std::string error;
        if (mode == vga::kGraphicsMode && window_ == nullptr) {
            if (!open_window(error)) console_write("cannot open the window: " + error + "\n");
        } else if (mode == vga::kTextMode) {
            close_window();
        }
    }

    void present(std::span<const std::uint8_t, vga::kMemoryBytes> pixels,
                 std::span<const vga::DacColour, vga::kDacEntries> dac) override {
        if (texture_ == nullptr) return;
        void* target = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &target, &pitch) != 0) return;
        platform::to_argb(pixels, dac, static_cast<std::uint32_t*>(target),
                          pitch / static_cast<int>(sizeof(std::uint32_t)));
        SDL_UnlockTexture(texture_);
        draw();
    }

    void poll_input(std::vector<InputEvent>& events) override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT:
                    events.push_back({InputEvent::Kind::Close, true, 0});
                    break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                        events.push_back({InputEvent::Kind::Close, true, 0});
                    } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        draw();
                    }
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    // An automatic repeat is another press, as the keyboard's typematic sends.
                    if (int key = make_code(event.key.keysym.scancode); key != 0) {
                        events.push_back({InputEvent::Kind::Key, event.type == SDL_KEYDOWN, key});
                    }
                    break;
                default:
                    break;
            }
        }
    }

    void sleep_until(std::uint32_t count) override {
        auto deadline = refresh_start(count);
        auto now = Clock::now();
        if (now >= deadline) {
            // Late: wait for the next refresh the display starts and count on from there.
            std::chrono::duration<double> since = now - start_;
            auto refreshes_now = static_cast<std::uint64_t>(since.count() * vga::kRefreshHz);
            lag_ = refreshes_now + 1 - count;
            deadline = refresh_start(count);
        }
        std::this_thread::sleep_until(deadline);
    }

    void console_write(std::string_view text) override {
        dos::detail::write_all(tty_ >= 0 ? tty_ : STDERR_FILENO, text);
    }

  private:
    bool open_window(std::string& error) {
        int width = vga::kWidth, height = kLogicalHeight;
        if (settings_.text_mode) {
            // A small window of keyscan's own, only there to take the keys.
            width = 2 * vga::kWidth;
            height = vga::kHeight / 2;
        } else {
            int scale = settings_.scale > 0 ? settings_.scale : fitting_scale();
            width *= scale;
            height *= scale;
        }
        std::string title = settings_.title;
        if (settings_.text_mode) title += ": type here (Esc ends)";
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (settings_.fullscreen && !settings_.text_mode) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
        if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ != nullptr && !settings_.text_mode) {
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
            SDL_RenderSetLogicalSize(renderer_, vga::kWidth, kLogicalHeight);
            SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, vga::kWidth, vga::kHeight);
        }
        if (window_ == nullptr || renderer_ == nullptr ||
            (texture_ == nullptr && !settings_.text_mode)) {
            error = SDL_GetError();
            close_window();
            return false;
        }
        if (settings_.text_mode) {
            SDL_RaiseWindow(window_);
            draw();
        } else {
            SDL_ShowCursor(SDL_DISABLE);
        }
        return true;
    }

    void close_window() {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
    }

    Clock::time_point refresh_start(std::uint32_t count) const {
        std::chrono::duration<double> at((static_cast<double>(count) + static_cast<double>(lag_)) /
                                         vga::kRefreshHz);
        return start_ + std::chrono::duration_cast<Clock::duration>(at);
    }

    // The largest whole multiple of 320 x 240 that fits the desktop.
    int fitting_scale() const {
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 2;
        int scale = std::min(bounds.w / vga::kWidth, (bounds.h - 40) / kLogicalHeight);
        return std::max(scale, 1);
    }

    void draw() {
        if (renderer_ == nullptr) return;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    WindowSettings settings_;
    int tty_ = -1;
    Clock::time_point start_ = Clock::now();
    std::uint64_t lag_ = 0;  // refreshes the program was too late for, in all
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const WindowSettings& settings, std::string& error) {
    auto backend = std::make_unique<SdlBackend>(settings);
    if (!backend->start(error)) return nullptr;
    return backend;
}

}  // namespace host
