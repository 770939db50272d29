#include "PlayerRecord.h"

#include "GameTexts.h"

#include "engine/KeyValueStore.h"
#include "engine/Log.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

const char* const KEY_VERSION = "version";
const char* const KEY_DATA = "savedata";

const int MONEY_MAX = 999999999;
// Far above anything play reaches, far enough below INT_MAX that counting on cannot overflow.
const int COUNT_MAX = 999999999;
// A text's count stops here.
const int TEXT_COUNT_MAX = 9999;
const float POT_FULL = 10800.0f;
const int FOOD_MIN = 6;
const int FOOD_MAX = 18;
// A regular of the highest level is seated with 10 x 3 + 9 talks; reward
// passes may take the count below zero, so only far below is damage.
const int TALKS_LEFT_MAX = 39;
// 2020-01-01 00:00:00 UTC: no game was saved before it.
const double REAL_TIME_MIN = 1577836800.0;

void assertFailed(const char* message) {
    engine::log("Assert failed: %s", message);
}

bool badTime(float t) {
    return !std::isfinite(t) || t < 0.0f;
}

bool badSignedTime(float t) {
    return !std::isfinite(t) || t < PlayerRecord::NEGATIVE_TIME_MIN;
}

// A balloon id names guest id / 1000 - 1 and snippet id % 1000 of that guest's list.
bool validBalloonId(int32_t id) {
    if (id <= 0) return false;
    int guest = id / 1000 - 1;
    int index = id % 1000;
    return guest >= 0 && guest < GUEST_COUNT && index >= 1 && index < 30 && index < STORY_LIST_LENGTHS[guest];
}

} // namespace

PlayerRecord::PlayerRecord() {
    Reset();
}

PlayerRecord::~PlayerRecord() = default;

PlayerRecord* PlayerRecord::create() {
    PlayerRecord* record = new PlayerRecord();
    record->Load();
    return record;
}

void PlayerRecord::Reset() {
    std::memset(&data, 0, sizeof(data));
    data.version = VERSION;
    data.firstPlay = 1;
    for (int s = 0; s < 3; ++s)
        data.seatGuest[s] = -1;
    for (int i = 0; i < 6; ++i)
        data.foodChosen[i] = 1;
    for (int g = 0; g < 12; ++g)
        data.guestPoints[g] = -1;
    data.foodCount = FOOD_MIN;
}

void PlayerRecord::Load() {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    data.version = store->getIntegerForKey(KEY_VERSION, 0);
    engine::log("load version %d", data.version);
    std::vector<uint8_t> bytes;
    if (data.version != VERSION) {
        // A whole record of this format beside a version that is not its own: the
        // version entry was lost or damaged, not the game. A new game here would
        // overwrite it at the first save. A record of another format says so itself.
        bytes = store->getDataForKey(KEY_DATA);
        int32_t inner = 0;
        if (bytes.size() == sizeof(data)) std::memcpy(&inner, bytes.data(), sizeof(inner));
        if (inner == VERSION) {
            if (data.version == 0)
                engine::log("savedata: no version stored beside a whole record, loading the record");
            else
                engine::log(
                    "savedata: version %d stored beside a whole record of version %d, loading the record",
                    data.version, VERSION);
            data.version = VERSION;
        }
    }
    if (data.version != VERSION) {
        // No game yet, or one of another format: start anew; the next save overwrites it.
        data.version = VERSION;
        return;
    }

    if (bytes.empty()) bytes = store->getDataForKey(KEY_DATA);
    if (bytes.size() != sizeof(data)) assertFailed("savedata size not match!");
    // Never past the record, however much is stored.
    if (!bytes.empty())
        std::memcpy(&data, bytes.data(), bytes.size() < sizeof(data) ? bytes.size() : sizeof(data));
    if (data.version != VERSION) {
        assertFailed("read savedata version not match!");
        // Keep the data, but under the current version, or the next save would
        // file it under a version that the following start throws away.
        data.version = VERSION;
    }
    Repair();
}

void PlayerRecord::Repair() {
    PlayerRecordData& d = data;

    if (d.money < 0 || d.money > MONEY_MAX) {
        int32_t was = d.money;
        d.money = d.money < 0 ? 0 : MONEY_MAX;
        engine::log("savedata: money %d out of range, set to %d", was, d.money);
    }
    if (!std::isfinite(d.potTime) || d.potTime < 0.0f || d.potTime > POT_FULL) {
        double was = d.potTime;
        d.potTime = std::isfinite(d.potTime) && d.potTime > POT_FULL ? POT_FULL : 0.0f;
        engine::log("savedata: potTime %f out of range, set to %f", was, double(d.potTime));
    }
    if (d.foodCount < FOOD_MIN || d.foodCount > FOOD_MAX) {
        int32_t was = d.foodCount;
        d.foodCount = d.foodCount < FOOD_MIN ? FOOD_MIN : FOOD_MAX;
        engine::log("savedata: foodCount %d out of range, set to %d", was, d.foodCount);
    }
    // 0 is "no time yet"; a time before any save would be applied as decades of absence.
    if (!std::isfinite(d.lastRealTime) || d.lastRealTime < 0.0 ||
        (d.lastRealTime > 0.0 && d.lastRealTime < REAL_TIME_MIN)) {
        engine::log("savedata: lastRealTime %g invalid, set to 0 (no absence applied)", d.lastRealTime);
        d.lastRealTime = 0.0;
    }

    for (int g = 0; g < GUEST_COUNT; ++g) {
        for (int i = 0; i < 30; ++i) {
            int32_t& count = d.textCount[g][i];
            if (count < 0 || count > TEXT_COUNT_MAX) {
                int32_t was = count;
                count = count < 0 ? 0 : TEXT_COUNT_MAX;
                engine::log("savedata: guest %d text %d count %d out of range, set to %d", g, i, was, count);
            }
        }
        if (d.guestPoints[g] > COUNT_MAX || d.guestPoints[g] < -1) {
            int32_t was = d.guestPoints[g];
            // A guest with a collected text has come, whatever the points say.
            bool came = false;
            for (int i = 0; i < 30; ++i)
                came = came || d.textCount[g][i] > 0;
            d.guestPoints[g] = was > 0 ? COUNT_MAX : came ? 0 : -1;
            engine::log("savedata: guest %d points %d out of range, set to %d", g, was, d.guestPoints[g]);
        }
    }

    for (int s = 0; s < 3; ++s) {
        if (d.seatGuest[s] < -1 || d.seatGuest[s] >= GUEST_COUNT) {
            engine::log("savedata: seat %d guest %d out of range, seat emptied", s, d.seatGuest[s]);
            d.seatGuest[s] = -1;
        }
        // The other seat words are only read for an occupied seat.
        if (d.seatGuest[s] < 0) continue;
        if (d.seatStatus[s] < 0 || d.seatStatus[s] > 4) {
            engine::log("savedata: seat %d status %d out of range, set to seated", s, d.seatStatus[s]);
            d.seatStatus[s] = 1;
        }
        if (d.seatTalksLeft[s] > TALKS_LEFT_MAX || d.seatTalksLeft[s] < -COUNT_MAX) {
            int32_t was = d.seatTalksLeft[s];
            d.seatTalksLeft[s] = d.seatTalksLeft[s] > 0 ? TALKS_LEFT_MAX : 0;
            engine::log("savedata: seat %d talks left %d out of range, set to %d", s, was,
                        d.seatTalksLeft[s]);
        }
        if (d.seatTalkCount[s] < 0 || d.seatTalkCount[s] > COUNT_MAX) {
            engine::log("savedata: seat %d talk count %d out of range, set to 0", s, d.seatTalkCount[s]);
            d.seatTalkCount[s] = 0;
        }
        // The bill is paid into the money at checkout.
        if (d.seatBill[s] < 0 || d.seatBill[s] > MONEY_MAX) {
            int32_t was = d.seatBill[s];
            d.seatBill[s] = d.seatBill[s] < 0 ? 0 : MONEY_MAX;
            engine::log("savedata: seat %d bill %d out of range, set to %d", s, was, d.seatBill[s]);
        }
        if (badTime(d.seatPhaseTime[s])) {
            engine::log("savedata: seat %d phase time %f invalid, set to 0", s, double(d.seatPhaseTime[s]));
            d.seatPhaseTime[s] = 0.0f;
        }
        if (badSignedTime(d.seatTalkTimer[s])) {
            engine::log("savedata: seat %d talk timer %f invalid, set to 0", s, double(d.seatTalkTimer[s]));
            d.seatTalkTimer[s] = 0.0f;
        }
    }

    for (int i = 0; i < 30; ++i) {
        if (d.balloonDataId[i] == 0) continue;
        if (!validBalloonId(d.balloonDataId[i]) || d.balloonSeat[i] < 0) {
            engine::log("savedata: balloon slot %d (id %d, seat %d) invalid, slot freed", i,
                        d.balloonDataId[i], d.balloonSeat[i]);
            d.balloonDataId[i] = 0;
            continue;
        }
        if (badSignedTime(d.balloonAge[i])) {
            engine::log("savedata: balloon slot %d age %f invalid, set to 0", i, double(d.balloonAge[i]));
            d.balloonAge[i] = 0.0f;
        }
    }
}

void PlayerRecord::Save() {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setIntegerForKey(KEY_VERSION, data.version);
    store->setDataForKey(KEY_DATA, &data, sizeof(data));
    if (store->flush())
        engine::log("save done.");
    else
        engine::log("save failed, kept for the next save.");
}
