#ifndef GUEST_MAN_H
#define GUEST_MAN_H

// The stall's three seats: decides who arrives (by the arrival table and the
// ingredients in the pot), updates the seated guests in steps of at most a
// minute, and deletes those who have paid and gone.

#include <vector>

class Guest;
struct GuestStepContext;
struct PlayerRecordData;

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
    // shorter step, with the same result bit for bit. The same holds for an
    // idle stall (below), which runs as a loop of its own. On unless switched
    // off: then every step runs the whole way (tests hold both against it).
    static void SetSettledShortcut(bool on);
    static bool IsSettledShortcut();
    // One-minute steps run so far by every Update (a shortcut leaves out the
    // settled ones, and an idle stall's are not counted).
    static long StepsRun();
    // In an idle stall (every seated guest waiting, no free seat that anyone
    // could take) a minute only moves the clocks and rolls for arrivals that
    // fail. The rolls of the first so many idle minutes of a frame are made as
    // every step would make them; later idle minutes roll nothing (there is no
    // jump ahead: a roll takes a second word now and then, so how many words a
    // run of rolls takes depends on the words). The random engine is seeded
    // afresh at every start and never saved, so only an absence of more than
    // two years ever differs, and only in the draws after it.
    static constexpr long IDLE_ROLL_MINUTES = 2 * 525960; // two years of 365.25 days

    const std::vector<int>& GetRecentGuests() const { return _recentGuests; }
    float GetAppearTimer() const { return _appearTimer; }
    void SetAppearTimer(float t) { _appearTimer = t; }

private:
    int FreeSeats() const;
    // The rows of the arrival table that could come now; the count.
    int Candidates(const PlayerRecordData& r, const GuestAppearTable* (&out)[12]) const;
    bool IsIdle(const GuestStepContext& step) const;
    // The rest of an idle frame's absence.
    void IdleAway(double rest, const GuestStepContext& step);

    std::vector<int> _recentGuests;
    float _appearTimer = 30.0f;
    Guest* _guests[3] = {nullptr, nullptr, nullptr};
};

#endif
