// The PC of this process, and the services it runs on.
#include "platform/pc/machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pc/descriptors.h"
#include "platform/pc/services.h"

namespace pc {

namespace {

// The PC with nothing attached: virtual time, no keyboard, no picture.
class Bare final : public Services {
  public:
    void sync() override {}
    void wait_retrace() override { ++machine().count; }
    void wait_for_key_event() override {
        message("no keyboard is attached, and the program waits for a key");
        end_program(124);
    }
    void mode_changed(int) override {}
    void console_write(std::string_view text) override { platform::write_all(STDERR_FILENO, text); }
    void message(std::string_view text) override {
        console_write("program: " + std::string(text) + "\n");
    }
    [[noreturn]] void end_program(int exit_code) override {
        std::fflush(nullptr);
        _exit(exit_code);
    }
};

Services* attached = nullptr;

}  // namespace

Machine& machine() {
    static Machine m;
    return m;
}

Services& services() {
    static Bare bare;
    return attached != nullptr ? *attached : bare;
}

void attach(Services& services) {
    attached = &services;
}

void end_program(int exit_code) {
    services().end_program(exit_code);
    std::abort();  // services that let the program go on would run it past its end
}

}  // namespace pc
