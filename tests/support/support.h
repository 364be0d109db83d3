// Helpers shared by the end-to-end tests: temporary directories, running a program
// headless, reading files and decoding the PNG screenshots of --shot.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace test {

// Where CMake put the programs and the data files.
std::filesystem::path bin_dir();
std::filesystem::path data_dir();
std::filesystem::path program(const std::string& name);  // bin_dir() / name

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Copies a file of build/data into the directory.
    void copy_data(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

struct RunResult {
    int exit_code = -1;  // the exit status, or 128 + signal number
    std::string out;     // standard output
    std::string err;     // standard error
};

struct RunOptions {
    std::filesystem::path cwd;               // empty: the current directory
    std::map<std::string, std::string> env;  // added to (or replacing in) the environment
    std::string stdin_text;                  // fed to standard input
    bool unprivileged = false;               // run as user nobody when root (setpriv)
    long file_size_limit = -1;               // RLIMIT_FSIZE in bytes, -1 for none
    long address_space_limit = -1;           // RLIMIT_AS in bytes, -1 for none
    std::vector<int> closed_streams;         // of 0, 1, 2: started without them
    int timeout_s = 120;                     // killed after this long (exit code 128 + 9)
};

// Runs the program with the arguments (argv[0] is added) and waits for it.
RunResult run(const std::filesystem::path& exe, const std::vector<std::string>& args,
              const RunOptions& options = {});

// A program started in the background, for tests that stop it (ZANTO_STOP), signal it or
// race it with another. Its standard output and error are kept until it has ended.
class Process {
  public:
    Process(const std::filesystem::path& exe, const std::vector<std::string>& args,
            const RunOptions& options = {});
    ~Process();  // kills it when it has not ended
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // True once it has stopped itself; false when it ended instead, or not within timeout_s.
    bool wait_until_stopped(int timeout_s = 60);
    void signal(int signal_number);
    // Waits for its end.
    RunResult wait();

  private:
    int in_, out_, err_;
    int pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file);
std::string read_text(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
void write_text(const std::filesystem::path& file, const std::string& text);
std::vector<std::string> lines(const std::string& text);

// The temporary files of unfinished saves in dir (NAME.XXXXXX.$$$), by name.
std::vector<std::string> temporary_files(const std::filesystem::path& dir);

// For the window tests: whether a program is on PATH, a path in single quotes for the
// shell, and a shell script run on a fresh X server of its own (1024 x 768 unless given).
bool have_program(const std::string& name);

// The programs of names that are not on PATH, joined by " and "; empty when all are there.
std::string missing_programs(std::initializer_list<std::string> names);
// Whether the tests run under CI (CI=true in the environment), where nothing may be skipped
// for want of a program.
bool in_ci();

// At the top of a window test: Xvfb, xdotool and the further programs named must be
// installed. Without them the test is skipped, or under CI fails.
#define ZANTO_NEED_WINDOW_TOOLS(...)                                                          \
    if (const std::string missing_ =                                                          \
            test::missing_programs({"Xvfb", "xdotool" __VA_OPT__(, ) __VA_ARGS__});           \
        !missing_.empty()) {                                                                  \
        if (test::in_ci()) FAIL() << missing_ << " is not installed, and CI runs every test"; \
        GTEST_SKIP() << missing_ << " is not installed";                                      \
    }
std::string shell_quoted(const std::filesystem::path& path);
RunResult run_on_xvfb(const std::filesystem::path& cwd, const std::string& script,
                      int timeout_s = 60);
// The same with the run's options, the server's screen ("WxHxDEPTH"), arguments for the
// script ($0, $1, ...) and further options of the server ("-extension MIT-SHM"). Xvfb picks
// a display number no other server has (-displayfd), so window tests run side by side
// without taking each other's display.
RunResult run_on_xvfb(const std::string& script, const RunOptions& options,
                      const std::string& screen = "1024x768x24",
                      const std::vector<std::string>& script_args = {},
                      const std::string& server_options = "");

// An 8-bit indexed PNG as --shot writes it.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;                  // palette indices, row by row
    std::vector<std::array<std::uint8_t, 3>> palette;  // RGB per index
    std::vector<std::uint8_t> alpha;                   // tRNS: alpha per index, empty when none
    std::uint8_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};
// Throws std::runtime_error when the file is missing or not an 8-bit palette PNG.
IndexedImage read_png(const std::filesystem::path& file);

// A binary PPM (P6) as grab_window writes it.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::array<std::uint8_t, 3>> pixels;  // row by row
    std::array<std::uint8_t, 3> at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};
// Throws std::runtime_error when the file is missing or not such a PPM.
RgbImage read_ppm(const std::filesystem::path& file);

}  // namespace test
