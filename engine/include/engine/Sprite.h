// A node that draws a rectangle of a texture. Its content size is the size of
// the texture rectangle (pixels, origin at the picture's top-left); its anchor
// is the centre. Colour tint and opacity come from the node's displayed colour
// and opacity; flipping mirrors the picture inside the same rectangle.
//
//   auto* s = Sprite::create("chara/ch4.png", Rect(80, 0, 80, 80));
//   s->setFlippedX(true);
//   s->setTexture("oden/od1_01_02.png");   // new picture, full rectangle
#pragma once

#include "engine/Node.h"

#include <string>

namespace engine {

class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    // Null (and one log line) when the file cannot be loaded.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithFile(const std::string& file, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect);

    // Keeps the texture rectangle, unless the sprite had none yet (then the whole texture).
    void setTexture(Texture2D* texture);
    // Loads through the texture cache and shows the whole picture; an unloadable
    // file logs one line and leaves the sprite as it was.
    void setTexture(const std::string& file);
    Texture2D* getTexture() const { return _texture; }
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return _rect; }

    void setFlippedX(bool flipped) { _flipX = flipped; }
    void setFlippedY(bool flipped) { _flipY = flipped; }
    bool isFlippedX() const { return _flipX; }
    bool isFlippedY() const { return _flipY; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

    Sprite();

protected:
    ~Sprite() override;

private:
    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _flipX = false, _flipY = false;
};

} // namespace engine
