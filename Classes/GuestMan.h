#ifndef GUEST_MAN_H
#define GUEST_MAN_H

// The stall's three seats: decides who arrives (by the arrival table and the
// ingredients in the pot), updates the seated guests in steps of at most a
// minute, and deletes those who have paid and gone.

#include <vector>

class Guest;
struct GuestStepContext;

struct GuestAppearTable {
    int guest;
    int favoriteFood[2];
    bool exclusive[12];
    int weight;
};

extern const GuestAppearTable GUEST_APPEAR_TABLE[12];

class GuestMan {
public:
    static constexpr float GUEST_APPEAR_INTERVAL = 60.0f;

    GuestMan();
    virtual ~GuestMan();

    void Init();
    void Destroy();
    void Update(float dt);
    void UpdateImpl(float dt);
    void UpdateImpl(float dt, const GuestStepContext& step);
    int GetAppearGuestNumber(int freeSeats);
    void Exit(int seat);
    bool IsGuestExist(int g) const;
    Guest* GetGuest(int seat) const { return _guests[seat]; }
    static const int* GetFavoriteFood(int g);

    // Once a one-minute step of an absence leaves everything it reads as it was,
    // every later one would too: the rest of the absence is then only its last,
    // shorter step, with the same result bit for bit. On unless switched off
    // (tests hold it against the step-by-step result).
    static void SetSettledShortcut(bool on);
    static bool IsSettledShortcut();
    // One-minute steps run so far by every Update (a shortcut leaves out the settled ones).
    static long StepsRun();

    const std::vector<int>& GetRecentGuests() const { return _recentGuests; }
    float GetAppearTimer() const { return _appearTimer; }
    void SetAppearTimer(float t) { _appearTimer = t; }

private:
    std::vector<int> _recentGuests;
    float _appearTimer = 30.0f;
    Guest* _guests[3] = {nullptr, nullptr, nullptr};
};

#endif
