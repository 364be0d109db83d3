// The scaler's AVX-512 loops.
#include "platform/host/scaler_avx512.h"

#include <algorithm>

#include "platform/pc/vga.h"

#if ZANTO_SCALER_AVX512
// GCC 12 takes the deliberately undefined register that its AVX-512 intrinsics start some
// results from for a use of an uninitialised value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

namespace host::avx512 {

Planes planes(std::span<const std::uint32_t, 256> palette) {
    Planes p;
    for (std::size_t i = 0; i < palette.size(); ++i)
        for (std::size_t c = 0; c < p.channel.size(); ++c)
            p.channel[c][i] = static_cast<std::uint8_t>(palette[i] >> (8 * c));
    p.opaque = std::all_of(palette.begin(), palette.end(),
                           [](std::uint32_t colour) { return colour >> 24 == 0xFF; });
    return p;
}

Repeat::Repeat(int times) : k(times), groups(static_cast<std::size_t>(times)) {
    for (int m = 0; m < k; ++m) {
        Group& group = groups[static_cast<std::size_t>(m)];
        for (int i = 0; i < 16; ++i) {
            const int pixel = 16 * m + i;
            const auto bit = static_cast<std::uint16_t>(1u << i);
            group.pick[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(pixel / k);
            if (pixel % k == 0) group.left_edge = static_cast<std::uint16_t>(group.left_edge | bit);
            if (pixel % k == k - 1)
                group.right_edge = static_cast<std::uint16_t>(group.right_edge | bit);
        }
    }
}

#if ZANTO_SCALER_AVX512

#define ZANTO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))
// The helpers below are inlined into the loops, so that the palette's tables and the
// colours stay in registers.
#define ZANTO_AVX512_INLINE \
    inline __attribute__((always_inline, target("avx512f,avx512bw,avx512vbmi")))

namespace {

constexpr int kPixelsPerLookup = 64;

// The order in which 64 indices are looked up so that interleaving the four channels, which
// works within 16-byte lanes, gives the pixels in order: the pixel at 16 a + 4 b + e goes to
// 16 b + 4 a + e.
constexpr std::array<std::uint8_t, 64> kLookupOrder = [] {
    std::array<std::uint8_t, 64> order{};
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            for (int e = 0; e < 4; ++e)
                order[static_cast<std::size_t>(16 * a + 4 * b + e)] =
                    static_cast<std::uint8_t>(16 * b + 4 * a + e);
    return order;
}();

// The palette in registers: each channel's 256 entries as four, of which a two-table byte
// permute looks up the indices below 128 in the first pair and the rest in the second.
struct Tables {
    __m512i channel[4][4];
    __m512i order;
    bool opaque;
};

ZANTO_AVX512_INLINE Tables load(const Planes& planes) {
    Tables t;
    for (int c = 0; c < 4; ++c)
        for (int q = 0; q < 4; ++q)
            t.channel[c][q] =
                _mm512_load_si512(planes.channel[static_cast<std::size_t>(c)].data() + 64 * q);
    t.order = _mm512_loadu_si512(kLookupOrder.data());
    t.opaque = planes.opaque;
    return t;
}

ZANTO_AVX512_INLINE __m512i look_up(const Tables& t, int c, __m512i index, __mmask64 upper) {
    return _mm512_mask_blend_epi8(
        upper, _mm512_permutex2var_epi8(t.channel[c][0], index, t.channel[c][1]),
        _mm512_permutex2var_epi8(t.channel[c][2], index, t.channel[c][3]));
}

// The colours of the 64 source pixels from source, 16 in each of out.
ZANTO_AVX512_INLINE void look_up_64(const std::uint8_t* source, const Tables& t,
                                    __m512i (&out)[4]) {
    const __m512i index = _mm512_permutexvar_epi8(t.order, _mm512_loadu_si512(source));
    const __mmask64 upper = _mm512_movepi8_mask(index);
    const __m512i blue = look_up(t, 0, index, upper), green = look_up(t, 1, index, upper);
    const __m512i red = look_up(t, 2, index, upper);
    const __m512i alpha = t.opaque ? _mm512_set1_epi8(-1) : look_up(t, 3, index, upper);
    const __m512i blue_green_low = _mm512_unpacklo_epi8(blue, green);
    const __m512i blue_green_high = _mm512_unpackhi_epi8(blue, green);
    const __m512i red_alpha_low = _mm512_unpacklo_epi8(red, alpha);
    const __m512i red_alpha_high = _mm512_unpackhi_epi8(red, alpha);
    out[0] = _mm512_unpacklo_epi16(blue_green_low, red_alpha_low);
    out[1] = _mm512_unpackhi_epi16(blue_green_low, red_alpha_low);
    out[2] = _mm512_unpacklo_epi16(blue_green_high, red_alpha_high);
    out[3] = _mm512_unpackhi_epi16(blue_green_high, red_alpha_high);
}

// Each byte mixed weight/256 of the way from a to b, as (a (256 - weight) + b weight) >> 8.
ZANTO_AVX512_INLINE __m512i mix(__m512i a, __m512i b, __m512i keep, __m512i take) {
    const __m512i low = _mm512_set1_epi16(0x00FF);
    const __m512i even = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(a, low), keep),
                                          _mm512_mullo_epi16(_mm512_and_si512(b, low), take));
    const __m512i odd = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(a, 8), keep),
                                         _mm512_mullo_epi16(_mm512_srli_epi16(b, 8), take));
    return _mm512_or_si512(_mm512_srli_epi16(even, 8), _mm512_andnot_si512(low, odd));
}

}  // namespace

bool available() {
    static const bool runs = __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
    return runs;
}

namespace {

// repeat with k known to the compiler, so that the picks stay in registers: the output could
// be the memory they are in, for all the compiler knows, so they would be loaded again
// after every store.
template <int k>
ZANTO_AVX512_INLINE void repeat_times(const std::uint8_t* source, const Tables& tables,
                                      const Repeat& how, std::uint32_t* out) {
    __m512i pick[static_cast<std::size_t>(k)];
    for (int m = 0; m < k; ++m)
        pick[m] = _mm512_load_si512(how.groups[static_cast<std::size_t>(m)].pick.data());
    for (int x = 0; x < vga::kWidth; x += kPixelsPerLookup) {
        __m512i colours[4];
        look_up_64(source + x, tables, colours);
        for (const __m512i& sixteen : colours)
            for (int m = 0; m < k; ++m, out += 16)
                _mm512_storeu_si512(out,
                                    k == 1 ? sixteen : _mm512_permutexvar_epi32(pick[m], sixteen));
    }
}

}  // namespace

ZANTO_AVX512 void repeat(const std::uint8_t* source, const Planes& planes, const Repeat& how,
                         std::uint32_t* out) {
    const Tables tables = load(planes);
    switch (how.k) {
        case 1:
            return repeat_times<1>(source, tables, how, out);
        case 2:
            return repeat_times<2>(source, tables, how, out);
        case 3:
            return repeat_times<3>(source, tables, how, out);
        case 4:
            return repeat_times<4>(source, tables, how, out);
        default:
            break;
    }
    for (int x = 0; x < vga::kWidth; x += kPixelsPerLookup) {
        __m512i colours[4];
        look_up_64(source + x, tables, colours);
        for (const __m512i& sixteen : colours)
            for (const Repeat::Group& group : how.groups) {
                const __m512i pick = _mm512_load_si512(group.pick.data());
                _mm512_storeu_si512(out, _mm512_permutexvar_epi32(pick, sixteen));
                out += 16;
            }
    }
}

ZANTO_AVX512 void blend(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                        std::size_t pixels, int weight) {
    const __m512i keep = _mm512_set1_epi16(static_cast<short>(256 - weight));
    const __m512i take = _mm512_set1_epi16(static_cast<short>(weight));
    for (std::size_t i = 0; i < pixels; i += 16)
        _mm512_storeu_si512(out + i,
                            mix(_mm512_loadu_si512(a + i), _mm512_loadu_si512(b + i), keep, take));
}

ZANTO_AVX512 void crt(const std::uint8_t* source, const Planes& planes, const Repeat& how,
                      int seam_weight, int gap_weight, std::uint32_t* lit, std::uint32_t* gap) {
    // The row's colours, with room for the neighbours of its outer pixels, which have none
    // across the screen's edge and so mix with themselves.
    alignas(64) std::array<std::uint32_t, vga::kWidth + 32> padded;
    std::uint32_t* line = padded.data() + 16;
    const Tables tables = load(planes);
    for (int x = 0; x < vga::kWidth; x += kPixelsPerLookup) {
        __m512i colours[4];
        look_up_64(source + x, tables, colours);
        for (int i = 0; i < 4; ++i) _mm512_store_si512(line + x + 16 * i, colours[i]);
    }
    line[-1] = line[0];
    line[vga::kWidth] = line[vga::kWidth - 1];
    const __m512i seam_keep = _mm512_set1_epi16(static_cast<short>(256 - seam_weight));
    const __m512i seam_take = _mm512_set1_epi16(static_cast<short>(seam_weight));
    const __m512i gap_keep = _mm512_set1_epi16(static_cast<short>(256 - gap_weight));
    const __m512i gap_take = _mm512_set1_epi16(static_cast<short>(gap_weight));
    const __m512i black = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    for (int x = 0; x < vga::kWidth; x += 16) {
        const __m512i own = _mm512_load_si512(line + x);
        const __m512i left = _mm512_loadu_si512(line + x - 1);
        const __m512i right = _mm512_loadu_si512(line + x + 1);
        for (const Repeat::Group& group : how.groups) {
            const __m512i pick = _mm512_load_si512(group.pick.data());
            const __m512i colour = _mm512_permutexvar_epi32(pick, own);
            // The colour across the seam in the outer columns, the pixel's own elsewhere,
            // which the mix leaves as it is.
            __m512i across = _mm512_mask_permutexvar_epi32(colour, group.left_edge, pick, left);
            across = _mm512_mask_permutexvar_epi32(across, group.right_edge, pick, right);
            const __m512i shown = mix(colour, across, seam_keep, seam_take);
            _mm512_storeu_si512(lit, shown);
            _mm512_storeu_si512(gap, mix(shown, black, gap_keep, gap_take));
            lit += 16;
            gap += 16;
        }
    }
}

#endif

}  // namespace host::avx512
