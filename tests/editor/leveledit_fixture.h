// Running leveledit headless in a temporary directory with crafted level files and key scripts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support.h"

namespace editor_test {

// A level file as its 16-bit words: header, records, start record.
std::vector<std::uint8_t> Words(const std::vector<int>& words);

// A key script that types one key at a time, keys 4 retraces apart.
class Script {
  public:
    Script& Key(const std::string& name);  // press and release
    Script& Keys(const std::string& name, int times);
    Script& Shifted(const std::string& name);  // with Shift held
    Script& CtrlBreak();
    // A retrace count at which the screen shows every key typed so far; later keys come after it.
    int Settled();
    // The retrace count at which the next key goes down.
    int Next() const { return time_; }
    std::string Text() const { return text_; }

  private:
    void Event(int when, const std::string& what);
    int time_ = 10;
    std::string text_;
};

// A temporary directory holding zanto.dat and zanto.fnt from the build.
class Workspace {
  public:
    Workspace();
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> Read(const std::string& name) const;
    // The names of the files in the directory, sorted, the key scripts left out.
    std::vector<std::string> Files() const;
    // leveledit --headless --keys <script> [extra] args, run in the directory.
    test::RunResult Run(const Script& script, const std::vector<std::string>& args,
                        test::RunOptions options = {},
                        const std::vector<std::string>& extra = {}) const;
    // The same started in the background, its key script in a file of its own.
    std::unique_ptr<test::Process> Start(const Script& script, const std::vector<std::string>& args,
                                         test::RunOptions options = {}) const;

  private:
    // leveledit's command line for a key script in the file keys.
    std::vector<std::string> Arguments(const std::string& keys, const Script& script,
                                       const std::vector<std::string>& args,
                                       const std::vector<std::string>& extra) const;
    test::TempDir dir_;
    mutable int started_ = 0;
};

// The 14-row glyphs of zanto.fnt and the tile sheet of zanto.dat, for expected pictures.
struct Art {
    Art();
    std::vector<std::uint8_t> font;     // 256 glyphs of 14 bytes
    std::vector<std::uint8_t> sheet;    // 28000 bytes, 20 per row
    std::vector<std::uint8_t> colours;  // 1024 bytes: blue, green, red, spare
    std::uint8_t TilePixel(int tile, int x, int y) const {
        return sheet[static_cast<std::size_t>((tile * 14 + y) * 20 + x)];
    }
    bool GlyphBit(int code, int x, int y) const {
        return (font[static_cast<std::size_t>(code * 14 + y)] >> (7 - x)) & 1;
    }
};

}  // namespace editor_test
