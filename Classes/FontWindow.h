#ifndef FONT_WINDOW_H
#define FONT_WINDOW_H

// The game's one window type: a body picture with optional labels and other
// nodes on a root node, fading in when shown and out when it goes. The owner
// attaches the root to a layer, calls Update every frame and deletes the
// window once IsTerm() reports it has finished.

#include "engine/Types.h"

namespace engine {
class Label;
class Node;
class Sprite;
} // namespace engine

class FontWindow {
public:
    enum { FW_FADE_IN = 0, FW_SHOWN = 1, FW_FADE_OUT = 2, FW_TERM = 3 };
    static constexpr float FADE_TIME = 0.5f;
    // Half the visible width: labels are kept inside -320..320.
    static constexpr float VISIBLE_HALF_WIDTH = 320.0f;

    static FontWindow* create(const char* picture, const char* text, int x, int y, int labelX, int labelY,
                              int labelZ);
    static FontWindow* createWithTail(const char* picture, const char* text, int x, int y, int labelX,
                                      int labelY, int labelZ);
    virtual ~FontWindow();

    engine::Label* AddLabel(const char* text, int x, int y, int z);
    void AddChild(engine::Node* node, int z);
    void OffsetChildren(int dx, int dy);
    void Attach(engine::Node* parent, float z);
    void setPosition(const engine::Vec2& p);
    void SetTerm(float seconds) { _term = seconds; }
    void FadeOut();
    void Update(float dt);
    bool IsTerm() const { return _state == FW_TERM; }
    void DeleteResource();

    engine::Node* GetRoot() const { return _root; }
    engine::Sprite* GetBackground() const { return _background; }
    int GetState() const { return _state; }

private:
    FontWindow() = default;
    void SetChildrenOpacity(int opacity);

    engine::Node* _root = nullptr;
    engine::Sprite* _background = nullptr;
    float _fadeTime = 0;
    float _shownTime = 0;
    float _term = 0;
    int _state = FW_FADE_IN;
};

#endif
