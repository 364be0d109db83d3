// platform-probe: a test program on platform/ alone that runs the commands of its command
// line one after another and reports on the text screen (standard error headless).
//
// Commands: mode N | pattern | poke I V | dac I R G B | readdac I | wait N | delay MS |
// count | counting N | port | take N | waitkey | waiting | cli | sti | flush | break |
// open NAME ro|rw | openx NAME ro|rw | create NAME | read N | readsome N | write TEXT |
// close | size | rename A B | erase NAME | alloc N | stdout TEXT | params | trace TEXT |
// exitproc | halt N. "counting N" waits for the retrace N times and writes the count after
// each as a line of standard output, for a watcher outside the program.
#include <optional>
#include <string>

#include "platform/host/host.h"
#include "platform/pc/dos.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/vga.h"

namespace {

void say(const std::string& text) {
    dos::ConsoleWrite(text + "\n");
}

std::string now() {
    return std::to_string(vga::retrace_count());
}

// The known picture of "pattern": pixel (x, y) is (x ^ y) & 255, DAC entry i is
// (i & 63, (i >> 2) & 63, 63 - (i & 63)).
void draw_pattern() {
    auto memory = vga::memory();
    for (int y = 0; y < vga::kHeight; ++y)
        for (int x = 0; x < vga::kWidth; ++x)
            memory[static_cast<std::size_t>(y * vga::kWidth + x)] =
                static_cast<std::uint8_t>((x ^ y) & 255);
    for (int i = 0; i < vga::kDacEntries; ++i)
        vga::write_dac(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i & 63),
                       static_cast<std::uint8_t>((i >> 2) & 63),
                       static_cast<std::uint8_t>(63 - (i & 63)));
}

// The exit procedure of "exitproc": reports, then stops the program itself, which must not
// run it a second time.
void report_exit() {
    say("exit procedure");
    dos::Halt(9);
}

void probe() {
    std::optional<dos::File> file;
    int argument = 1;
    auto next = [&] { return dos::ParamStr(argument++); };
    auto next_number = [&] { return std::stoul(next()); };
    auto access = [](const std::string& word) {
        return word == "ro" ? dos::Access::ReadOnly : dos::Access::ReadWrite;
    };
    while (argument <= dos::ParamCount()) {
        std::string command = next();
        if (command == "mode") {
            vga::set_mode(static_cast<int>(next_number()));
        } else if (command == "pattern") {
            draw_pattern();
        } else if (command == "poke") {
            auto index = next_number();
            vga::memory()[index] = static_cast<std::uint8_t>(next_number());
        } else if (command == "dac") {
            auto index = static_cast<std::uint8_t>(next_number());
            auto r = static_cast<std::uint8_t>(next_number());
            auto g = static_cast<std::uint8_t>(next_number());
            auto b = static_cast<std::uint8_t>(next_number());
            vga::write_dac(index, r, g, b);
        } else if (command == "readdac") {
            auto c = vga::read_dac(static_cast<std::uint8_t>(next_number()));
            say("dac " + std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                std::to_string(c.blue));
        } else if (command == "wait") {
            for (auto n = next_number(); n > 0; --n) vga::wait_retrace();
        } else if (command == "counting") {
            for (auto n = next_number(); n > 0; --n) {
                vga::wait_retrace();
                dos::StdoutWrite(now() + "\n");
            }
        } else if (command == "delay") {
            dos::Delay(static_cast<unsigned>(next_number()));
        } else if (command == "count") {
            say("count " + now());
        } else if (command == "port") {
            std::uint8_t value = ReadScanPort();
            say("port " + now() + " " + std::to_string(value));
        } else if (command == "take") {
            for (auto n = next_number(); n > 0; --n) {
                std::uint8_t code = TakeKey();
                say("take " + now() + " " + std::to_string(code));
            }
        } else if (command == "waitkey") {
            WaitKeyPress();
            say("waitkey " + now());
        } else if (command == "waiting") {
            bool waiting = KeyWaiting();
            say("waiting " + now() + " " + (waiting ? "1" : "0"));
        } else if (command == "cli") {
            DisableInterrupts();
        } else if (command == "sti") {
            EnableInterrupts();
        } else if (command == "flush") {
            FlushTypeAhead();
        } else if (command == "break") {
            checkBreak = true;
        } else if (command == "open") {
            std::string name = next();
            auto result = dos::File::Open(name, access(next()));
            say("open " + std::to_string(result.error()));
            if (result) file.emplace(std::move(*result));
        } else if (command == "openx") {
            std::string name = next();
            file.emplace(dos::File::Open(name, access(next())).take());
        } else if (command == "create") {
            file.emplace(dos::File::Create(next()).take());
        } else if (command == "read") {
            std::string bytes(next_number(), '\0');
            file->Read({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
            say("read " + bytes);
        } else if (command == "seek") {
            file->Seek(static_cast<std::uint32_t>(next_number()));
        } else if (command == "readsome") {
            std::string bytes(next_number(), '\0');
            auto n = file->ReadSome({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
            say("readsome " + std::to_string(n));
        } else if (command == "write") {
            std::string text = next();
            file->Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        } else if (command == "close") {
            file->Close();
        } else if (command == "size") {
            say("size " + std::to_string(file->Size()));
        } else if (command == "rename") {
            std::string from = next();
            say("rename " + std::to_string(dos::Rename(from, next())));
        } else if (command == "erase") {
            say("erase " + std::to_string(dos::Erase(next())));
        } else if (command == "alloc") {
            dos::FreeMem(dos::GetMem(next_number()));
            say("alloc ok");
        } else if (command == "stdout") {
            dos::StdoutWrite(next());
        } else if (command == "params") {
            say("params " + std::to_string(dos::ParamCount()));
            for (int i = 1; i <= dos::ParamCount(); ++i) say("param " + dos::ParamStr(i));
            return;
        } else if (command == "trace") {
            host::trace_line(next());
        } else if (command == "exitproc") {
            dos::ExitProc = report_exit;
        } else if (command == "halt") {
            dos::Halt(static_cast<int>(next_number()));
        } else {
            say("unknown command " + command);
            dos::Halt(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    host::Program program;
    program.name = "platform-probe";
    program.usage = "COMMAND... (see tests/platform/probe.cpp)";
    program.takes_trace = true;
    program.main = probe;
    return host::run(program, argc, argv);
}
