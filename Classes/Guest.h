#ifndef GUEST_H
#define GUEST_H

// One guest on one seat, from fading in to having paid and faded out. The
// visit's values live in the seat's entries of the save record and are
// changed there in place, so a visit resumes after any restart. Also holds
// the per-guest lookups the menus use (names, pictures, seat positions).

#include "engine/Types.h"

namespace engine {
class Sprite;
class Texture2D;
} // namespace engine

struct BalloonData;
struct PlayerRecordData;
class BalloonMan;
class GameMan;
class Kexmanager;

// What a guest's step reads besides its own seat, fetched once per frame by the
// guest manager rather than on each of an absence's steps.
struct GuestStepContext {
    GameMan* game;
    PlayerRecordData* record;
    BalloonMan* balloons;
    Kexmanager* kex;

    static GuestStepContext Current();
};

class Guest {
public:
    enum { GUEST_FADE_IN = 0, GUEST_SEATED = 1, GUEST_CHECKOUT = 2, GUEST_FADE_OUT = 3, GUEST_GONE = 4 };
    static constexpr int GUEST_COUNT = 12;
    static constexpr int SEAT_COUNT = 3;
    static constexpr int MAX_FEEL_LEVEL = 3;
    static const int REGULAR_LEVEL_POINTS[3];
    static const float STAY_TIME_LIMIT[4];
    static const engine::Vec2 SEAT_POS[3];
    static const char* const GUEST_FILE_NAMES[48];
    static engine::Texture2D* _texture[4];

    // Holds the sheets for as long as the app runs; only menus show them, so
    // each is decoded when first drawn.
    static void Init();
    static const char* GetName(int g);
    static const char* GetIntro(int g);
    static const char* GetAppear(int g);
    static const char* GetCheck(int g);
    static const char* GetGuestFileName(int g, int feel);
    static engine::Sprite* CreateMainSprite(int g, int feel);
    static engine::Rect GetIndexRect(int g, int level);
    static engine::Sprite* CreateIndexSprite(int g, int level);
    static engine::Sprite* CreateProfileSprite(int g, int level);
    static engine::Sprite* CreateIconSprite(int g);
    static const engine::Vec2* GetPos(int seat);
    static int GetRegularLevel(int points);
    static int GetFeelLevel(int n) { return n / 10; }
    static float GetInterval() { return 10.0f; }

    Guest(int g, int seat);
    virtual ~Guest();

    void InitSeat();
    void InitSprite();
    void Update(float dt) { Update(dt, GuestStepContext::Current()); }
    void Update(float dt, const GuestStepContext& step);
    // Seated with nothing left to say, waiting for his balloons to go or for
    // the stall to let him leave (a notice pending), or waiting for his bill to
    // be taken: each step only moves his clocks, as Wait does, until the
    // frame's balloons or windows change.
    bool IsWaiting(const GuestStepContext& step) const;
    // `seatStatus`: the record's, one per seat.
    void Wait(float dt, int32_t* seatStatus) {
        // At the checkout only the stay counts on.
        if (_status == GUEST_SEATED) *_balloonTimer += dt;
        *_phaseTime += dt;
        seatStatus[_seat] = _status;
    }
    // As `minutes` calls of Wait(60); `after` gives what they make of one clock.
    void WaitMinutes(double minutes, int32_t* seatStatus, float (*after)(float, double)) {
        if (_status == GUEST_SEATED) *_balloonTimer = after(*_balloonTimer, minutes);
        *_phaseTime = after(*_phaseTime, minutes);
        seatStatus[_seat] = _status;
    }
    void SetStatus(int status);
    void Exit();
    bool IsExit() const;
    bool IsTimeUp() const;
    bool IsTerm() const { return _status == GUEST_GONE; }
    const BalloonData* GetNewBalloonData() const;
    // What GetNewBalloonData picks from (at most 64), without the draw.
    int NewBalloonCandidates(const BalloonData* (&kept)[64]) const;
    void CollectBalloon(const BalloonData* data, bool fresh);
    void AddCharge(int n) { *_charge += n; }
    int GetCharge() const { return *_charge; }

    int GetStatus() const { return _status; }
    int GetGuestIndex() const { return _guestIndex; }
    int GetSeat() const { return _seat; }
    int GetFeel() const { return _feelLevel; }
    engine::Sprite* GetSprite() const { return _sprite; }

private:
    // Pictures and eligibility exist for feel levels 0..3; the reward bonus
    // can push a visit past that.
    int ShownFeel() const { return _feelLevel > MAX_FEEL_LEVEL ? MAX_FEEL_LEVEL : _feelLevel; }
    void SetOpacity(float fraction);
    bool IsTimeUp(const PlayerRecordData& r) const;
    void UpdateAll(float dt, const GuestStepContext& step);
    bool IsExit(const PlayerRecordData& r) const { return *_ordersLeft <= 0 || IsTimeUp(r); }

    int _status = GUEST_FADE_IN;
    int _guestIndex;
    float* _phaseTime;
    float* _balloonTimer;
    int _seat;
    int* _ordersLeft;
    int* _talkCount;
    int _feelLevel = 0;
    int* _charge;
    engine::Sprite* _sprite = nullptr;
    const BalloonData* _balloonData;
};

#endif
