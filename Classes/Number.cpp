/*
 * Draws a number as a row of sprites, kept in _digits with the lowest digit first. The Init()
 * overloads all lead to the one taking a texture and a rectangle, which stores them and works out
 * whether all ten digits are present; SetNumber() refuses to draw until they are. Sprites are
 * reused from one number to the next.
 */
#include "Number.h"

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using namespace engine;

Number* Number::create() {
    return makeAutoreleased<Number>();
}

Number::~Number() {
    for (Texture2D* t : _textures)
        if (t) t->release();
}

void Number::Init(int d, Texture2D* texture, const Rect& rect) {
    if (d < 0 || d > 9) return;
    // Held: a digit not on show must outlive the texture cache's clean-ups.
    if (texture) texture->retain();
    // Released only after the new one is retained, so setting the same texture again can't free it
    // in between.
    if (_textures[d]) _textures[d]->release();
    _textures[d] = texture;
    _rects[d] = rect;
    // Worked out afresh each time, so a null texture for one digit makes the number not ready
    // again.
    _ready = true;
    for (Texture2D* t : _textures)
        if (!t) _ready = false;
}

void Number::Init(int d, const char* file, const Rect& rect) {
    if (d < 0 || d > 9) return;
    if (Texture2D* t = TextureCache::getInstance()->addImage(file)) Init(d, t, rect);
}

void Number::Init(int d, const char* file) {
    if (d < 0 || d > 9) return;
    if (Texture2D* t = TextureCache::getInstance()->addImage(file)) Init(d, t);
}

void Number::Init(int d, Texture2D* texture) {
    if (texture) Init(d, texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

void Number::Init(int d, Sprite* sprite) {
    if (sprite) Init(d, sprite->getTexture(), sprite->getTextureRect());
}

void Number::SetNumber(int value) {
    if (!_ready) {
        log("\tError - Number not init yet.");
        return;
    }
    if (value < 0) {
        log("\tError - Number %d is negative.", value);
        return;
    }
    // The value starts at 0, so the check for no digits lets a first SetNumber(0) draw.
    if (value == _value && !_digits.empty()) return;
    _value = value;
    size_t i = 0;
    int x = 0;
    // The body runs at least once, so 0 shows one digit. With digits 20 wide, 105 puts 5 at x 0, 0
    // at -20 and 1 at -40.
    do {
        int d = value % 10;
        if (i == _digits.size()) {
            Sprite* s = Sprite::create();
            s->setAnchorPoint(Vec2(1.0f, 0.5f));
            addChild(s, 0);
            _digits.push_back(s);
        }
        Sprite* s = _digits[i];
        s->setTexture(_textures[d]);
        s->setTextureRect(_rects[d]);
        s->setPositionX(float(x));
        x -= int(_rects[d].size.width);
        ++i;
        value /= 10;
    } while (value != 0);
    // Going from 105 to 7 leaves i at 1, so the two higher sprites are removed.
    while (_digits.size() > i) {
        _digits.back()->removeFromParent();
        _digits.pop_back();
    }
}
