// The scaler's inner loops in AVX-512 (with VBMI's byte permutes), for the CPUs that have
// it: the palette is looked up 64 pixels at a time as four 256-byte tables of one channel
// each, with no gathers, and each 16 window pixels are one store.
//
// Only x86-64 has them (ZANTO_SCALER_AVX512: elsewhere the functions below are not defined,
// and callers name them only in an `if constexpr` on it); available() tells whether this
// CPU runs them. Only these functions are compiled for AVX-512, so the rest of the program
// runs on any x86-64.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZANTO_SCALER_AVX512 1
#else
#define ZANTO_SCALER_AVX512 0
#endif

namespace host::avx512 {

// The palette as four tables, one per byte of its 0xAARRGGBB colours (blue first), and
// whether every colour is opaque (alpha 0xFF), as the DAC's always are.
struct alignas(64) Planes {
    std::array<std::array<std::uint8_t, 256>, 4> channel{};
    bool opaque = false;
};

Planes planes(std::span<const std::uint32_t, 256> palette);

// Each source pixel k times across: for each of the k groups of 16 window pixels that 16
// source pixels fill, which of the 16 each window pixel shows, and which window pixels are
// the first and the last of their source pixel (the seams of the monitor's look).
struct Repeat {
    struct Group {
        alignas(64) std::array<std::uint32_t, 16> pick{};
        std::uint16_t left_edge = 0, right_edge = 0;
    };
    explicit Repeat(int k);
    int k;
    std::vector<Group> groups;
};

bool available();

// A row of 320 indices through the palette, each source pixel k times across, into out.
void repeat(const std::uint8_t* source, const Planes& planes, const Repeat& how,
            std::uint32_t* out);

// Two lines of pixels (a multiple of 16) mixed into out, weight/256 of the way to b.
void blend(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out, std::size_t pixels,
           int weight);

// The monitor's look (k of 3 or more): each source pixel k times across, its outer columns
// mixed seam_weight/256 of the way to the neighbour across the seam, into lit, and that
// mixed gap_weight/256 of the way to black (0xFF000000) into gap.
void crt(const std::uint8_t* source, const Planes& planes, const Repeat& how, int seam_weight,
         int gap_weight, std::uint32_t* lit, std::uint32_t* gap);

}  // namespace host::avx512
