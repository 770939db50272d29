/*
 * Defines the shared constants for vectors, sizes, rectangles and colours, and the arithmetic that
 * turns float colours into bytes and combines or inverts affine transforms.
 */
#include "engine/Types.h"

#include <algorithm>

namespace engine {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4F Color4F::WHITE{1, 1, 1, 1};
const Color4F Color4F::BLACK{0, 0, 0, 1};
const AffineTransform AffineTransform::IDENTITY{};

static uint8_t toByte(float v) {
    // Clamped first, since converting an out-of-range float to a byte is undefined; adding 0.5
    // rounds to nearest, so 0.5 gives 127.5 + 0.5 = 128.
    return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

Color4B Color4F::toColor4B() const {
    return Color4B(toByte(r), toByte(g), toByte(b), toByte(a));
}

AffineTransform AffineTransform::concat(const AffineTransform& f) const {
    // (this ∘ f)(p) = this(f(p))
    AffineTransform r;
    r.a = a * f.a + c * f.b;
    r.b = b * f.a + d * f.b;
    r.c = a * f.c + c * f.d;
    r.d = b * f.c + d * f.d;
    r.tx = a * f.tx + c * f.ty + tx;
    r.ty = b * f.tx + d * f.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane has no inverse; returning the identity avoids dividing
    // by zero.
    if (det == 0) return IDENTITY;
    float id = 1.0f / det;
    AffineTransform r;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    // The translation is undone through the inverted linear part: scale 2 with tx = 10 gives -20 *
    // 0.25 = -5.
    r.tx = (c * ty - d * tx) * id;
    r.ty = (b * tx - a * ty) * id;
    return r;
}

} // namespace engine
