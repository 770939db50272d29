#include "Invariants.h"

#include "BalloonMan.h"

#include <cmath>
#include <string>

namespace sim {
namespace {

std::string at(const char* field, int i) {
    return std::string(field) + "[" + std::to_string(i) + "]";
}
std::string at(const char* field, int i, int j) {
    return at(field, i) + "[" + std::to_string(j) + "]";
}

template <size_t N>
std::string flags(const char* field, const uint8_t (&now)[N], const uint8_t (&last)[N], bool haveLast,
                  bool oneWay) {
    for (size_t i = 0; i < N; ++i) {
        if (now[i] > 1) return at(field, int(i)) + " = " + std::to_string(now[i]) + ", not 0 or 1";
        if (oneWay && haveLast && now[i] < last[i]) return at(field, int(i)) + " fell from 1 to 0";
    }
    return {};
}

} // namespace

std::string Invariants::check(const PlayerRecordData& r, int seated, int balloons) {
    std::string e;
    const PlayerRecordData& l = _last;
    if (r.version != 9)
        e = "version = " + std::to_string(r.version);
    else if (r.money < 0 || r.money > 999999999)
        e = "money = " + std::to_string(r.money) + ", outside 0..999999999";
    else if (!(r.potTime >= 0 && r.potTime <= 10800))
        e = "potTime = " + std::to_string(r.potTime) + ", outside [0, 10800]";
    else if (r.foodCount < 6 || r.foodCount > 18)
        e = "foodCount = " + std::to_string(r.foodCount) + ", outside 6..18";
    else if (_haveLast && r.foodCount < l.foodCount)
        e = "foodCount fell from " + std::to_string(l.foodCount) + " to " + std::to_string(r.foodCount);
    else if (r.firstPlay > 1)
        e = "firstPlay = " + std::to_string(r.firstPlay) + ", not 0 or 1";
    else if (_haveLast && r.firstPlay > l.firstPlay)
        e = "firstPlay came back";
    else if (!(e = flags("foodChosen", r.foodChosen, l.foodChosen, _haveLast, false)).empty()) {
    } else if (!(e = flags("foodInPot", r.foodInPot, l.foodInPot, _haveLast, false)).empty()) {
    } else if (!(e = flags("profileSeen", r.profileSeen, l.profileSeen, _haveLast, true)).empty()) {
    } else if (!(e = flags("endingOpen", r.endingOpen, l.endingOpen, _haveLast, true)).empty()) {
    } else if (!(e = flags("ownerLineRead", r.ownerLineRead, l.ownerLineRead, _haveLast, true)).empty()) {
    } else if (seated < 0 || seated > 3) {
        e = "seated guests = " + std::to_string(seated) + ", more than 3";
    } else if (balloons < 0 || balloons > BalloonMan::MAX_BALLOONS) {
        e = "balloons = " + std::to_string(balloons) + ", more than 30";
    }
    for (int g = 0; e.empty() && g < 12; ++g) {
        if (r.guestPoints[g] < -1)
            e = at("guestPoints", g) + " = " + std::to_string(r.guestPoints[g]);
        else if (_haveLast && r.guestPoints[g] < l.guestPoints[g])
            e = at("guestPoints", g) + " fell from " + std::to_string(l.guestPoints[g]) + " to " +
                std::to_string(r.guestPoints[g]);
        for (int t = 0; e.empty() && t < 30; ++t) {
            if (r.textCount[g][t] < 0 || r.textCount[g][t] > 9999)
                e = at("textCount", g, t) + " = " + std::to_string(r.textCount[g][t]) + ", outside 0..9999";
            else if (_haveLast && r.textCount[g][t] < l.textCount[g][t])
                e = at("textCount", g, t) + " fell from " + std::to_string(l.textCount[g][t]) + " to " +
                    std::to_string(r.textCount[g][t]);
            else if (r.textRead[g][t] > 1)
                e = at("textRead", g, t) + " = " + std::to_string(r.textRead[g][t]) + ", not 0 or 1";
            else if (_haveLast && r.textRead[g][t] < l.textRead[g][t])
                e = at("textRead", g, t) + " fell from 1 to 0";
        }
    }
    for (int s = 0; e.empty() && s < 3; ++s) {
        int g = r.seatGuest[s];
        if (g < -1 || g > 11) e = at("seatGuest", s) + " = " + std::to_string(g) + ", outside -1..11";
        for (int o = 0; e.empty() && o < s; ++o)
            if (g >= 0 && r.seatGuest[o] == g)
                e = at("seatGuest", s) + " = guest " + std::to_string(g) + ", seated twice";
        if (e.empty() && g >= 0 && (r.seatStatus[s] < 0 || r.seatStatus[s] > 4))
            e = at("seatStatus", s) + " = " + std::to_string(r.seatStatus[s]) + ", outside 0..4";
        if (e.empty() && g >= 0 && r.seatBill[s] < 0)
            e = at("seatBill", s) + " = " + std::to_string(r.seatBill[s]);
    }
    for (int k = 0; e.empty() && k < 30; ++k) {
        int id = r.balloonDataId[k];
        if (id == 0) continue;
        if (!BalloonMan::GetBalloonData(id))
            e = at("balloonDataId", k) + " = " + std::to_string(id) + ", no such text";
        else if (r.balloonSeat[k] < 0 || r.balloonSeat[k] > 2)
            e = at("balloonSeat", k) + " = " + std::to_string(r.balloonSeat[k]) + ", outside 0..2";
        else if (!(r.balloonAge[k] >= 0) || !std::isfinite(r.balloonAge[k]))
            e = at("balloonAge", k) + " = " + std::to_string(r.balloonAge[k]);
    }
    _last = r;
    _haveLast = true;
    return e;
}

} // namespace sim
