// The SDL2 backend: the window, the real keyboard and the real clock.
#include "platform/backend.h"

namespace host {

std::unique_ptr<Backend> make_sdl_backend(const WindowSettings&, std::string& error) {
    error = "no window yet";
    return nullptr;
}

}  // namespace host
