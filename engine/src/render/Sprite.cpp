/*
 * Shows a rectangle of a texture as a node, passing the node's displayed colour, opacity and flips
 * to the renderer. Creation from a file or a texture ends in setTexture followed by
 * setTextureRect; the plain create() leaves the sprite without a texture, and draw then does
 * nothing. The sprite holds one reference to its texture, taken in setTexture and given back there
 * or in the destructor.
 */
#include "engine/Sprite.h"

#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

Sprite::Sprite() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Sprite::~Sprite() {
    if (_texture) _texture->release();
}

Sprite* Sprite::create() {
    return makeAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    return makeAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return makeAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    return makeAutoreleasedWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

bool Sprite::init() {
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    return t && initWithTexture(t);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    return t && initWithTexture(t, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return false;
    // The order matters: a first texture makes setTexture choose the whole picture, and the
    // requested rect must then replace it.
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // A non-empty rect survives a change from one texture to another, so pictures with the same
    // layout can be swapped. After a null texture the next one starts with its full area again.
    bool hadRect = _texture && _rect.size.width > 0 && _rect.size.height > 0;
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    if (texture && !hadRect) setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
}

// Unlike the pointer overload, this resets the rect to the whole picture. If the file can't be
// loaded, the old texture and rect stay.
void Sprite::setTexture(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return;
    setTexture(t);
    setTextureRect(Rect(Vec2::ZERO, t->getContentSize()));
}

// Also resizes the node to the rect, so a custom content size has to be set after this call.
void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!_texture || _displayedOpacity == 0 || _rect.size.width <= 0 || _rect.size.height <= 0) return;
    renderer->drawTexture(_texture, _rect, _contentSize, transform,
                          Color4B(_displayedColor, _displayedOpacity), _flipX, _flipY);
}

} // namespace engine
