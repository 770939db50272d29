#ifndef GAME_SCENE_H
#define GAME_SCENE_H

// The scene the game is played in: the stall's background, the menu buttons,
// the settings button and the quit question; the game manager builds the rest
// and is driven from here every frame. Built once its entering fade is over.
//
//   director->replaceScene(createTransitionFade(0.5f, GameScene::createScene()));

#include "GameShowAdDelegate.h"

#include "engine/Scene.h"

namespace engine {
class ControlButton;
class DrawNode;
class Event;
class Ref;
class Sprite;
class Touch;
enum class KeyCode;
enum class ControlEvent : unsigned;
} // namespace engine

class FontWindow;

class GameScene : public engine::Layer, public GameShowAdDelegate {
public:
    static engine::Scene* createScene();
    static GameScene* create();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    void ShowAd() override {}
    void HideAd() override {}

    void Button01Handler(engine::Ref* sender, engine::ControlEvent event);
    void Button02Handler(engine::Ref* sender, engine::ControlEvent event);
    void Button03Handler(engine::Ref* sender, engine::ControlEvent event);
    void Button04Handler(engine::Ref* sender, engine::ControlEvent event);
    void ButtonSettingHandler(engine::Ref* sender, engine::ControlEvent event);
    void ButtonYesHandler(engine::Ref* sender, engine::ControlEvent event);
    void ButtonNoHandler(engine::Ref* sender, engine::ControlEvent event);
    bool onTouchBeganBG(engine::Touch* touch, engine::Event* event);
    void onTouchMovedBG(engine::Touch* touch, engine::Event* event);
    bool onTouchBeganReturnTitle(engine::Touch* touch, engine::Event* event);

    bool IsBuilt() const { return _built; }
    engine::Sprite* GetCaution() const { return caution; }
    engine::DrawNode* GetExitOverlay() const { return exitOverlay; }
    // The y of the menu button row, in the layer's units.
    int GetButtonRowY() const { return _buttonY; }

    static constexpr int EXIT_Z = 2000;
    // Above the offer button and layer, so the question covers them.
    static constexpr int EXIT_Z_SHOWN = 10000;

protected:
    ~GameScene() override;

private:
    void Build();
    void ShowExit(bool shown);

    engine::Sprite* caution = nullptr;
    engine::DrawNode* exitOverlay = nullptr;
    FontWindow* _exitWindow = nullptr;
    bool _built = false;
    int _buttonY = 0;
};

#endif
