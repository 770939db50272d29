// A nine-slice sprite: a picture cut into a 3 × 3 grid by its cap insets, drawn
// at any size by keeping the corners as they are, stretching the edges along
// their length and the centre both ways.
//
//   auto* bg = Scale9Sprite::create("system/btn01.png");   // insets: a third of each side (whole pixels)
//   bg->setPreferredSize(Size(300, 90));
//
// The cap insets are the centre piece as a rectangle in the sprite rectangle's
// own pixels (origin top-left). Insets covering the whole rectangle make the
// whole picture the centre, so it simply stretches. When the size is smaller
// than the two caps of an axis, the caps shrink in proportion and the middle
// disappears. Opacity and colour tint every piece.
#pragma once

#include "engine/Node.h"

#include <string>

namespace engine {

class Texture2D;

class Scale9Sprite : public Node {
public:
    // Null (and one log line) when the picture cannot be loaded.
    static Scale9Sprite* create(const std::string& file);
    // rect: the part of the picture used (Rect::ZERO: all of it); capInsets: Rect::ZERO for thirds.
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& rect = Rect::ZERO,
                                           const Rect& capInsets = Rect::ZERO);

    bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);

    // The size it is drawn at; the same as setContentSize.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return _contentSize; }
    void setContentSize(const Size& size) override;
    // The size of the sprite rectangle.
    const Size& getOriginalSize() const { return _rect.size; }

    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return _insets; }
    Texture2D* getTexture() const { return _texture; }
    const Rect& getSpriteRect() const { return _rect; }

    // One piece of the grid: the texture's pixels and where they go in local space.
    struct Piece {
        Rect src;
        Rect dst;
    };
    // The non-empty pieces at the current size, bottom row first, left to right.
    std::vector<Piece> pieces() const;

    void draw(Renderer* renderer, const AffineTransform& transform) override;

    Scale9Sprite();

protected:
    ~Scale9Sprite() override;

private:
    Texture2D* _texture = nullptr;
    Rect _rect;
    Rect _insets;
    // What draw() uses; rebuilt when the size, rectangle or insets change.
    std::vector<Piece> _pieces;
    bool _piecesStale = true;
};

} // namespace engine
