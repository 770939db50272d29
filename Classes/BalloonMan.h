#ifndef BALLOON_MAN_H
#define BALLOON_MAN_H

// Keeps the live balloons: creates them on a guest's request, pushes crowded
// ones apart, writes the floating ones into the save record every frame so
// they survive a restart, and forwards touches to the balloon under a finger.

#include "engine/Types.h"

#include <vector>

class Balloon;
struct BalloonData;

class BalloonMan {
public:
    static constexpr int MAX_BALLOONS = 30;
    // Squared radius of a balloon's hit circle: 80² + 64².
    static constexpr float HIT_RADIUS_SQ = 80.0f * 80.0f + 64.0f * 64.0f;

    static const BalloonData* GetBalloonDataArray(int g);
    static const BalloonData* GetBalloonData(int id);

    BalloonMan();
    virtual ~BalloonMan();

    void Init();
    void Update(float dt);
    void Add(Balloon* b);
    bool CanAddText() const { return _balloons.size() < size_t(MAX_BALLOONS); }
    Balloon* AddText(int seat, const BalloonData* data, float age);
    // Every balloon of the seat's guest, in any state; kept as a count because a
    // long absence asks it on every step.
    int GetBalloonNum(int seat) const { return seat >= 0 && seat < 3 ? _seatBalloons[seat] : 0; }
    void Touched(const engine::Vec2& point);
    bool IsBusy() const;
    const BalloonData* GetNewBalloonData(int g) const;

    const std::vector<Balloon*>& GetBalloons() const { return _balloons; }

private:
    float _repelDistSq = 4096;
    std::vector<Balloon*> _balloons;
    int _seatBalloons[3] = {};
};

#endif
