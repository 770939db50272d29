#ifndef PLAYER_RECORD_H
#define PLAYER_RECORD_H

// The whole saved game as one fixed 2424-byte record. The layout below is the
// save format: it is written to the key-value store exactly as it lies in
// memory (little-endian, natural alignment), so every field keeps its offset.
// Other classes read and write the fields in place through
// GameMan::GetPlayerRecord(); Save() writes the record in one piece.

#include <cstddef>
#include <cstdint>

struct PlayerRecordData {
    int32_t version;
    // set until the first-start help is closed
    uint8_t firstPlay;
    uint8_t padding0[3];
    int32_t money;
    // seconds of oden left; a full pot is 10800
    float potTime;

    // counter seats 0..2; seatGuest -1 = empty
    int32_t seatGuest[3];
    int32_t seatStatus[3];
    int32_t seatTalksLeft[3];
    int32_t seatTalkCount[3];
    float seatPhaseTime[3];
    float seatTalkTimer[3];
    int32_t seatBill[3];

    // by ingredient index 0..17
    uint8_t foodChosen[18];
    uint8_t foodInPot[18];

    // floating balloons; id 0 = free slot
    int32_t balloonDataId[30];
    int32_t balloonSeat[30];
    float balloonAge[30];

    // -1 = the guest has never come
    int32_t guestPoints[12];
    int32_t textCount[12][30];
    // ingredients 0..foodCount-1 are available
    int32_t foodCount;
    uint8_t profileSeen[12];
    uint8_t endingOpen[12];
    uint8_t textRead[12][30];
    // owner line n is entry n-1
    uint8_t ownerLineRead[40];
    uint8_t padding1[4];
    // wall clock of the last frame, seconds since the epoch; 0 = none yet
    double lastRealTime;
};

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE 754 floats expected");
static_assert(offsetof(PlayerRecordData, version) == 0x000, "version");
static_assert(offsetof(PlayerRecordData, firstPlay) == 0x004, "firstPlay");
static_assert(offsetof(PlayerRecordData, money) == 0x008, "money");
static_assert(offsetof(PlayerRecordData, potTime) == 0x00C, "potTime");
static_assert(offsetof(PlayerRecordData, seatGuest) == 0x010, "seatGuest");
static_assert(offsetof(PlayerRecordData, seatStatus) == 0x01C, "seatStatus");
static_assert(offsetof(PlayerRecordData, seatTalksLeft) == 0x028, "seatTalksLeft");
static_assert(offsetof(PlayerRecordData, seatTalkCount) == 0x034, "seatTalkCount");
static_assert(offsetof(PlayerRecordData, seatPhaseTime) == 0x040, "seatPhaseTime");
static_assert(offsetof(PlayerRecordData, seatTalkTimer) == 0x04C, "seatTalkTimer");
static_assert(offsetof(PlayerRecordData, seatBill) == 0x058, "seatBill");
static_assert(offsetof(PlayerRecordData, foodChosen) == 0x064, "foodChosen");
static_assert(offsetof(PlayerRecordData, foodInPot) == 0x076, "foodInPot");
static_assert(offsetof(PlayerRecordData, balloonDataId) == 0x088, "balloonDataId");
static_assert(offsetof(PlayerRecordData, balloonSeat) == 0x100, "balloonSeat");
static_assert(offsetof(PlayerRecordData, balloonAge) == 0x178, "balloonAge");
static_assert(offsetof(PlayerRecordData, guestPoints) == 0x1F0, "guestPoints");
static_assert(offsetof(PlayerRecordData, textCount) == 0x220, "textCount");
static_assert(offsetof(PlayerRecordData, foodCount) == 0x7C0, "foodCount");
static_assert(offsetof(PlayerRecordData, profileSeen) == 0x7C4, "profileSeen");
static_assert(offsetof(PlayerRecordData, endingOpen) == 0x7D0, "endingOpen");
static_assert(offsetof(PlayerRecordData, textRead) == 0x7DC, "textRead");
static_assert(offsetof(PlayerRecordData, ownerLineRead) == 0x944, "ownerLineRead");
static_assert(offsetof(PlayerRecordData, lastRealTime) == 0x970, "lastRealTime");
static_assert(sizeof(PlayerRecordData) == 2424, "the save record is 2424 bytes");

class PlayerRecord {
public:
    static const int VERSION = 9;
    static const int DATA_SIZE = 2424;
    // Catch-up and reward passes start balloon ages and drive talk timers below
    // zero, by a few hundred seconds at most; no visit lasts longer than this.
    static constexpr float NEGATIVE_TIME_MIN = -10800.0f;

    // A new game's record, then whatever the store holds loaded over it.
    static PlayerRecord* create();
    virtual ~PlayerRecord();

    void Load();
    void Save();

    PlayerRecordData data;

private:
    PlayerRecord();
    void Reset();
    // Makes values that index tables safe; the rest is kept.
    void Repair();
};

#endif
