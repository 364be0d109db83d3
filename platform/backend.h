// The host's backends: what stands between the virtual PC and the real machine.
//
// The host (host.cpp) owns one backend for the program's whole run. The headless backend
// keeps virtual time and has no input; the SDL2 backend shows a window, reads the real
// keyboard and keeps time by the real clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/vga.h"

namespace host {

struct InputEvent {
    enum class Kind { Key, Close };
    Kind kind = Kind::Key;
    bool down = true;  // Key: press (or typematic repeat) or release
    int key = 0;       // Key: as in keyscript.h
};

class Backend {
  public:
    virtual ~Backend() = default;

    // vga::set_mode, when the mode changes: 0x13 opens the picture, 3 closes it.
    virtual void set_mode(int mode) = 0;

    // The host, after each wait for a retrace in mode 13h, with the screen as it stands.
    virtual void present(std::span<const std::uint8_t, vga::kMemoryBytes> pixels,
                         std::span<const vga::DacColour, vga::kDacEntries> dac) = 0;

    // The host, whenever the program touches the clock or the keyboard: appends the input
    // that arrived since the last call, in order.
    virtual void poll_input(std::vector<InputEvent>& events) = 0;

    // The host, to wait for a retrace: sleeps until refresh number count begins (an absolute
    // deadline, never a busy wait). Counts are handed in one by one. A program that is late
    // for a refresh waits for the next one the display starts, and the counting goes on from
    // there: the count is the refreshes the program has seen, never a burst of catch-up
    // frames, so a run is the same function of its key events in a window as headless.
    // Headless returns at once.
    virtual void sleep_until(std::uint32_t count) = 0;

    // dos::ConsoleWrite: the text screen.
    virtual void console_write(std::string_view text) = 0;
};

std::unique_ptr<Backend> make_headless_backend();

struct WindowSettings {
    std::string title;
    int scale = 0;  // 0: as large as fits the desktop
    bool fullscreen = false;
    bool text_mode = false;  // a text-mode program: a small window of its own takes the keys
    bool vsync = false;           // presents wait for the display's refresh (never the clock)
    bool aspect = true;           // 320 x 200 shown as 4:3
    bool integer_scale = true;    // whole multiples of the picture, with black borders
    bool sharp_bilinear = false;  // blended seams instead of nearest-neighbour at other sizes
    std::vector<std::pair<int, int>> key_map{};  // a host key's make code, the PC key it gives
};

// Opens the SDL2 backend, or nullptr with the reason in error (no display to open).
std::unique_ptr<Backend> make_sdl_backend(const WindowSettings& settings, std::string& error);

}  // namespace host
