// The SDL backend's window.
#include "platform/sdl/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/host/host_internal.h"
#include "platform/host/picture.h"
#include "platform/host/png.h"

namespace host::sdl {

Window::Window(const WindowSettings& settings, const RefreshClock& clock)
    : settings_(settings), clock_(clock) {
    layout_.aspect = settings.aspect;
    layout_.integer = settings.integer_scale;
    layout_.filter = settings.filter;
}

void Window::redraw() {
    redraw_all_ = true;
    show();
}

void Window::present(std::span<const std::uint8_t, vga::kMemoryBytes> pixels,
                     std::span<const vga::DacColour, vga::kDacEntries> dac) {
    if (window_ == nullptr || settings_.text_mode) return;
    // Only the rows whose pixels differ, or that show a colour the DAC changed, are drawn
    // again: the palette's cycles change a few colours every few frames. The first frame is
    // drawn whole.
    std::array<bool, vga::kDacEntries> changed{};
    bool any_changed = !have_frame_;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const vga::DacColour &now = dac[i], &shown = shown_dac_[i];
        changed[i] = now.red != shown.red || now.green != shown.green || now.blue != shown.blue;
        any_changed = any_changed || changed[i];
    }
    auto row_dirty = [&](int y) {
        const std::size_t at = static_cast<std::size_t>(y) * vga::kWidth;
        const auto row = pixels.begin() + static_cast<std::ptrdiff_t>(at);
        return !have_frame_ ||
               std::memcmp(pixels.data() + at, shown_pixels_.data() + at, vga::kWidth) != 0 ||
               (any_changed && std::any_of(row, row + vga::kWidth,
                                           [&](std::uint8_t index) { return changed[index]; }));
    };
    int first = 0, last = vga::kHeight;
    while (first < last && !row_dirty(first)) ++first;
    while (last > first && !row_dirty(last - 1)) --last;
    // The colours are taken even when no row shows a changed one, so that the next frame
    // compares with them and not again with the old ones.
    if (any_changed) {
        std::copy(dac.begin(), dac.end(), shown_dac_.begin());
        palette_ = platform::argb_palette(dac);
    }
    if (first < last) {
        std::copy(pixels.begin(), pixels.end(), shown_pixels_.begin());
        have_frame_ = true;
        dirty_first_ = std::min(dirty_first_, first);
        dirty_last_ = std::max(dirty_last_, last);
    }
    show();
}

void Window::toggle_fullscreen() {
    if (window_ == nullptr || settings_.text_mode) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_all_ = true;
}

// The picture as last presented, beside the others in the current directory.
void Window::write_screenshot() {
    if (!have_frame_ || window_ == nullptr) {
        host::detail::message("no picture to take a screenshot of");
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
        host::detail::message("screenshot written to " + path.string());
    } else {
        host::detail::message("cannot write the screenshot " + path.string());
    }
}

// Draws what changed into the window and shows it.
void Window::show() {
    if (window_ == nullptr || !have_frame_) return;
    if (presenter_) {
        show_presented();
    } else if (renderer_ != nullptr) {
        show_rendered();
    } else {
        show_surface();
    }
}

void Window::show_presented() {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (!scaler_ || w != output_w_ || h != output_h_) remake_scaler(w, h);
    if (!redraw_all_ && dirty_first_ >= dirty_last_) return;
    std::uint32_t* out = presenter_->pixels(w, h);
    if (out == nullptr) {
        // No shared memory for this size: SDL's window surface from now on.
        presenter_.reset();
        redraw_all_ = true;
        show_surface();
        return;
    }
    const SDL_Rect rect = draw(out, presenter_->pitch_px());
    if (rect.h > 0) presenter_->put(rect.y, rect.h);
}

void Window::show_surface() {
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
    std::uint32_t* out = direct ? static_cast<std::uint32_t*>(surface->pixels) : converted_.data();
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
void Window::show_rendered() {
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
SDL_Rect Window::draw(std::uint32_t* out, int pitch_px) {
    SDL_Rect rect{0, 0, output_w_, 0};
    if (redraw_all_) {
        scaler_->draw_all(shown_pixels_, palette_, out, pitch_px);
        rect.h = output_h_;
    } else {
        auto [begin, end] =
            scaler_->draw_rows(shown_pixels_, palette_, dirty_first_, dirty_last_, out, pitch_px);
        rect.y = begin;
        rect.h = end - begin;
    }
    redraw_all_ = false;
    dirty_first_ = vga::kHeight;
    dirty_last_ = 0;
    return rect;
}

void Window::remake_scaler(int w, int h) {
    output_w_ = w;
    output_h_ = h;
    scaler_.emplace(w, h, layout_);
    redraw_all_ = true;
}

// The display's refreshes since the start, by its own rate (60 Hz when it does not say).
std::int64_t Window::display_tick() const {
    SDL_DisplayMode mode{};
    int hz = 60;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        hz = mode.refresh_rate;
    return static_cast<std::int64_t>(clock_.seconds() * hz);
}

bool Window::open(std::string& error) {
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
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (window_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    if (settings_.vsync && !settings_.text_mode) {
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr) {
            error = SDL_GetError();
            close();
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
        if (renderer_ == nullptr) presenter_ = X11Presenter::attach(window_);
    }
    return true;
}

void Window::close() {
    presenter_.reset();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    scaler_.reset();
    have_frame_ = false;
}

// The largest whole multiple of the picture that fits the desktop.
int Window::fitting_scale(int shape_h) const {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 2;
    int scale = std::min(bounds.w / vga::kWidth, (bounds.h - 40) / shape_h);
    return std::max(scale, 1);
}

}  // namespace host::sdl
