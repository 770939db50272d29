// Rows of 32-bit pixels (0xAARRGGBB source, 0x..RRGGBB frame) composited the
// way SDL's software blits do, to the byte, so the renderer can draw its common
// cases straight into the frame without SDL's per-pixel dispatch. Only the
// frame's colour bytes are defined; its top byte is left as it comes out.
#pragma once

#include <cstdint>

namespace engine::blend {

// Per-pixel alpha: a wholly clear pixel leaves the frame, a solid one replaces
// it, any other gives (s * a >> 8) + (d * (255 - a) >> 8) in each channel.
void over(uint32_t* dst, const uint32_t* src, int n);

// The same pixels first modulated by a colour and an alpha (each channel times
// the modulation over 255), then blended with premultiplied source channels
// (both divisions truncate). r modulates bits 16 to 23, b bits 0 to 7: every
// other step is the same in each channel, so the blends serve either order.
struct Tint {
    uint8_t r, g, b, a;
};
void tinted(uint32_t* dst, const uint32_t* src, int n, Tint t);

// As tinted, with the source sampled nearest-neighbour: pixel i of the row
// takes src[(x0 + i * step) >> 16].
void tintedScaled(uint32_t* dst, const uint32_t* src, int n, uint32_t x0, uint32_t step, Tint t);

} // namespace engine::blend
