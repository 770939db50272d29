#ifndef NUMBER_H
#define NUMBER_H

// A non-negative whole number drawn with digit pictures, right-aligned on the
// node's position: the lowest digit's right edge sits at x 0 and higher digits
// grow to the left. Configure all ten digits once, then SetNumber.

#include "engine/Node.h"

#include <vector>

namespace engine {
class Sprite;
class Texture2D;
} // namespace engine

class Number : public engine::Node {
public:
    static Number* create();
    ~Number() override;

    void Init(int d, engine::Texture2D* texture, const engine::Rect& rect);
    void Init(int d, const char* file, const engine::Rect& rect);
    void Init(int d, const char* file);
    void Init(int d, engine::Texture2D* texture);
    void Init(int d, engine::Sprite* sprite);

    engine::Texture2D* GetTexture(int d) const { return _textures[d]; }
    void SetNumber(int value);
    int GetNumber() const { return _value; }
    const std::vector<engine::Sprite*>& GetDigits() const { return _digits; }

private:
    std::vector<engine::Sprite*> _digits;
    int _value = 0;
    bool _ready = false;
    engine::Texture2D* _textures[10] = {};
    engine::Rect _rects[10];
};

#endif
