// Helpers shared by the end-to-end tests.
#include "support.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>

namespace test {

std::filesystem::path bin_dir() {
    return ZANTO_BIN_DIR;
}
std::filesystem::path data_dir() {
    return ZANTO_DATA_DIR;
}
std::filesystem::path program(const std::string& name) {
    return bin_dir() / name;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate =
            base / ("zanto-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        // create_directory returns false when the name is already taken, so the loop then draws
        // another number. Other failures throw, which ends the loop.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            // Unprivileged runs (setpriv) must be able to work in it.
            std::filesystem::permissions(candidate, std::filesystem::perms::all);
            return;
        }
    }
}

TempDir::~TempDir() {
    // Taking an error_code keeps remove_all from throwing out of a destructor; a directory that
    // cannot be removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Overwriting lets a test copy the same name again to get back the original after the program has
// changed it.
void TempDir::copy_data(const std::string& name) const {
    std::filesystem::copy_file(data_dir() / name, path_ / name,
                               std::filesystem::copy_options::overwrite_existing);
}

namespace {

void set_env(const std::map<std::string, std::string>& env) {
    // These are added to the inherited environment; a variable that is already set takes the new
    // value.
    for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
}

std::vector<std::string> command_line(const std::filesystem::path& exe,
                                      const std::vector<std::string>& args,
                                      const RunOptions& options) {
    std::vector<std::string> argv_text;
    // Only root has privileges to drop. Any other user runs the program directly, so the option
    // changes nothing there.
    if (options.unprivileged && geteuid() == 0) {
        // The "--" ends setpriv's own options, so that what follows is taken as the program and
        // its arguments even where an argument begins with a dash.
        argv_text = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    argv_text.push_back(exe.string());
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    return argv_text;
}

// In the child: the standard streams, the session, directory, environment and limits of
// options, then the program.
[[noreturn]] void exec_child(std::vector<std::string> argv_text, const RunOptions& options, int in,
                             int out, int err) {
    // These pointers lead into the strings of argv_text, which must stay unchanged until execv.
    // The closing null is what tells execv where the list ends.
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The streams now have their own copies at 0 to 2, so the originals go. A descriptor that
    // already was 0, 1 or 2 must stay open.
    for (int fd : {in, out, err})
        if (fd > 2) close(fd);
    // This comes after the dup2 calls, which would otherwise open the streams again.
    for (int fd : options.closed_streams) close(fd);
    setsid();  // no controlling terminal: the text screen is standard error
    // Exit code 126 means the directory could not be entered, and 127 below that the program could
    // not be started. _exit leaves without running the exit handlers and stream buffers copied
    // from the test process.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    set_env(options.env);
    for (auto [resource, value] : {std::pair{RLIMIT_FSIZE, options.file_size_limit},
                                   std::pair{RLIMIT_AS, options.address_space_limit}}) {
        // A negative value means no limit. Zero is a real limit: with RLIMIT_FSIZE at 0 the
        // program cannot make a file grow at all.
        if (value < 0) continue;
        rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
        setrlimit(resource, &limit);
    }
    // execv does not search PATH, so the first word must be a path, such as /bin/sh. The limits,
    // directory and streams set above carry over to the new program.
    execv(argv[0], argv.data());
    _exit(127);
}

int exit_code_of(int status) {
    // A death by signal is told as a shell tells it: SIGKILL, number 9, gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Runs the program to its end, feeding its input and collecting both outputs in one poll loop, so
// that neither side waits for ever on a full pipe. The loop ends when both output pipes reach end
// of file, and only then is the exit status collected. A program killed at the timeout still
// returns a result, with what it had written so far and exit code 137.
RunResult run(const std::filesystem::path& exe, const std::vector<std::string>& args,
              const RunOptions& options) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
    std::vector<std::string> argv_text = command_line(exe, args, options);

    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // The child must not keep the writing end of its own input, or it would never see end of
        // file there.
        for (int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) close(fd);
        exec_child(std::move(argv_text), options, in_pipe[0], out_pipe[1], err_pipe[1]);
    }
    // The parent gives up the child's ends. While it held a writing end of an output pipe, read
    // would never report end of file and the loop below would not finish.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    RunResult result;
    size_t written = 0;
    // With no text to send, closing at once gives the child end of file on its first read. The -1
    // marks the pipe as closed for the loop and for the clean-up after it.
    if (options.stdin_text.empty()) {
        close(in_pipe[1]);
        in_pipe[1] = -1;
    } else {
        // A blocking write of a long text could stall here while the child is itself stalled on a
        // full output pipe that nobody reads.
        fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    }
    // Writing to a child that has closed its input now fails with an error, handled below, instead
    // of ending the test process.
    signal(SIGPIPE, SIG_IGN);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_s);
    bool out_open = true, err_open = true;
    bool killed = false;
    char buffer[65536];
    while (out_open || err_open) {
        pollfd fds[3];
        nfds_t n = 0;
        if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
        if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
        if (in_pipe[1] >= 0) fds[n++] = {in_pipe[1], POLLOUT, 0};
        // The wait is cut to 100 ms so that the deadline is checked even while the child is
        // silent.
        int ready = poll(fds, n, 100);
        // The kill is sent once. The loop goes on afterwards to pick up the output still in the
        // pipes.
        if (std::chrono::steady_clock::now() > deadline && !killed) {
            kill(pid, SIGKILL);
            killed = true;
        }
        if (ready <= 0) continue;
        for (nfds_t i = 0; i < n; ++i) {
            // A hang-up also sets revents, without POLLIN or POLLOUT, and has to get through to
            // the read or write that closes that stream.
            if (!fds[i].revents) continue;
            if (fds[i].fd == in_pipe[1]) {
                ssize_t w = write(in_pipe[1], options.stdin_text.data() + written,
                                  options.stdin_text.size() - written);
                if (w > 0) written += static_cast<size_t>(w);
                // Closing after the last byte gives the child its end of file. On an error the
                // rest of the text is dropped, since a program may well end without reading all
                // its input.
                if (w < 0 || written == options.stdin_text.size()) {
                    close(in_pipe[1]);
                    in_pipe[1] = -1;
                }
                continue;
            }
            ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            std::string& sink = fds[i].fd == out_pipe[0] ? result.out : result.err;
            if (r > 0) {
                sink.append(buffer, static_cast<size_t>(r));
            } else {
                (fds[i].fd == out_pipe[0] ? out_open : err_open) = false;
            }
        }
    }
    // Still open if the child closed both outputs before taking all its input.
    if (in_pipe[1] >= 0) close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = exit_code_of(status);
    return result;
}

namespace {

// A file in memory for a child's standard stream.
int memory_file(const char* name, const std::string& text = {}) {
    const int fd = memfd_create(name, 0);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    if (!text.empty() && write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot fill a memory file");
    // The child inherits this same file offset. Without the rewind its standard input would start
    // at the end of the text and look empty.
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string contents(int fd) {
    std::string text;
    char buffer[65536];
    // This moves the offset shared with the child, so a call while the child still writes would
    // make it overwrite its earlier output. Process::wait calls it only once the child has ended.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

}  // namespace

Process::Process(const std::filesystem::path& exe, const std::vector<std::string>& args,
                 const RunOptions& options)
    : in_(memory_file("stdin", options.stdin_text)),
      out_(memory_file("stdout")),
      err_(memory_file("stderr")) {
    // Files in memory stand in for the pipes of run: the child never blocks on output, so nobody
    // has to read while it runs or is stopped. The caller can send signals in between and collect
    // everything in wait.
    std::vector<std::string> argv_text = command_line(exe, args, options);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) exec_child(std::move(argv_text), options, in_, out_, err_);
}

Process::~Process() {
    // Once the child has been waited for, its process number may belong to another process, so it
    // is killed only if its end has not been seen. The waitpid keeps it from staying a zombie.
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, out_, err_}) close(fd);
}

// Polls every 2 ms for the child to be stopped by a signal. False means that it ended or that the
// time ran out. Each stop is reported once, so a second call waits for a new one.
bool Process::wait_until_stopped(int timeout_s) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    while (!ended_ && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t changed = waitpid(pid_, &status, WUNTRACED | WNOHANG);
        if (changed == pid_ && WIFSTOPPED(status)) return true;
        if (changed == pid_) {
            // waitpid hands out the final status a single time. It is kept here for wait, which
            // would otherwise have nothing left to collect.
            ended_ = true;
            status_ = status;
        }
        usleep(2000);
    }
    return false;
}

void Process::signal(int signal_number) {
    kill(pid_, signal_number);
}

// Blocks without a time limit until the child ends; a stopped child has to be continued or killed
// first. Calling it again gives the same result, from the kept status and files.
RunResult Process::wait() {
    if (!ended_) {
        waitpid(pid_, &status_, 0);
        ended_ = true;
    }
    return {exit_code_of(status_), contents(out_), contents(err_)};
}

// Gives the names joined for a message, as in "Xvfb and xdotool", or an empty string when all are
// found.
std::string missing_programs(std::initializer_list<std::string> names) {
    std::string missing;
    for (const std::string& name : names) {
        if (have_program(name)) continue;
        if (!missing.empty()) missing += " and ";
        missing += name;
    }
    return missing;
}

bool in_ci() {
    const char* ci = std::getenv("CI");
    // Only the exact text "true" counts; an unset variable or "1" does not.
    return ci != nullptr && std::string_view(ci) == "true";
}

bool have_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // Empty entries of PATH, which a shell takes as the current directory, are skipped.
        if (!dir.empty() && access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

std::string shell_quoted(const std::filesystem::path& path) {
    std::string text(1, '\'');
    for (char c : path.string()) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one
            // added and a new one opened: it's becomes 'it'\''s'.
            text += "'\\''";
        } else {
            text += c;
        }
    }
    text += '\'';
    return text;
}

RunResult run_on_xvfb(const std::filesystem::path& cwd, const std::string& script, int timeout_s) {
    RunOptions options;
    options.cwd = cwd;
    options.timeout_s = timeout_s;
    return run_on_xvfb(script, options);
}

// Wraps the script in a shell that starts a server, waits up to 200 × 0.05 = 10 seconds for its
// display number, runs the script with DISPLAY set and stops the server. The result carries the
// script's exit status, or 90 if no display came up. The timeout in options covers all of this,
// not the script alone.
RunResult run_on_xvfb(const std::string& script, const RunOptions& options,
                      const std::string& screen, const std::vector<std::string>& script_args,
                      const std::string& server_options) {
    // The server writes the display it took to descriptor 3 once it accepts clients.
    const std::string wrapper =
        "display=$(mktemp)\n"
        "server_options=$1; shift\n"
        "Xvfb -displayfd 3 -nolisten tcp -screen 0 \"$0\" $server_options 3>\"$display\" "
        "2>/dev/null &\n"
        "xvfb=$!\n"
        "for i in $(seq 200); do [ -s \"$display\" ] && break; sleep 0.05; done\n"
        "DISPLAY=:$(cat \"$display\"); rm -f \"$display\"\n"
        "[ \"$DISPLAY\" != : ] || { kill $xvfb; echo 'Xvfb did not start' >&2; exit 90; }\n"
        "export DISPLAY\n"
        "script=$1; shift\n"
        "/bin/sh -c \"$script\" \"$@\"; status=$?\n"
        "kill $xvfb; wait $xvfb 2>/dev/null\n"
        "exit $status\n";
    // After -c and its text, sh numbers the words from $0: screen is $0, server_options $1 and
    // script $2. The two shifts leave script_args, which the inner sh -c numbers from $0 again, so
    // the script sees the first of them as $0 and the second as $1.
    std::vector<std::string> args = {"-c", wrapper, screen, server_options, script};
    args.insert(args.end(), script_args.begin(), script_args.end());
    return run("/bin/sh", args, options);
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const std::filesystem::path& file) {
    auto bytes = read_bytes(file);
    return {bytes.begin(), bytes.end()};
}

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened also ends up here, as writing to a failed stream leaves it
    // failed.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

void write_text(const std::filesystem::path& file, const std::string& text) {
    write_bytes(file, {text.begin(), text.end()});
}

// Accepts both line endings: "a\r\nb\n" gives "a" and "b". A final line end adds no empty line,
// and an empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.push_back(line);
    }
    return result;
}

// Looks in dir itself, not below it; the order of the names is whatever the directory gives.
std::vector<std::string> temporary_files(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".$$$")) names.push_back(name);
    }
    return names;
}

IndexedImage read_png(const std::filesystem::path& file) {
    std::unique_ptr<FILE, int (*)(FILE*)> fp(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!fp) throw std::runtime_error("cannot open " + file.string());
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("bad PNG " + file.string());
    }
    png_init_io(png, fp.get());
    png_read_info(png, info);
    IndexedImage image;
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    // One byte per pixel is what the row layout below relies on; other kinds of PNG are refused,
    // not converted.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("not an 8-bit palette PNG: " + file.string());
    }
    png_colorp colours = nullptr;
    int count = 0;
    // The colours, like the tRNS values below, stay in libpng's memory, so they are copied before
    // the read structure is destroyed.
    png_get_PLTE(png, info, &colours, &count);
    for (int i = 0; i < count; ++i)
        image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    // tRNS may hold fewer entries than the palette, so alpha can be shorter than it, and is left
    // empty without that chunk. Under the PNG standard, the entries left out are opaque.
    if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) != 0)
        image.alpha.assign(alpha, alpha + alpha_count);
    const auto width = static_cast<size_t>(image.width), height = static_cast<size_t>(image.height);
    image.pixels.resize(width * height);
    std::vector<png_bytep> rows(height);
    // Each row points into pixels, so libpng fills the image in place; pixels must not be resized
    // from here on.
    for (size_t y = 0; y < height; ++y) rows[y] = image.pixels.data() + y * width;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

RgbImage read_ppm(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = read_bytes(file);
    std::istringstream header(std::string(bytes.begin(), bytes.end()));
    std::string magic;
    int maximum = 0;
    RgbImage image;
    header >> magic >> image.width >> image.height >> maximum;
    if (!header || magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0)
        throw std::runtime_error("not a binary PPM: " + file.string());
    // For "P6\n2 1\n255\n" the header stops at offset 10, just after 255, so the pixels start at
    // 11. Two pixels then need a file of exactly 11 + 3 × 2 = 17 bytes; a shorter or longer one is
    // refused.
    const auto start = static_cast<std::size_t>(header.tellg()) + 1;  // one white space
    const auto count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (bytes.size() != start + 3 * count)
        throw std::runtime_error("a PPM of the wrong length: " + file.string());
    for (std::size_t i = 0; i < count; ++i)
        image.pixels.push_back(
            {bytes[start + 3 * i], bytes[start + 3 * i + 1], bytes[start + 3 * i + 2]});
    return image;
}

}  // namespace test
