#ifndef BALLOON_H
#define BALLOON_H

// One snippet floating over the stall: a balloon picture with the teaser on it.
// It rises from above its guest, drifts in random nudges inside the floating
// area, spoils after twelve hours, and when touched pays its guest and flies
// off to the bottom right. The balloon manager owns and updates balloons.

#include "engine/Types.h"

namespace engine {
class Label;
class Sprite;
} // namespace engine

struct BalloonData;

class Balloon {
public:
    enum { BALLOON_FLOATING = 1, BALLOON_COLLECTING = 3, BALLOON_TERM = 4 };
    static constexpr float FLOAT_INTERVAL = 0.9f;
    static constexpr float DISPOSE_TIME = 1.0f;
    static constexpr float SPOIL_TIME = 43200.0f;
    static const char* const BALLOON_IMAGES[7];
    static const char* const SPOILED_IMAGE;

    static void Init(const engine::Rect& range);
    static Balloon* create(const BalloonData* data, int seat);
    static const char* GetIndex(int id);
    static const char* GetTitle(int id);
    static const char* GetText(int id);

    virtual ~Balloon();

    void Update(float dt);
    void setPosition(const engine::Vec2& p);
    void Touched();
    bool IsTerm() const { return _state == BALLOON_TERM; }

    const BalloonData* GetData() const { return _data; }
    const engine::Vec2& GetPos() const { return _pos; }
    float GetAge() const { return _age; }
    void SetAge(float age) { _age = age; }
    int GetState() const { return _state; }
    int GetSeat() const { return _seat; }
    engine::Vec2& Velocity() { return _velocity; }
    engine::Sprite* GetSprite() const { return _sprite; }
    engine::Label* GetLabel() const { return _label; }

    static const engine::Rect& GetRange() { return _range; }

private:
    Balloon() = default;
    void MoveNodes();

    const BalloonData* _data = nullptr;
    engine::Vec2 _pos;
    float _age = 0;
    int _state = BALLOON_FLOATING;
    int _seat = 0;
    engine::Sprite* _sprite = nullptr;
    engine::Label* _label = nullptr;
    engine::Vec2 _velocity;

    static engine::Rect _range;
    static float _initVelo;
    static engine::Vec2 _dispose;
    static int _addBalloonLoopCount;
};

#endif
