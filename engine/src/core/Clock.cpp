/*
 * Tells wall time from the system clock, or from a fixed value that moves only on request, and
 * adds an offset in both modes. The state is kept in whole microseconds.
 */
#include "engine/Clock.h"

#include <chrono>
#include <cmath>

namespace engine {

namespace {
bool g_fixed = false;
int64_t g_fixedMicros = 0;
int64_t g_offsetMicros = 0;

int64_t toMicros(double seconds) {
    return int64_t(std::llround(seconds * 1e6));
}
} // namespace

WallTime Clock::now() {
    int64_t us;
    if (g_fixed) {
        us = g_fixedMicros;
    } else {
        using namespace std::chrono;
        us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
    us += g_offsetMicros;
    WallTime t;
    t.seconds = us / 1000000;
    t.microseconds = us % 1000000;
    // Division truncates toward zero, so -1 us first gives 0 s and -1 us; this makes it -1 s and
    // 999999 us.
    if (t.microseconds < 0) {
        t.microseconds += 1000000;
        t.seconds -= 1;
    }
    return t;
}

void Clock::setFixed(double seconds) {
    g_fixed = true;
    g_fixedMicros = toMicros(seconds);
}

void Clock::advance(double seconds) {
    // The first advance freezes the system time. now() includes the offset, which is taken off
    // here or it would count twice.
    if (!g_fixed) setFixed(now().toSeconds() - double(g_offsetMicros) * 1e-6);
    g_fixedMicros += toMicros(seconds);
}

void Clock::useSystem() {
    g_fixed = false;
}

bool Clock::isFixed() {
    return g_fixed;
}

void Clock::setOffset(double seconds) {
    g_offsetMicros = toMicros(seconds);
}

void Clock::addOffset(double seconds) {
    g_offsetMicros += toMicros(seconds);
}

double Clock::getOffset() {
    return double(g_offsetMicros) * 1e-6;
}

} // namespace engine
