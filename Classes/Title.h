#ifndef TITLE_H
#define TITLE_H

// The title screen: the title picture fades in, then a blinking prompt; a
// touch starts the game scene. The back key opens a quit question over it.
// When the platform has switched the tap-tap promotion on, its picture sits
// at the lower right and a touch on it is reported instead.

#include "engine/Scene.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Node;
class Ref;
class Sprite;
class Touch;
enum class KeyCode;
enum class ControlEvent : unsigned;
} // namespace engine

class Title : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Title* create();
    // Starts decoding the title's pictures in the background (see TextureCache::prefetch).
    static void Prefetch();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    virtual void adBaseIntestitialClosed();

    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);
    void ButtonYesHandler(engine::Ref* sender, engine::ControlEvent event);
    void ButtonNoHandler(engine::Ref* sender, engine::ControlEvent event);
    bool onTouchBeganReturnTitle(engine::Touch* touch, engine::Event* event);
    void startGameHandler(engine::Ref* sender, engine::Event* event);

    engine::Sprite* GetTapTap() const { return _taptap; }
    engine::Node* GetExitLayer() const { return _exitLayer; }
    bool IsStartable() const { return _touchListener != nullptr; }
    bool IsStarting() const { return _starting; }
    // The tap-tap picture's rectangle, in the layer's units.
    engine::Rect GetTapTapRect() const;

private:
    void Build();
    void TitleShown();

    engine::Sprite* _taptap = nullptr;
    engine::Node* _exitLayer = nullptr;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    bool _built = false;
    bool _starting = false;
};

#endif
