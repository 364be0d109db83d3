// What a backend provides: the one interface between the host and the real machine.
//
// The host (host.cpp) owns one backend for the program's whole run. The headless backend
// (headless_backend.cpp) keeps virtual time and has no input; a window backend shows the
// picture, reads the real keyboard and keeps time by the real clock. Each program links
// exactly one window backend library (platform/sdl), which defines host::run by handing
// its maker to detail::run_program (host_internal.h).
//
// The order of calls a backend may rely on:
//   - The maker is called once, before the program's first step, on the main thread; every
//     call below comes from that thread, one at a time.
//   - set_mode is called only when the mode changes; the program starts in text mode (3).
//   - Each wait for a retrace is: poll_input, sleep_until(count + 1), poll_input, then, in
//     mode 13h only, present with the screen as it stands. Counts given to sleep_until rise
//     by one each time, from 1. A window backend may block inside sleep_until for as long
//     as its window is minimised (the program's clock stands still meanwhile); it returns
//     once the window is back or was closed, and the input of that time comes with the
//     poll_input after it.
//   - poll_input is also called whenever the program reads the keyboard or the clock.
//   - console_write may come at any time, in either mode.
//   - The backend is destroyed once, when the program ends; after a lost display it may
//     instead be let go without its destructor.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc/vga.h"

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

    // The mode changed: 0x13 opens the picture, 3 closes it.
    virtual void set_mode(int mode) = 0;

    // After each wait for a retrace in mode 13h, the screen as it stands.
    virtual void present(std::span<const std::uint8_t, vga::kMemoryBytes> pixels,
                         std::span<const vga::DacColour, vga::kDacEntries> dac) = 0;

    // Appends the input that arrived since the last call, in order.
    virtual void poll_input(std::vector<InputEvent>& events) = 0;

    // Sleeps until refresh number count begins (an absolute deadline, never a busy wait).
    // A program that is late for a refresh waits for the next one the display starts, and
    // the counting goes on from there: the count is the refreshes the program has seen,
    // never a burst of catch-up frames, so a run is the same function of its key events in
    // a window as headless. Headless returns at once. A window backend may first wait,
    // without drawing, while its window is minimised, and then counts on from where the
    // clock stopped (WindowSettings::pause_minimised).
    virtual void sleep_until(std::uint32_t count) = 0;

    // dos::ConsoleWrite: the text screen.
    virtual void console_write(std::string_view text) = 0;
};

std::unique_ptr<Backend> make_headless_backend();

// How the picture is scaled: whole source pixels, blended seams at sizes that are no whole
// multiple, or the monitor's look (scan lines and soft seams) at whole scales of 3 and up.
enum class Filter { Nearest, SharpBilinear, Crt };

struct WindowSettings {
    std::string title;
    int scale = 0;  // 0: as large as fits the desktop
    bool fullscreen = false;
    bool text_mode = false;     // a text-mode program: a small window of its own takes the keys
    bool vsync = false;         // presents wait for the display's refresh (never the clock)
    bool aspect = true;         // 320 x 200 shown as 4:3
    bool integer_scale = true;  // whole multiples of the picture, with black borders
    Filter filter = Filter::Nearest;
    bool pause_minimised = true;  // the program's clock stops while the window is minimised
    std::vector<std::pair<int, int>> key_map{};  // a host key's make code, the PC key it gives
};

// Opens a window backend, or nullptr with the reason in error (no display to open).
using WindowBackendMaker = std::unique_ptr<Backend> (*)(const WindowSettings& settings,
                                                        std::string& error);

}  // namespace host
