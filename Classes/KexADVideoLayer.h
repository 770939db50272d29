#ifndef KEX_AD_VIDEO_LAYER_H
#define KEX_AD_VIDEO_LAYER_H

// The reward-video offer: a dimmer over the whole screen that takes every
// touch, the offer picture, and two buttons. Accept sends "ShowVideo"; both
// restart the cooldown and close the layer.

#include "engine/Scene.h"

class KexADVideoLayer : public engine::Layer {
public:
    static KexADVideoLayer* create();
    bool init() override;

    void initLayer();
    void initTouch();
    void initBack();
    void initbtn();

    void Accept();
    void Decline();

    engine::LayerColor* GetDimmer() const { return _dimmer; }

private:
    engine::LayerColor* _dimmer = nullptr;
};

#endif
