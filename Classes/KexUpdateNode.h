#ifndef KEX_UPDATE_NODE_H
#define KEX_UPDATE_NODE_H

// Counts the reward-video cooldown down every frame while the game scene is
// up; when it has run out, the manager puts the offer button up.

#include "engine/Node.h"

class KexUpdateNode : public engine::Node {
public:
    static KexUpdateNode* create();
    bool init() override;

    void SetCD(float remaining);
    void reStartCD();
    void Kex_Update(float dt);

    float GetLength() const { return _length; }
    float GetElapsed() const { return _elapsed; }

private:
    float _length = 0;
    float _elapsed = 0;
};

#endif
