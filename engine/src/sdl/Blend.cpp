/*
 * Blends rows of 32-bit pixels, alpha in the top byte, over a row of the frame: as they are,
 * tinted, or tinted and scaled. Each public function runs its widest available loop first and
 * passes the remaining pixels down to narrower ones, ending with one at a time. Where a row splits
 * depends on its length, so the vector and scalar forms must round alike; a change to one has to
 * be made in the others.
 */
#include "sdl/Blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ODEN_BLEND_AVX2 1
#endif

namespace engine::blend {

namespace {

// x / 255 for x in [0, 255 * 255], truncated.
inline uint32_t div255(uint32_t x) {
    // Exact without a division: 254 gives 255 >> 8 = 0, 255 gives (256 + 1) >> 8 = 1, and 65025
    // gives (65026 + 254) >> 8 = 255.
    x += 1;
    return (x + (x >> 8)) >> 8;
}

// Divides by 256 instead of 255, so source 200 at alpha 128 over 100 gives 100 + 49 = 149. The two
// early returns matter: without them a solid 255 would come out as 254 and a clear pixel would
// darken the frame.
inline uint32_t overOne(uint32_t d, uint32_t s) {
    uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
        out |= (((sc * a) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out | (d & 0xff000000u);
}

// Tints the source, multiplies it by the tinted alpha, then adds the frame's share. White at alpha
// 128 with a full tint over 100 gives 128 + 49 = 177. Truncation keeps each sum at 255 or below,
// so no channel spills into the next.
inline uint32_t tintOne(uint32_t d, uint32_t s, const Tint& t) {
    uint32_t a = div255((s >> 24) * t.a);
    if (a == 0) return d;
    uint32_t r = div255(((s >> 16) & 255) * t.r), g = div255(((s >> 8) & 255) * t.g),
             b = div255((s & 255) * t.b);
    if (a < 255) {
        r = div255(r * a);
        g = div255(g * a);
        b = div255(b * a);
    }
    uint32_t k = 255 - a;
    r += div255(k * ((d >> 16) & 255));
    g += div255(k * ((d >> 8) & 255));
    b += div255(k * (d & 255));
    return (d & 0xff000000u) | (r & 255) << 16 | (g & 255) << 8 | (b & 255);
}

#if defined(__SSE2__)
// x / 255 in each 16-bit lane, x at most 255 * 255, truncated.
inline __m128i div255x8(__m128i x) {
    // The largest input grows to 65026 + 254 = 65280, which still fits an unsigned 16-bit lane.
    x = _mm_add_epi16(x, _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Two pixels in 16-bit lanes (b, g, r, a each) tinted over two frame pixels.
inline __m128i tintHalf(__m128i s, __m128i d, __m128i m) {
    const __m128i ff = _mm_set1_epi16(255);
    __m128i mod = div255x8(_mm_mullo_epi16(s, m));
    // 0xff copies lane 3 of each half, the pixel's tinted alpha, over all four of its lanes.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(mod, 0xff), 0xff);
    // The alpha lane gets multiplied by itself here and so holds no useful value; tint4 replaces
    // it with the frame's top byte.
    __m128i pre = div255x8(_mm_mullo_epi16(mod, a));
    return _mm_add_epi16(pre, div255x8(_mm_mullo_epi16(_mm_sub_epi16(ff, a), d)));
}

// Four pixels tinted over four frame pixels; the frame's top bytes stay.
inline __m128i tint4(__m128i s, __m128i d, __m128i m) {
    // Bytes are widened to 16 bits by interleaving with zero, since a product of two channels
    // needs up to 65025.
    const __m128i zero = _mm_setzero_si128(), amask = _mm_set1_epi32(int(0xff000000u));
    __m128i lo = tintHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), m);
    __m128i hi = tintHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), m);
    __m128i r = _mm_packus_epi16(lo, hi);
    return _mm_or_si128(_mm_andnot_si128(amask, r), _mm_and_si128(amask, d));
}

// _mm_set_epi16 lists the highest lane first, so t.b lands in lane 0, matching the b, g, r, a
// order of the unpacked pixels.
inline __m128i tintLanes(const Tint& t) {
    return _mm_set_epi16(t.a, t.r, t.g, t.b, t.a, t.r, t.g, t.b);
}
#endif

#if ODEN_BLEND_AVX2
// over() eight pixels at a time; the same lanes as the SSE2 loop, twice as wide.
__attribute__((target("avx2"))) int overAvx2(uint32_t* dst, const uint32_t* src, int n) {
    const __m256i zero = _mm256_setzero_si256(), ff = _mm256_set1_epi16(255);
    const __m256i amask = _mm256_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        __m256i sa = _mm256_and_si256(s, amask);
        __m256i keep = _mm256_cmpeq_epi32(sa, zero), take = _mm256_cmpeq_epi32(sa, amask);
        // All 32 mask bits set read as -1: the whole group is clear and the frame needn't be
        // touched.
        if (_mm256_movemask_epi8(keep) == -1) continue;
        if (_mm256_movemask_epi8(take) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), s);
            continue;
        }
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // Unpacking works within each 128-bit half: lo holds pixels 0, 1, 4, 5 and hi holds 2, 3,
        // 6, 7. The pack below works the same way and so restores the order.
        __m256i lo = _mm256_unpacklo_epi8(s, zero), hi = _mm256_unpackhi_epi8(s, zero);
        __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xff), 0xff);
        __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xff), 0xff);
        __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
        __m256i rlo =
            _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(lo, alo), 8),
                             _mm256_srli_epi16(_mm256_mullo_epi16(dlo, _mm256_sub_epi16(ff, alo)), 8));
        __m256i rhi =
            _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(hi, ahi), 8),
                             _mm256_srli_epi16(_mm256_mullo_epi16(dhi, _mm256_sub_epi16(ff, ahi)), 8));
        __m256i r = _mm256_packus_epi16(rlo, rhi);
        r = _mm256_or_si256(_mm256_andnot_si256(amask, r), _mm256_and_si256(amask, d));
        // The shift by 8 is inexact at both ends of the alpha range, so clear and solid pixels in
        // a mixed group are put back exactly, as overOne's early returns do.
        r = _mm256_blendv_epi8(r, d, keep);
        r = _mm256_blendv_epi8(r, s, take);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), r);
    }
    return i;
}

bool hasAvx2() {
    // Also right when first asked from a constructor, before the runtime's own.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif

} // namespace

// With AVX2 a row of 15 pixels is done as 8, then 4, then 3 single ones, i carrying the position
// from loop to loop. Loads and stores are unaligned, so a row may start at any pixel.
void over(uint32_t* dst, const uint32_t* src, int n) {
    int i = 0;
#if ODEN_BLEND_AVX2
    // Asked once, on the first call, and remembered for later rows.
    static const bool avx2 = hasAvx2();
    if (avx2) i = overAvx2(dst, src, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
    const __m128i amask = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i sa = _mm_and_si128(s, amask);
        int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero));
        if (clear == 0xffff) continue;
        int solid = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask));
        if (solid == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        // Each pixel's alpha in all four 16-bit lanes of its half.
        __m128i lo = _mm_unpacklo_epi8(s, zero), hi = _mm_unpackhi_epi8(s, zero);
        __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xff), 0xff);
        __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xff), 0xff);
        __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
        __m128i rlo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(lo, alo), 8),
                                    _mm_srli_epi16(_mm_mullo_epi16(dlo, _mm_sub_epi16(ff, alo)), 8));
        __m128i rhi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(hi, ahi), 8),
                                    _mm_srli_epi16(_mm_mullo_epi16(dhi, _mm_sub_epi16(ff, ahi)), 8));
        __m128i r = _mm_packus_epi16(rlo, rhi);
        // Clear pixels keep the frame, solid ones take the source whole; the
        // frame's top byte stays.
        __m128i keep = _mm_cmpeq_epi32(sa, zero), take = _mm_cmpeq_epi32(sa, amask);
        r = _mm_or_si128(_mm_andnot_si128(amask, r), _mm_and_si128(amask, d));
        // SSE2 has no blend instruction, so each choice is made by masking: mask and one value, or
        // not-mask and the other.
        r = _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, r));
        r = _mm_or_si128(_mm_and_si128(take, s), _mm_andnot_si128(take, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), r);
    }
#endif
    for (; i < n; ++i)
        dst[i] = overOne(dst[i], src[i]);
}

void tinted(uint32_t* dst, const uint32_t* src, int n, Tint t) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i m = tintLanes(t), zero = _mm_setzero_si128(), amask = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Only a wholly clear group is skipped. In a mixed one, alpha 0 adds nothing and 255 * d /
        // 255 gives back the frame exactly, so no mask is needed.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, amask), zero)) == 0xffff) continue;
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p, tint4(s, _mm_loadu_si128(p), m));
    }
#endif
    for (; i < n; ++i)
        if (src[i] >> 24) dst[i] = tintOne(dst[i], src[i], t);
}

// x0 and step are source positions in 16.16 fixed point: from 0, a step of 0x8000 reads pixels 0,
// 0, 1, 1. There is no clamping, so the caller must keep (x0 + (n - 1) * step) >> 16 inside the
// source row.
void tintedScaled(uint32_t* dst, const uint32_t* src, int n, uint32_t x0, uint32_t step, Tint t) {
    uint32_t x = x0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i m = tintLanes(t), zero = _mm_setzero_si128(), amask = _mm_set1_epi32(int(0xff000000u));
    for (; i + 4 <= n; i += 4, x += 4 * step) {
        // The highest lane is listed first, so the pixel for dst[i] ends up in the lowest.
        __m128i s = _mm_set_epi32(int(src[(x + 3 * step) >> 16]), int(src[(x + 2 * step) >> 16]),
                                  int(src[(x + step) >> 16]), int(src[x >> 16]));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, amask), zero)) == 0xffff) continue;
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p, tint4(s, _mm_loadu_si128(p), m));
    }
#endif
    // x already stands at pixel i, since the vector loop advances both together, even for groups
    // it skips.
    for (; i < n; ++i, x += step) {
        uint32_t s = src[x >> 16];
        if (s >> 24) dst[i] = tintOne(dst[i], s, t);
    }
}

} // namespace engine::blend
