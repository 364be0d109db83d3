// Running leveledit headless in a temporary directory with crafted level files and key scripts.
#include "leveledit_fixture.h"

#include <algorithm>

namespace editor_test {

std::vector<std::uint8_t> Words(const std::vector<int>& words) {
    std::vector<std::uint8_t> bytes;
    for (int word : words) {
        // A negative number wraps modulo 65536: -5 becomes 0xFFFB and is written as FB FF, low
        // byte first.
        const auto w = static_cast<std::uint16_t>(word);
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}

// Appends a line such as "10 down Esc". Nothing sorts the lines, so callers pass times that do not
// go back.
void Script::Event(int when, const std::string& what) {
    text_ += std::to_string(when) + " " + what + "\n";
}

Script& Script::Key(const std::string& name) {
    Event(time_, "down " + name);
    Event(time_ + 1, "up " + name);
    time_ += 4;
    return *this;
}

Script& Script::Keys(const std::string& name, int times) {
    for (int i = 0; i < times; ++i) Key(name);
    return *this;
}

Script& Script::Shifted(const std::string& name) {
    Event(time_, "down Shift");
    Event(time_ + 1, "down " + name);
    Event(time_ + 2, "up " + name);
    Event(time_ + 3, "up Shift");
    // Advancing by 6 leaves 3 retraces between Shift's release and the next key, the same gap as
    // after Key.
    time_ += 6;
    return *this;
}

// Neither key is released, so Ctrl stays down for whatever the script adds later.
Script& Script::CtrlBreak() {
    Event(time_, "down Ctrl");
    Event(time_ + 1, "down Pause");
    time_ += 4;
    return *this;
}

int Script::Settled() {
    // Adds no event: after one key this returns 14, and the next key moves to 18.
    const int when = time_;
    time_ += 4;
    return when;
}

Workspace::Workspace() {
    dir_.copy_data("zanto.dat");
    dir_.copy_data("zanto.fnt");
}

void Workspace::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    test::write_bytes(dir_ / name, bytes);
}

std::vector<std::uint8_t> Workspace::Read(const std::string& name) const {
    return test::read_bytes(dir_ / name);
}

std::vector<std::string> Workspace::Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        // Leaves out both keys.txt from Run and keys-1.txt from Start. The sort is needed because
        // directory_iterator promises no order.
        if (!name.starts_with("keys") || !name.ends_with(".txt")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Workspace::Arguments(const std::string& keys, const Script& script,
                                              const std::vector<std::string>& args,
                                              const std::vector<std::string>& extra) const {
    // The script must be on disk before the program starts, so building the arguments also writes
    // it.
    test::write_text(dir_ / keys, script.Text());
    std::vector<std::string> all = {"--headless", "--keys", (dir_ / keys).string()};
    all.insert(all.end(), extra.begin(), extra.end());
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

test::RunResult Workspace::Run(const Script& script, const std::vector<std::string>& args,
                               test::RunOptions options,
                               const std::vector<std::string>& extra) const {
    options.cwd = dir_.path();
    return test::run(test::program("leveledit"), Arguments("keys.txt", script, args, extra),
                     options);
}

std::unique_ptr<test::Process> Workspace::Start(const Script& script,
                                                const std::vector<std::string>& args,
                                                test::RunOptions options) const {
    options.cwd = dir_.path();
    // Numbered files, keys-1.txt, keys-2.txt and so on, keep a later start from rewriting the
    // script of an editor still running.
    const std::string keys = "keys-" + std::to_string(++started_) + ".txt";
    return std::make_unique<test::Process>(test::program("leveledit"),
                                           Arguments(keys, script, args, {}), options);
}

Art::Art() : font(test::read_bytes(test::data_dir() / "zanto.fnt")), sheet(28000), colours(1024) {
    const auto file = test::read_bytes(test::data_dir() / "zanto.dat");
    // The colours follow the first 54 bytes, so the sheet begins at 54 + 1024 = 1078. Its 28000
    // bytes are 100 tiles of 14 rows of 20. copy_n checks no length: the file must hold at least
    // 29078 bytes, and the vectors need their full size beforehand.
    std::copy_n(file.begin() + 54, 1024, colours.begin());
    std::copy_n(file.begin() + 1078, 28000, sheet.begin());
}

}  // namespace editor_test
