// The costs of a frame of play, of presenting it to a window, and of headless play, each
// with its ratio to a 64000-byte memcpy timed in the same run (counter x_memcpy).
//
// Run from build/data (or anywhere: the bench finds ../data beside its own directory):
//   build/bin/zanto-bench --benchmark_filter='Memcpy|GameFrame|Present|FadeStep|HeadlessPlay'
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/memcpy_ratio.h"
#include "display/font.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "game/player.h"
#include "game/startup.h"
#include "game/world.h"
#include "platform/host/host_internal.h"
#include "platform/host/keyscript.h"
#include "platform/host/picture.h"
#include "platform/host/scaler.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/scan_codes.h"
#include "platform/pc/vga.h"

namespace {

constexpr int kCycleFrames = 400;  // right for half, left for half, jumping now and then

// The scan code pass `frame` of a cycle reads: Right held, then Left, Alt tapped.
std::uint8_t code_for(int frame) {
    const int at = frame % kCycleFrames;
    if (at == 0) return scan::kLeft + scan::kReleased;
    if (at == kCycleFrames / 2) return scan::kRight + scan::kReleased;
    if (at % 50 == 20) return scan::kAlt;
    if (at % 50 == 30) return scan::kAlt + scan::kReleased;
    return at < kCycleFrames / 2 ? scan::kRight : scan::kLeft;
}

// The game on the first shipped level, set up as GameSession::Init does but without the
// title and the intro, which wait for keys.
class Play {
  public:
    Play() {
        enter_data_directory();
        LoadTileSheet();
        LoadFont(14, "zanto.fnt");
        SetVideoMode(0x13);
        session_.backBuffer = AllocFrameBuffer();
        SetDrawTarget(session_.backBuffer);
        SetGreyRamps();
        for (int i = 1; i < 256; ++i) {
            const PaletteEntry& c = paletteTable[i];
            SetDacEntry(static_cast<std::uint8_t>(i), c.red, c.green, c.blue);
        }
        worldMap = map_.data();
        session_.player = &hero_;
        std::memcpy(session_.animTimers, animTimerPeriods, sizeof session_.animTimers);
        game = &session_;
        restart();
    }

    GameSession& session() { return session_; }

    void restart() {
        session_.ReadLevelFile("level00.dat");
        hero_.lives = 5;
        session_.UpdateCamera();
    }

    // Steps 4 to 9 of a pass of the main loop with the scan code given, without the wait;
    // the screens of a finished or lost level are left out, the level restarts instead.
    void pass(std::uint8_t code) {
        if (session_.enemyHead != nullptr) session_.enemyHead->Update();
        hero_.HandleInput(code);
        if (hero_.fellOut || hero_.coins == session_.coinTotal) restart();
        session_.UpdateCamera();
        session_.ComposeFrame();
        session_.PresentFrame();
    }

  private:
    static void enter_data_directory() {
        namespace fs = std::filesystem;
        if (fs::exists("level00.dat")) return;
        const fs::path data = fs::read_symlink("/proc/self/exe").parent_path() / ".." / "data";
        fs::current_path(data);
    }

    GameSession session_;
    Player hero_;
    std::vector<std::uint8_t> map_ = std::vector<std::uint8_t>(kMapBytes);
};

Play& play() {
    static Play p;
    return p;
}

// One pass of the main loop that updates and draws the frame into video memory; about one
// pass in a hundred is a fall that reloads the level from its file.
void BM_GameFrame(benchmark::State& state) {
    Play& p = play();
    int frame = 0;
    for (bench::Ratio ratio(state); auto _ : state) {
        p.pass(code_for(frame++));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GameFrame);

// Frames of play as video memory and the DAC show them, for the present benchmarks.
struct Frames {
    std::vector<std::array<std::uint8_t, vga::kMemoryBytes>> pixels;
    std::vector<std::array<vga::DacColour, vga::kDacEntries>> dacs;
};

const Frames& frames() {
    static const Frames recorded = [] {
        Frames f;
        Play& p = play();
        for (int frame = 0; frame < 64; ++frame) {
            p.pass(code_for(frame));
            const auto memory = vga::memory();
            const auto dac = vga::dac();
            f.pixels.emplace_back();
            std::copy(memory.begin(), memory.end(), f.pixels.back().begin());
            f.dacs.emplace_back();
            std::copy(dac.begin(), dac.end(), f.dacs.back().begin());
        }
        return f;
    }();
    return recorded;
}

// What the host hands the window for a frame of play: video memory through the DAC into
// the window's pixels at scale N (320 N x 240 N, 4:3), with filter 0 nearest-neighbour,
// 1 sharp-bilinear, 2 the monitor's look, drawn whole as after a change of the palette or
// a scroll.
void BM_Present(benchmark::State& state) {
    const Frames& f = frames();
    const int scale = static_cast<int>(state.range(0));
    const int width = 320 * scale, height = 240 * scale;
    host::PictureLayout layout;
    constexpr host::Filter kFilters[] = {host::Filter::Nearest, host::Filter::SharpBilinear,
                                         host::Filter::Crt};
    layout.filter = kFilters[state.range(1)];
    host::Scaler scaler(width, height, layout);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height));
    std::size_t i = 0;
    for (bench::Ratio ratio(state); auto _ : state) {
        scaler.draw_rows(f.pixels[i], platform::argb_palette(f.dacs[i]), 0, vga::kHeight,
                         out.data(), width);
        i = (i + 1) % f.pixels.size();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Present)
    ->ArgNames({"scale", "filter"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({3, 2})
    ->Args({4, 2});

// The floor under BM_Present: the bytes of the same window pixels at scale N written by
// libc's memset, without reading video memory or the palette.
void BM_PresentFill(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> out(static_cast<std::size_t>(320 * scale) *
                                   static_cast<std::size_t>(240 * scale));
    int value = 0;
    for (bench::Ratio ratio(state); auto _ : state) {
        std::memset(out.data(), value++ & 0xFF, out.size() * sizeof out[0]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentFill)->ArgName("scale")->Arg(1)->Arg(2)->Arg(3)->Arg(4);

// Headless play: whole passes of the main loop, the retrace wait and the host's duties at
// each refresh included, with the keys coming from a key script as with --keys.
void BM_HeadlessPlay(benchmark::State& state) {
    Play& p = play();
    auto& session = host::detail::session();
    session.frame_limit.reset();  // the headless default would end a long run at 1000000
    const auto start = bench::Clock::now();
    for (auto _ : state) {
        if (session.next_event >= session.script.size()) {
            state.PauseTiming();
            // The next cycle of keys, from the current refresh on.
            std::vector<host::KeyEvent> script;
            for (int k = 0; k < kCycleFrames; ++k) {
                const std::uint8_t code = code_for(k);
                if (k > 0 && code == code_for(k - 1)) continue;
                script.push_back({pc::machine().count + 1 + static_cast<std::uint32_t>(k),
                                  code < scan::kReleased, code & 0x7F});
            }
            session.script = std::move(script);
            session.next_event = 0;
            state.ResumeTiming();
        }
        DisableInterrupts();
        const std::uint8_t code = ReadScanPort();
        if (p.session().enemyHead != nullptr) p.session().enemyHead->Update();
        p.session().player->HandleInput(code);
        if (p.session().player->fellOut) p.restart();
        p.session().UpdateCamera();
        p.session().RenderFrame();
        EnableInterrupts();
        FlushTypeAhead();
    }
    // Frames per second of play over the 70.086 per second of the game's clock.
    const std::chrono::duration<double> took = bench::Clock::now() - start;
    state.counters["x_realtime"] =
        static_cast<double>(state.iterations()) / took.count() / vga::kRefreshHz;
}
BENCHMARK(BM_HeadlessPlay);

}  // namespace
