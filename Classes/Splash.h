#ifndef SPLASH_H
#define SPLASH_H

// The first scene: the maker's logo for one second or until a touch, then the
// picture sheets are loaded, the jingle plays and the title fades in.

#include "engine/Scene.h"

class Splash : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Splash* create();

    bool init() override;
    void timeout(float dt);
    void gotoNextScene();

    bool HasLeft() const { return _left; }

private:
    bool _left = false;
};

#endif
