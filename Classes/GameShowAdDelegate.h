#ifndef GAME_SHOW_AD_DELEGATE_H
#define GAME_SHOW_AD_DELEGATE_H

// What the menus ask of the scene about ads: show them, hide them.

class GameShowAdDelegate {
public:
    virtual ~GameShowAdDelegate() = default;
    virtual void ShowAd() = 0;
    virtual void HideAd() = 0;
};

#endif
