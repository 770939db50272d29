// The player model: during a visit it looks at the screen every tenth of a
// second and does what a casual player does, by touches and the back key only.
// It takes every bill, closes every announcement, ending and the credits after
// reading them, pages through the first-start help, restocks by its policy,
// and taps the balloons after its reaction delay (swiping where three or more
// hang in a row), sometimes missing one.
#pragma once

#include "GameDriver.h"
#include "Options.h"
#include "Screen.h"

#include <map>
#include <random>

namespace sim {

struct VisitActions {
    int taps = 0; // taps aimed at balloons
    int swipes = 0;
    int missed = 0;    // taps that landed beside their balloon
    int bills = 0;     // checkouts taken
    int notices = 0;   // announcements closed
    int endings = 0;   // endings closed
    int purchases = 0; // pots bought
    int videos = 0;    // offers accepted
};

class Player {
public:
    Player(const ModelOptions& model, uint32_t seed);
    // Plays until `frames` frames have run (an action under way is finished).
    VisitActions playVisit(GameDriver& game, int64_t frames);

private:
    enum class Step { WAIT, ACTED };
    Step act(GameDriver& game, const Screen& s, VisitActions& a);
    bool dueBalloons(const Screen& s, int64_t now, std::vector<const BalloonSight*>& due);
    bool wantsRestock(const Screen& s) const;
    void chooseSelection(bool out[18]) const;
    bool restock(GameDriver& game, VisitActions& a);
    // Frames since the current modal (ending, notice, credits...) was first seen.
    int64_t seenFor(int kind, int64_t now);
    double draw(double lo, double hi);

    ModelOptions _m;
    std::mt19937 _rng;
    struct Seen {
        int64_t firstFrame;
        int64_t delay;
    };
    std::map<const void*, Seen> _balloons;
    int _modalKind = 0;
    int64_t _modalSince = 0;
    bool _restockedThisVisit = false;
    int _lastFailedMoney = -1;
};

} // namespace sim
