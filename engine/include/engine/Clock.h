// The platform clock: wall time in seconds and microseconds since the epoch.
// Tests and tools replace it with a settable clock.
#pragma once

#include <cstdint>

namespace engine {

struct WallTime {
    int64_t seconds = 0;
    int64_t microseconds = 0; // 0..999999
    double toSeconds() const { return double(seconds) + double(microseconds) * 1e-6; }
};

class Clock {
public:
    static WallTime now();
    static int64_t nowSeconds() { return now().seconds; }

    // A fixed clock that only moves when told to; for tests and the simulator.
    static void setFixed(double seconds);
    static void advance(double seconds);
    static void useSystem();
    static bool isFixed();

    // Seconds added to whatever the clock reads, fixed or system: a session
    // that skips ahead (time away) or starts at a chosen moment in real time.
    static void setOffset(double seconds);
    static void addOffset(double seconds);
    static double getOffset();
};

} // namespace engine
