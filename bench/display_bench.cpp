// Display library benchmarks beside the 64000-byte memcpy yardstick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/memcpy_ratio.h"
#include "display/background.h"
#include "display/blit.h"
#include "display/palette.h"
#include "display/tilesheet.h"
#include "display/video.h"
#include "platform/pc/dos.h"

namespace {

// The game's sheet when the bench runs where "zanto.dat" is (build/data), else a made-up one
// with the key colour in about one pixel of eight, as sprites have.
void EnsureTileSheet() {
    if (!tileSheet.empty()) return;
    if (dos::File::Open("zanto.dat", dos::Access::ReadOnly)) {
        LoadTileSheet();
        return;
    }
    static std::vector<std::uint8_t> made(kGameSheetBytes);
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i] = i % 8 == 3 ? keyColour : static_cast<std::uint8_t>(i * 31 + i / 20);
    }
    tileSheet = made;
}

FrameBuffer& Target() {
    static FrameBuffer buffer{};
    SetDrawTarget(&buffer);
    return buffer;
}

void BM_Memcpy64000(benchmark::State& state) {
    static std::uint8_t from[kFrameBytes], to[kFrameBytes];
    std::memset(from, 7, sizeof(from));
    for (auto _ : state) {
        std::memcpy(to, from, sizeof(to));
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_Memcpy64000);

// The layered background of play: 466 opaque blocks covering the screen.
void BM_BlitOpaqueFullScreen(benchmark::State& state) {
    EnsureTileSheet();
    FrameBuffer& target = Target();
    std::int16_t camera = 0;
    for (auto _ : state) {
        DrawLayeredBackground(camera, static_cast<std::int16_t>(camera / 2));
        camera = static_cast<std::int16_t>((camera + 3) % 1680);
        benchmark::DoNotOptimize(target.pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_BlitOpaqueFullScreen);

// A world window's worth of keyed tiles: 17 x 16 tiles at an offset, as the game draws them.
void BM_BlitKeyedTiles(benchmark::State& state) {
    EnsureTileSheet();
    FrameBuffer& target = Target();
    int frame = 0;
    for (auto _ : state) {
        const int ox = frame % 20, oy = frame % 14;
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 17; ++column) {
                const int tile = (row * 17 + column + frame) % 100;
                BlitKeyed(static_cast<std::int16_t>(column * 20 - ox),
                          static_cast<std::int16_t>(row * 14 - oy), 20, 14, 0,
                          static_cast<std::uint16_t>(tile * 14), 20, tileSheet);
            }
        }
        ++frame;
        benchmark::DoNotOptimize(target.pixels);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_BlitKeyedTiles);

// What one fade step computes: FadeScale of the three components of all 256 entries.
void BM_FadeScaleTable(benchmark::State& state) {
    for (int i = 0; i < 256; ++i) {
        paletteTable[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 7), 0};
    }
    std::uint8_t scaled[256 * 3];
    int step = 0;
    for (auto _ : state) {
        const auto s = static_cast<std::uint8_t>(step);
        for (int i = 0; i < 256; ++i) {
            scaled[i * 3] = FadeScale(paletteTable[i].red, s);
            scaled[i * 3 + 1] = FadeScale(paletteTable[i].green, s);
            scaled[i * 3 + 2] = FadeScale(paletteTable[i].blue, s);
        }
        step = (step + 1) % 64;
        benchmark::DoNotOptimize(scaled);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 256);
}
BENCHMARK(BM_FadeScaleTable);

// One step of FadeIn without its retrace wait: 255 DAC entries written.
void BM_FadeStep(benchmark::State& state) {
    int step = 0;
    for (bench::Ratio ratio(state); auto _ : state) {
        FadeStep(static_cast<std::uint8_t>(step));
        step = (step + 1) % 64;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 255);
}
BENCHMARK(BM_FadeStep);

}  // namespace
