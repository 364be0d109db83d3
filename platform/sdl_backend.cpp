// The SDL2 backend: the window, the real keyboard, game controllers and the real clock.
//
// The picture: the Scaler (sdl_scaler.h) turns video memory (320 x 200 palette indices)
// through the DAC (6-bit components, shown as (c << 2) | (c >> 4)) straight into the
// window's own pixels: 4:3 aspect correction and integer scaling with black borders by
// default, nearest-neighbour or sharp-bilinear. Only
// the rows that changed since the last frame are drawn again, and a frame that changed
// nothing costs a comparison. With vsync off (the default) the window is SDL's window
// surface without a renderer, which X11 shows through shared memory: no GPU and no OpenGL
// are needed, and presenting never waits. With vsync on, an accelerated renderer with
// vsync shows the newest frame at most once per refresh of the display, so the swap never
// holds up the program's clock.
//
// Time: refresh n of the program begins at start + (n + lag) / 70.086 s, where lag counts
// the refreshes the program was too late for; waits sleep to that absolute deadline and
// never spin. The display's own refresh rate plays no part.
//
// Host keys, never passed to the program: F11 fullscreen on and off, PrintScreen a PNG
// screenshot in the current directory. No host key uses Alt, the game's jump.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/backend.h"
#include "platform/dos_internal.h"
#include "platform/machine.h"
#include "platform/pc/scan_codes.h"
#include "platform/picture.h"
#include "platform/png.h"
#include "platform/sdl_controller.h"
#include "platform/sdl_scaler.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// SDL's USB-style scan codes to the PC's scan code set 1 make codes. Extended keys give the
// make code of their plain counterparts (right Ctrl 29, grey arrows 75/77/72/80); 0 means
// the key is not passed on. F11 and PrintScreen are the host's (key_event).
int make_code(SDL_Scancode code) {
    static const std::array<int, SDL_NUM_SCANCODES> table = [] {
        std::array<int, SDL_NUM_SCANCODES> t{};
        for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = scan::kLetters[i];
        for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_1 + i] = scan::kDigit1 + i;  // 0 is 11
        for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_F1 + i] = scan::kF1 + i;
        const std::pair<SDL_Scancode, int> others[] = {
            {SDL_SCANCODE_RETURN, scan::kEnter},
            {SDL_SCANCODE_ESCAPE, scan::kEsc},
            {SDL_SCANCODE_BACKSPACE, scan::kBackspace},
            {SDL_SCANCODE_TAB, scan::kTab},
            {SDL_SCANCODE_SPACE, scan::kSpace},
            {SDL_SCANCODE_MINUS, scan::kMinus},
            {SDL_SCANCODE_EQUALS, scan::kEquals},
            {SDL_SCANCODE_LEFTBRACKET, scan::kLeftBracket},
            {SDL_SCANCODE_RIGHTBRACKET, scan::kRightBracket},
            {SDL_SCANCODE_BACKSLASH, scan::kBackslash},
            {SDL_SCANCODE_NONUSHASH, scan::kBackslash},
            {SDL_SCANCODE_SEMICOLON, scan::kSemicolon},
            {SDL_SCANCODE_APOSTROPHE, scan::kApostrophe},
            {SDL_SCANCODE_GRAVE, scan::kGrave},
            {SDL_SCANCODE_COMMA, scan::kComma},
            {SDL_SCANCODE_PERIOD, scan::kPeriod},
            {SDL_SCANCODE_SLASH, scan::kSlash},
            {SDL_SCANCODE_CAPSLOCK, scan::kCapsLock},
            {SDL_SCANCODE_F12, scan::kF12},
            {SDL_SCANCODE_SCROLLLOCK, scan::kScrollLock},
            {SDL_SCANCODE_PAUSE, scan::kPause},
            {SDL_SCANCODE_INSERT, scan::kInsert},
            {SDL_SCANCODE_HOME, scan::kHome},
            {SDL_SCANCODE_PAGEUP, scan::kPageUp},
            {SDL_SCANCODE_DELETE, scan::kDelete},
            {SDL_SCANCODE_END, scan::kEnd},
            {SDL_SCANCODE_PAGEDOWN, scan::kPageDown},
            {SDL_SCANCODE_RIGHT, scan::kRight},
            {SDL_SCANCODE_LEFT, scan::kLeft},
            {SDL_SCANCODE_DOWN, scan::kDown},
            {SDL_SCANCODE_UP, scan::kUp},
            {SDL_SCANCODE_NUMLOCKCLEAR, scan::kNumLock},
            {SDL_SCANCODE_KP_DIVIDE, scan::kSlash},
            {SDL_SCANCODE_KP_MULTIPLY, scan::kKeypadStar},
            {SDL_SCANCODE_KP_MINUS, scan::kKeypadMinus},
            {SDL_SCANCODE_KP_PLUS, scan::kKeypadPlus},
            {SDL_SCANCODE_KP_ENTER, scan::kEnter},
            {SDL_SCANCODE_KP_1, scan::kEnd},
            {SDL_SCANCODE_KP_2, scan::kDown},
            {SDL_SCANCODE_KP_3, scan::kPageDown},
            {SDL_SCANCODE_KP_4, scan::kLeft},
            {SDL_SCANCODE_KP_5, scan::kKeypad5},
            {SDL_SCANCODE_KP_6, scan::kRight},
            {SDL_SCANCODE_KP_7, scan::kHome},
            {SDL_SCANCODE_KP_8, scan::kUp},
            {SDL_SCANCODE_KP_9, scan::kPageUp},
            {SDL_SCANCODE_KP_0, scan::kInsert},
            {SDL_SCANCODE_KP_PERIOD, scan::kDelete},
            {SDL_SCANCODE_NONUSBACKSLASH, scan::kExtraBackslash},
            {SDL_SCANCODE_LCTRL, scan::kCtrl},
            {SDL_SCANCODE_LSHIFT, scan::kLeftShift},
            {SDL_SCANCODE_LALT, scan::kAlt},
            {SDL_SCANCODE_RCTRL, scan::kCtrl},
            {SDL_SCANCODE_RSHIFT, scan::kRightShift},
            {SDL_SCANCODE_RALT, scan::kAlt},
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
        layout_.aspect = settings.aspect;
        layout_.integer = settings.integer_scale;
        layout_.filter = settings.sharp_bilinear ? Filter::SharpBilinear : Filter::Nearest;
    }

    ~SdlBackend() override {
        close_window();
        pad_.reset();
        controllers_.reset();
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
        if (window_ == nullptr || settings_.text_mode) return;
        int first = 0, last = vga::kHeight;
        if (have_frame_ && std::equal(dac.begin(), dac.end(), shown_dac_.begin(),
                                      [](const vga::DacColour& a, const vga::DacColour& b) {
                                          return a.red == b.red && a.green == b.green &&
                                                 a.blue == b.blue;
                                      })) {
            // The same colours: only the rows that differ are drawn again.
            auto row_differs = [&](int y) {
                const std::size_t at = static_cast<std::size_t>(y) * vga::kWidth;
                return std::memcmp(pixels.data() + at, shown_pixels_.data() + at, vga::kWidth) != 0;
            };
            while (first < last && !row_differs(first)) ++first;
            while (last > first && !row_differs(last - 1)) --last;
        }
        if (first < last) {
            std::copy(pixels.begin(), pixels.end(), shown_pixels_.begin());
            std::copy(dac.begin(), dac.end(), shown_dac_.begin());
            have_frame_ = true;
            palette_ = platform::argb_palette(dac);
            dirty_first_ = std::min(dirty_first_, first);
            dirty_last_ = std::max(dirty_last_, last);
        }
        show();
    }

    void poll_input(std::vector<InputEvent>& events) override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (controllers_) controllers_->handle(event, events);
            switch (event.type) {
                case SDL_QUIT:
                    events.push_back({InputEvent::Kind::Close, true, 0});
                    break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                        events.push_back({InputEvent::Kind::Close, true, 0});
                    } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                               event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        redraw_all_ = true;
                        show();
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
    }

    void sleep_until(std::uint32_t count) override {
        if (pad_) pad_->at_refresh(count);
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
    void key_event(const SDL_KeyboardEvent& key, std::vector<InputEvent>& events) {
        const bool down = key.type == SDL_KEYDOWN;
        if (key.keysym.scancode == SDL_SCANCODE_F11) {
            if (down && key.repeat == 0) toggle_fullscreen();
            return;
        }
        if (key.keysym.scancode == SDL_SCANCODE_PRINTSCREEN) {
            if (down && key.repeat == 0) write_screenshot();
            return;
        }
        int code = make_code(key.keysym.scancode);
        for (auto [host_key, pc_key] : settings_.key_map)
            if (code == host_key) {
                code = pc_key;
                break;
            }
        // An automatic repeat is another press, as the keyboard's typematic sends.
        if (code != 0) events.push_back({InputEvent::Kind::Key, down, code});
    }

    void toggle_fullscreen() {
        if (window_ == nullptr || settings_.text_mode) return;
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        redraw_all_ = true;
    }

    // The picture as last presented, beside the others in the current directory.
    void write_screenshot() {
        if (!have_frame_ || window_ == nullptr) {
            detail::message("no picture to take a screenshot of");
            return;
        }
        std::filesystem::path path;
        for (int n = 1; n < 10000; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "-%04d.png", n);
            path = std::filesystem::absolute(settings_.title + name);
            std::error_code ec;
            if (!std::filesystem::exists(path, ec) && !ec) break;
        }
        if (write_indexed_png(path.string(), vga::kWidth, vga::kHeight, shown_pixels_,
                              platform::dac_palette(shown_dac_))) {
            detail::message("screenshot written to " + path.string());
        } else {
            detail::message("cannot write the screenshot " + path.string());
        }
    }

    // Draws what changed into the window and shows it.
    void show() {
        if (window_ == nullptr || !have_frame_) return;
        if (renderer_ != nullptr) {
            show_rendered();
        } else {
            show_surface();
        }
    }

    void show_surface() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);  // remade after a resize
        if (surface == nullptr) {
            // A driver without window surfaces: a renderer instead, from the next frame on.
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
            redraw_all_ = true;
            return;
        }
        const int w = surface->w, h = surface->h;
        if (!scaler_ || w != output_w_ || h != output_h_) remake_scaler(w, h);
        if (!redraw_all_ && dirty_first_ >= dirty_last_) return;
        // The window's pixels are written directly when they are 32-bit xRGB, as on every
        // true-colour X display; otherwise through a buffer converted by SDL.
        const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                            surface->format->format == SDL_PIXELFORMAT_ARGB8888;
        if (!direct) converted_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        std::uint32_t* out =
            direct ? static_cast<std::uint32_t*>(surface->pixels) : converted_.data();
        const int pitch_px = direct ? surface->pitch / 4 : w;
        const SDL_Rect rect = draw(out, pitch_px);
        if (!direct && rect.h > 0) {
            SDL_ConvertPixels(w, rect.h, SDL_PIXELFORMAT_ARGB8888,
                              converted_.data() + static_cast<std::ptrdiff_t>(rect.y) * w, w * 4,
                              surface->format->format,
                              static_cast<std::uint8_t*>(surface->pixels) +
                                  static_cast<std::ptrdiff_t>(rect.y) * surface->pitch,
                              surface->pitch);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (rect.h > 0) SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    }

    // With vsync at most one frame per refresh of the display; the newest waits for the next.
    void show_rendered() {
        const auto tick = settings_.vsync ? display_tick() : shown_tick_ + 1;
        if (tick == shown_tick_) return;
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
        if (!scaler_ || w != output_w_ || h != output_h_) {
            if (texture_ != nullptr) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, w, h);
            remake_scaler(w, h);
        }
        if (texture_ == nullptr || (!redraw_all_ && dirty_first_ >= dirty_last_)) return;
        // A locked texture need not keep its old pixels: it is drawn whole.
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
        redraw_all_ = true;
        draw(static_cast<std::uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(texture_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        shown_tick_ = tick;
    }

    // The dirty rows, or all with the borders; the rectangle of the window written.
    SDL_Rect draw(std::uint32_t* out, int pitch_px) {
        SDL_Rect rect{0, 0, output_w_, 0};
        if (redraw_all_) {
            scaler_->draw_all(shown_pixels_, palette_, out, pitch_px);
            rect.h = output_h_;
        } else {
            auto [begin, end] = scaler_->draw_rows(shown_pixels_, palette_, dirty_first_,
                                                   dirty_last_, out, pitch_px);
            rect.y = begin;
            rect.h = end - begin;
        }
        redraw_all_ = false;
        dirty_first_ = vga::kHeight;
        dirty_last_ = 0;
        return rect;
    }

    void remake_scaler(int w, int h) {
        output_w_ = w;
        output_h_ = h;
        scaler_.emplace(w, h, layout_);
        redraw_all_ = true;
    }

    // The display's refreshes since the start, by its own rate (60 Hz when it does not say).
    std::int64_t display_tick() const {
        SDL_DisplayMode mode{};
        int hz = 60;
        if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
            hz = mode.refresh_rate;
        std::chrono::duration<double> since = Clock::now() - start_;
        return static_cast<std::int64_t>(since.count() * hz);
    }

    bool open_window(std::string& error) {
        const int shape_h = settings_.aspect ? kAspectHeight : vga::kHeight;
        int width = vga::kWidth, height = shape_h;
        if (settings_.text_mode) {
            // A small window of keyscan's own, only there to take the keys.
            width = 2 * vga::kWidth;
            height = vga::kHeight / 2;
        } else {
            int scale = settings_.scale > 0 ? settings_.scale : fitting_scale(shape_h);
            width *= scale;
            height *= scale;
        }
        std::string title = settings_.title;
        if (settings_.text_mode) title += ": type here (Esc ends)";
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (settings_.fullscreen && !settings_.text_mode) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
        if (window_ == nullptr) {
            error = SDL_GetError();
            return false;
        }
        if (settings_.vsync && !settings_.text_mode) {
            renderer_ = SDL_CreateRenderer(window_, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
            if (renderer_ == nullptr) {
                error = SDL_GetError();
                close_window();
                return false;
            }
        }
        if (settings_.text_mode) {
            SDL_RaiseWindow(window_);
            if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
                SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
                SDL_UpdateWindowSurface(window_);
            }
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
        scaler_.reset();
        have_frame_ = false;
    }

    Clock::time_point refresh_start(std::uint32_t count) const {
        std::chrono::duration<double> at((static_cast<double>(count) + static_cast<double>(lag_)) /
                                         vga::kRefreshHz);
        return start_ + std::chrono::duration_cast<Clock::duration>(at);
    }

    // The largest whole multiple of the picture that fits the desktop.
    int fitting_scale(int shape_h) const {
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 2;
        int scale = std::min(bounds.w / vga::kWidth, (bounds.h - 40) / shape_h);
        return std::max(scale, 1);
    }

    static constexpr int kAspectHeight = 240;  // 200 lines shown at the 4:3 shape

    WindowSettings settings_;
    PictureLayout layout_;
    int tty_ = -1;
    Clock::time_point start_ = Clock::now();
    std::uint64_t lag_ = 0;  // refreshes the program was too late for, in all
    std::unique_ptr<Controllers> controllers_;
    std::unique_ptr<VirtualPad> pad_;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // vsync, or a driver without window surfaces
    SDL_Texture* texture_ = nullptr;

    // The frame last presented, and what of it still has to reach the window.
    bool have_frame_ = false;
    std::array<std::uint8_t, vga::kMemoryBytes> shown_pixels_{};
    std::array<vga::DacColour, vga::kDacEntries> shown_dac_{};
    ArgbPalette palette_{};
    int dirty_first_ = vga::kHeight, dirty_last_ = 0;
    bool redraw_all_ = true;
    std::int64_t shown_tick_ = -1;

    std::optional<Scaler> scaler_;
    int output_w_ = 0, output_h_ = 0;
    std::vector<std::uint32_t> converted_;  // for a window that is not 32-bit xRGB
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend(const WindowSettings& settings, std::string& error) {
    auto backend = std::make_unique<SdlBackend>(settings);
    if (!backend->start(error)) return nullptr;
    return backend;
}

}  // namespace host
