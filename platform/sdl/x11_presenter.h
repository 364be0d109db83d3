// Shows the window's pixels on X11 through shared memory, on a display connection of its
// own. SDL's window surface does the same but waits for the X server after every frame (an
// XSync: a round trip, and a sleep and a wake-up of the program); here the server says when
// it has taken a frame, with a completion event, and the program only looks for that event
// before it writes the next frame into the memory the server reads, 14 ms later, when it
// has long arrived. The window itself, its events and its keys stay SDL's.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace host::sdl {

class X11Presenter {
  public:
    // For a window of SDL's X11 driver, on a display with shared memory and a visual of
    // 32-bit xRGB pixels; nullptr otherwise, and the window surface is used instead.
    static std::unique_ptr<X11Presenter> attach(SDL_Window* window);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // The picture of w x h pixels to draw into (its lines pitch_px() apart), once the
    // server has finished reading the last frame from it; its pixels are those of the last
    // frame unless it was made again for a new size. nullptr when it cannot be made.
    std::uint32_t* pixels(int w, int h);
    int pitch_px() const;
    // Shows lines [y, y + h) of the picture in the window.
    void put(int y, int h);

    struct Connection;

  private:
    explicit X11Presenter(std::unique_ptr<Connection> connection);
    void release_image();
    void forget_image();

    std::unique_ptr<Connection> x_;
};

}  // namespace host::sdl
