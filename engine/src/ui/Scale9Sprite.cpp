/*
 * Draws a texture rectangle stretched to the node's content size by cutting it into a grid of
 * three by three: corners keep their size while there is room, edges stretch along one axis and
 * the middle along both. Creation ends in initWithTexture, which fixes the source rectangle, the
 * insets and a first size. Later changes to insets or size only mark the piece list stale; the
 * next draw rebuilds it through pieces() and keeps it until the next change.
 */
#include "engine/Scale9Sprite.h"

#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace engine {

Scale9Sprite::Scale9Sprite() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Scale9Sprite::~Scale9Sprite() {
    if (_texture) _texture->release();
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return create(file, Rect::ZERO, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    return t ? createWithTexture(t, rect, capInsets) : nullptr;
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    return makeAutoreleasedWith<Scale9Sprite>(
        [&](Scale9Sprite* s) { return s->initWithTexture(texture, rect, capInsets); });
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    if (!texture) return false;
    // Retain comes before release, so passing in the texture already held cannot drop its last
    // reference in between.
    texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    Rect whole(Vec2::ZERO, texture->getContentSize());
    // A rectangle without a positive width and height, such as the Rect::ZERO of the short create
    // calls, means the whole texture. It must be settled before setCapInsets, which measures
    // against it.
    _rect = rect.size.width > 0 && rect.size.height > 0 ? rect : whole;
    _piecesStale = true;
    setCapInsets(capInsets);
    Node::setContentSize(_rect.size);
    return true;
}

void Scale9Sprite::setCapInsets(const Rect& insets) {
    _piecesStale = true;
    const float w = _rect.size.width, h = _rect.size.height;
    if (insets.size.width <= 0 && insets.size.height <= 0 && insets.origin == Vec2::ZERO) {
        // Whole pixels, so no piece starts or ends inside a texel (seams show otherwise).
        float cx = std::floor(w / 3), cy = std::floor(h / 3);
        // The middle takes the remainder: a width of 32 gives caps of 10 and a middle of 12.
        _insets = Rect(cx, cy, w - 2 * cx, h - 2 * cy);
        return;
    }
    // Keep the centre inside the rectangle so no piece reads outside it.
    float x = std::clamp(insets.origin.x, 0.f, w), y = std::clamp(insets.origin.y, 0.f, h);
    _insets =
        Rect(x, y, std::clamp(insets.size.width, 0.f, w - x), std::clamp(insets.size.height, 0.f, h - y));
}

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(Size(std::max(0.f, size.width), std::max(0.f, size.height)));
    _piecesStale = true;
}

namespace {

// Split `target` into caps and middle of an axis whose caps are a and b.
void splitAxis(float a, float b, float target, float out[3]) {
    // With caps 10 and 20, a target of 100 gives 10, 70 and 20. A target of 15 is too small for
    // both, so the caps shrink by half to 5 and 10 and the middle vanishes.
    if (target >= a + b) {
        out[0] = a;
        out[1] = target - a - b;
        out[2] = b;
    } else {
        float f = a + b > 0 ? target / (a + b) : 0.f;
        out[0] = a * f;
        out[1] = 0;
        out[2] = b * f;
    }
}

} // namespace

std::vector<Scale9Sprite::Piece> Scale9Sprite::pieces() const {
    std::vector<Piece> out;
    if (!_texture) return out;
    const float L = _insets.origin.x, T = _insets.origin.y, CW = _insets.size.width, CH = _insets.size.height;
    // The right and bottom caps are whatever the insets leave over; the clamping in setCapInsets
    // keeps them from going negative.
    const float R = _rect.size.width - L - CW, B = _rect.size.height - T - CH;
    const float srcX[3] = {_rect.origin.x, _rect.origin.x + L, _rect.origin.x + L + CW};
    const float srcW[3] = {L, CW, R};
    // Rows bottom first: the picture's bottom strip is its last rows.
    const float srcY[3] = {_rect.origin.y + T + CH, _rect.origin.y + T, _rect.origin.y};
    const float srcH[3] = {B, CH, T};
    float dw[3], dh[3];
    splitAxis(L, R, _contentSize.width, dw);
    // The bottom cap goes first, so that dh runs in the same bottom-up order as srcY and srcH.
    splitAxis(B, T, _contentSize.height, dh);
    float y = 0;
    for (int row = 0; row < 3; ++row) {
        float x = 0;
        for (int col = 0; col < 3; ++col) {
            // A piece with no area in the source or the target is left out, but x and y still
            // advance past it.
            if (srcW[col] > 0 && srcH[row] > 0 && dw[col] > 0 && dh[row] > 0)
                out.push_back(
                    {Rect(srcX[col], srcY[row], srcW[col], srcH[row]), Rect(x, y, dw[col], dh[row])});
            x += dw[col];
        }
        y += dh[row];
    }
    return out;
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer || !_texture) return;
    if (_piecesStale) {
        _pieces = pieces();
        _piecesStale = false;
    }
    Color4B tint(_displayedColor, _displayedOpacity);
    for (const Piece& p : _pieces)
        renderer->drawTexture(_texture, p.src, p.dst.size,
                              transform.concat(AffineTransform::translation(p.dst.origin.x, p.dst.origin.y)),
                              tint, false, false);
}

} // namespace engine
