// The headless backend: no window and no input; time is virtual, the text screen is
// standard error.
#include <unistd.h>

#include "platform/host/backend.h"
#include "platform/pc/descriptors.h"

namespace host {

namespace {

class HeadlessBackend final : public Backend {
  public:
    void set_mode(int) override {}
    void present(std::span<const std::uint8_t, vga::kMemoryBytes>,
                 std::span<const vga::DacColour, vga::kDacEntries>) override {}
    void poll_input(std::vector<InputEvent>&) override {}
    void sleep_until(std::uint32_t) override {}
    // The console is never checked: a text screen that cannot be written is not an error.
    void console_write(std::string_view text) override { platform::write_all(STDERR_FILENO, text); }
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace host
