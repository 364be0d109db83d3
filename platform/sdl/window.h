// The SDL backend's window: the picture, drawn from video memory through the DAC.
//
// The Scaler (platform/host/scaler.h) turns video memory (320 x 200 palette indices)
// through the DAC (6-bit components, shown as (c << 2) | (c >> 4)) straight into the
// window's own pixels: 4:3 aspect correction and integer scaling with black borders by
// default, nearest-neighbour or sharp-bilinear. Only the rows that changed since the last
// frame are drawn again, and a frame that changed nothing costs a comparison. With vsync
// off (the default) no GPU and no OpenGL are needed: on X11 the pixels go through shared
// memory on a connection of the window's own (x11_presenter.h), and presenting never waits
// for the X server; on other displays, or where X11 has no shared memory for it, the window
// is SDL's window surface. With vsync on, an accelerated renderer with vsync shows the newest
// frame at most once per refresh of the display, so the swap never holds up the program's
// clock.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/refresh_clock.h"
#include "platform/host/scaler.h"
#include "platform/pc/vga.h"
#include "platform/sdl/x11_presenter.h"

namespace host::sdl {

class Window {
  public:
    Window(const WindowSettings& settings, const RefreshClock& clock);
    ~Window() { close(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window (keyscan's small one for a text-mode program); false with the reason.
    bool open(std::string& error);
    void close();
    bool is_open() const { return window_ != nullptr; }
    // SDL's number of the open window: its events carry it (0 when none is open).
    Uint32 id() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

    // The screen as it stands: what changed since the last frame is drawn and shown.
    void present(std::span<const std::uint8_t, vga::kMemoryBytes> pixels,
                 std::span<const vga::DacColour, vga::kDacEntries> dac);
    // The window was uncovered or resized: all of it is drawn again.
    void redraw();
    void toggle_fullscreen();
    // The picture as last presented, as a PNG beside the others in the current directory.
    void write_screenshot();

  private:
    void show();
    void show_presented();
    void show_surface();
    void show_rendered();
    SDL_Rect draw(std::uint32_t* out, int pitch_px);
    void remake_scaler(int w, int h);
    std::int64_t display_tick() const;
    int fitting_scale(int shape_h) const;

    static constexpr int kAspectHeight = 240;  // 200 lines shown at the 4:3 shape

    WindowSettings settings_;
    PictureLayout layout_;
    const RefreshClock& clock_;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // vsync, or a driver without window surfaces
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<X11Presenter> presenter_;  // X11 with shared memory, vsync off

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

}  // namespace host::sdl
