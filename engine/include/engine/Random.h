// Uniform draws from a generator of 32-bit words (std::mt19937), mapped to ranges by our own
// code rather than the standard library's distributions, whose algorithms each
// library chooses for itself. The mapping is the one GCC's libstdc++ uses, so a
// seed gives the same draws on every compiler, library and processor.
//
//   std::mt19937 g(seed);
//   int die = engine::uniformInt(g, 1, 6);        // 1..6, both ends included
//   float f = engine::uniformFloat(g, 0.f, 2.f);  // [0, 2), or 2 by rounding
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// An integer in [lo, hi] (Lemire's multiply-and-reject on 32-bit words); even
// lo == hi takes a word, as the standard's does.
template <class G> int uniformInt(G& g, int lo, int hi) {
    if (hi < lo) return lo;
    uint32_t range = uint32_t(int64_t(hi) - int64_t(lo)) + 1u;
    if (range == 0) return int(uint32_t(lo) + uint32_t(g()));
    uint64_t product = uint64_t(uint32_t(g())) * range;
    uint32_t low = uint32_t(product);
    if (low < range) {
        uint32_t threshold = uint32_t(0u - range) % range;
        while (low < threshold) {
            product = uint64_t(uint32_t(g())) * range;
            low = uint32_t(product);
        }
    }
    return int(int64_t(lo) + int64_t(product >> 32));
}

// A float in [0, 1): one word, rounded to float.
template <class G> float canonicalFloat(G& g) {
    float c = float(uint32_t(g())) / 4294967296.0f;
    return c >= 1.0f ? std::nextafter(1.0f, 0.0f) : c;
}

// A double in [0, 1): two words, the second the high one.
template <class G> double canonicalDouble(G& g) {
    double low = double(uint32_t(g()));
    double high = double(uint32_t(g())) * 4294967296.0;
    double c = (low + high) / 18446744073709551616.0;
    return c >= 1.0 ? std::nextafter(1.0, 0.0) : c;
}

// [a, b), though rounding can land on b itself, as with the standard's.
template <class G> float uniformFloat(G& g, float a, float b) {
    float span = b - a;
    float scaled = canonicalFloat(g) * span;
    return scaled + a;
}

template <class G> double uniformDouble(G& g, double a, double b) {
    double span = b - a;
    double scaled = canonicalDouble(g) * span;
    return scaled + a;
}

} // namespace engine
