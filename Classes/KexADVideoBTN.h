#ifndef KEX_AD_VIDEO_BTN_H
#define KEX_AD_VIDEO_BTN_H

// The reward-video offer button: slides in from the right edge by its own
// width at 90 units a second, stays 120 s, slides out and restarts the
// cooldown. A tap on it opens the offer layer and sends it back out.

#include "engine/Node.h"
#include "engine/Types.h"

namespace engine {
class Sprite;
class Touch;
} // namespace engine

class KexADVideoBTN : public engine::Node {
public:
    static KexADVideoBTN* create();
    bool init() override;

    void Kex_Update(float dt);
    void onTouchEnded(engine::Touch* touch);
    static engine::Rect GetSpriteRect(engine::Sprite* sprite, float sx, float sy);

    static constexpr float SPEED = 90.0f;

    bool IsSlidingIn() const { return _slidingIn; }
    bool IsTouchable() const { return _touchable; }
    bool IsLeaving() const { return _leaving; }
    float GetTravelled() const { return _travelled; }
    float GetShownTime() const { return _shownTime; }
    engine::Sprite* GetPicture() const { return _picture; }

private:
    bool _slidingIn = true;
    bool _touchable = true;
    bool _leaving = false;
    engine::Size _pictureSize;
    float _travelled = 0;
    float _showLimit = 120.0f;
    float _shownTime = 0;
    float _topY = 890.0f;
    engine::Sprite* _picture = nullptr;
};

#endif
