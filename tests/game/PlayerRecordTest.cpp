/*
 * Checks how the saved game survives its trip through the key-value store: what a new game looks
 * like, that saved bytes return unchanged, and what a load makes of a wrong version, a wrong size,
 * damaged values or a damaged store. Most tests take one legal record, alter it, put it in the
 * store by hand, load it and compare the whole record byte for byte. The log lines gathered in
 * _lines are the second witness, so they are cleared before the load under test wherever an
 * earlier one could have left a match. Two further tests run the Python save reader as a separate
 * process on store files.
 */
#include "GameFixture.h"
#include "StoreDamage.h"

#include "engine/KeyValueStore.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using engine::KeyValueStore;

namespace {

// Copies the record's raw memory, padding included. Comparing bytes rather than fields also lets a
// NaN equal itself, which == would deny.
std::vector<uint8_t> bytesOf(const PlayerRecordData& d) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&d);
    return std::vector<uint8_t>(p, p + sizeof(d));
}

// A record in which every byte, padding included, differs from a new game's,
// and every value is one a running game could hold.
PlayerRecordData patternedRecord() {
    PlayerRecordData d;
    uint8_t* p = reinterpret_cast<uint8_t*>(&d);
    // The fill comes before the assignments, so padding and the fields not set below hold a known
    // pattern instead of leftovers of the stack.
    for (size_t i = 0; i < sizeof(d); ++i)
        p[i] = uint8_t(i * 7 + 3);
    d.version = 9;
    d.firstPlay = 0;
    d.money = 123456;
    d.potTime = 5400.25f;
    // Seat 1 is empty (-1) and seats 0 and 2 are taken. The damage cases rely on this: they hurt
    // seats 0 and 2, while EmptySeatWordsAreNotJudged uses seat 1.
    int guests[3] = {4, -1, 11};
    for (int s = 0; s < 3; ++s) {
        d.seatGuest[s] = guests[s];
        d.seatStatus[s] = s;
        d.seatTalksLeft[s] = 7 + s;
        d.seatTalkCount[s] = 12 + s;
        d.seatPhaseTime[s] = 30.5f + s;
        d.seatTalkTimer[s] = 2.5f + s;
        d.seatBill[s] = 880 + s;
    }
    for (int i = 0; i < 30; ++i) {
        // Slots 0 to 4 get ids 1001, 2001, 3001, 4001 and 5001; id 0 marks a free slot. A case
        // that damages a balloon has to pick one of the first five.
        d.balloonDataId[i] = i < 5 ? (i + 1) * 1000 + 1 : 0;
        d.balloonSeat[i] = i % 3;
        d.balloonAge[i] = 1.5f * i;
    }
    // Guest 0 gets -1 points and no texts, guest 11 gets 406 points. The largest count is 11 * 331
    // + 29 * 97 = 6454, so every one is below the stop of 9999.
    for (int g = 0; g < 12; ++g) {
        d.guestPoints[g] = g * 37 - 1;
        // Guest 0 has never come; the others' texts stop at 9999.
        for (int i = 0; i < 30; ++i)
            d.textCount[g][i] = g == 0 ? 0 : (g * 331 + i * 97) % 10000;
    }
    d.foodCount = 9;
    // The fraction 0.125 is exact in a double, and the time lies after the start of 2020, below
    // which a load resets it to 0.
    d.lastRealTime = 1.7e9 + 0.125;
    return d;
}

// Writes the version entry and, if given, the record under its own key. With null data an older
// "savedata" stays in the store, so a caller that wants none must delete it first.
void store(int version, const std::vector<uint8_t>* data) {
    auto* kv = KeyValueStore::getInstance();
    kv->setIntegerForKey("version", version);
    if (data) kv->setDataForKey("savedata", *data);
    kv->flush();
}

// The save reader's output lines (stderr too) and its exit status.
int runSaveReader(const std::string& path, std::vector<std::string>& lines) {
    // Debian's interpreter, which the setup installs, when it is there; any python3 otherwise.
    std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    std::string command = python + " " ODEN_SOURCE_DIR "/tools/savereader/savereader.py '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    // The longest line expected is textCount, 360 numbers of at most four digits, which fits. A
    // line longer than the buffer would arrive as several entries.
    char line[8192];
    while (fgets(line, sizeof line, pipe)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        lines.push_back(s);
    }
    // pclose gives a wait status, not an exit code. -1 stands for a reader that could not be
    // started or did not exit by itself, so it can't be mistaken for the codes 0 and 1 the tests
    // expect.
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Builds a record from whatever the open store holds at this moment. The caller owns it, and the
// store is not changed by dropping it.
std::unique_ptr<PlayerRecord> load() {
    return std::unique_ptr<PlayerRecord>(PlayerRecord::create());
}

} // namespace

class PlayerRecordTest : public GameFixture {};

TEST_F(PlayerRecordTest, NewGameOnEmptyStore) {
    auto r = load();
    const PlayerRecordData& d = r->data;
    // A store with no version entry reads as version 0, which together with the missing record
    // means a new game.
    EXPECT_TRUE(logged("load version 0"));
    EXPECT_EQ(d.version, 9);
    EXPECT_EQ(d.firstPlay, 1);
    EXPECT_EQ(d.money, 0);
    EXPECT_EQ(d.potTime, 0.0f);
    EXPECT_EQ(d.foodCount, 6);
    EXPECT_EQ(d.lastRealTime, 0.0);
    // -1 is an empty seat, since 0 is a real guest.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(d.seatGuest[s], -1);
    // The six foods chosen at the start must agree with the foodCount of 6 above; none of them is
    // in the pot yet.
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(d.foodChosen[i], i < 6 ? 1 : 0) << i;
        EXPECT_EQ(d.foodInPot[i], 0) << i;
    }
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(d.balloonDataId[i], 0);
    // -1 says the guest has never come, which differs from having come and earned 0 points.
    for (int g = 0; g < 12; ++g)
        EXPECT_EQ(d.guestPoints[g], -1);
}

// The stored value is the record's memory as it stands, without any conversion, so changing the
// layout of PlayerRecordData changes the save format.
TEST_F(PlayerRecordTest, RoundTripIsBitForBitIncludingPadding) {
    auto r = load();
    r->data = patternedRecord();
    std::vector<uint8_t> saved = bytesOf(r->data);
    r->Save();
    EXPECT_TRUE(logged("save done."));
    EXPECT_EQ(KeyValueStore::getInstance()->getDataForKey("savedata"), saved);

    reopenStore();
    // Drops the lines of the first load, so that the two checks below speak of the second load
    // alone.
    _lines.clear();
    auto again = load();
    EXPECT_TRUE(logged("load version 9"));
    // No such line means that both the size and the version inside the record matched.
    EXPECT_FALSE(logged("Assert failed"));
    EXPECT_EQ(bytesOf(again->data), saved);
}

TEST_F(PlayerRecordTest, OtherVersionGivesNewGameAndNextSaveReplacesIt) {
    PlayerRecordData old = patternedRecord();
    // The version inside the record has to be old too. A whole record that calls itself version 9
    // can be loaded in spite of its version entry, as a later test shows.
    old.version = 8;
    std::vector<uint8_t> oldBytes = bytesOf(old);
    store(8, &oldBytes);

    auto r = load();
    EXPECT_TRUE(logged("load version 8"));
    EXPECT_EQ(r->data.version, 9);
    EXPECT_EQ(r->data.money, 0);
    EXPECT_EQ(r->data.firstPlay, 1);
    // Not converted, not deleted: it is still there until the next save.
    EXPECT_EQ(KeyValueStore::getInstance()->getDataForKey("savedata"), oldBytes);

    // The save replaces both entries, the version and the data, so the next start finds a matching
    // pair.
    r->Save();
    reopenStore();
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey("version"), 9);
    EXPECT_EQ(KeyValueStore::getInstance()->getDataForKey("savedata"), bytesOf(r->data));
}

TEST_F(PlayerRecordTest, StoredDataOfWrongSize) {
    PlayerRecordData saved = patternedRecord();
    std::vector<uint8_t> full = bytesOf(saved);
    // Taken while the store is still empty: it supplies the expected bytes for the part of the
    // record that a short save doesn't cover.
    PlayerRecordData fresh = load()->data;

    struct Case {
        const char* name;
        bool present;
        size_t size;
        // The last double is cut: what is left of it is no time the game could have saved.
        bool timeLost;
    };
    // A whole record is 2424 bytes. 2423 cuts into the last field, and of 3000 only the first 2424
    // may be used.
    const Case cases[] = {
        {"missing", false, 0, false},
        {"short", true, 100, false},
        {"one byte short", true, 2423, true},
        {"long", true, 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // store() leaves the data alone when given null, so without this the "missing" case could
        // find bytes from before.
        KeyValueStore::getInstance()->deleteValueForKey("savedata");
        std::vector<uint8_t> data(full);
        // Cuts the record or lengthens it with 0xEE. Those extra bytes must not show up in the
        // loaded record.
        data.resize(c.size, 0xEE);
        store(9, c.present ? &data : nullptr);
        _lines.clear();

        auto r = load();
        EXPECT_TRUE(logged("Assert failed: savedata size not match!"));
        std::vector<uint8_t> got = bytesOf(r->data);
        std::vector<uint8_t> want = bytesOf(fresh);
        // The bytes present replace the start of the record, the rest stays new.
        size_t copied = c.present ? std::min(c.size, sizeof(PlayerRecordData)) : 0;
        std::copy(full.begin(), full.begin() + copied, want.begin());
        if (c.timeLost) {
            // With one byte missing, seven of the double's eight bytes are loaded and the last
            // stays 0 from the new record. On a little-endian machine that is the top byte, so
            // 1.7e9 turns into a tiny positive number, which the load then mends to 0.
            std::fill(want.begin() + offsetof(PlayerRecordData, lastRealTime), want.end(), 0);
            EXPECT_TRUE(logged("savedata: lastRealTime"));
        }
        EXPECT_EQ(got, want);

        // A save after any of them writes exactly one record.
        r->Save();
        EXPECT_EQ(KeyValueStore::getInstance()->getDataForKey("savedata").size(), sizeof(PlayerRecordData));
    }
}

// The version entry lost or damaged beside a whole record of this format is
// the entry's damage, not an old save.
TEST_F(PlayerRecordTest, AWholeRecordBesideALostOrDamagedVersionIsLoaded) {
    PlayerRecordData saved = patternedRecord();
    std::vector<uint8_t> bytes = bytesOf(saved);
    // The last case flips all bits of the top byte of 9, giving -16777207. The field line is a
    // piece of the log text, not the whole of it.
    struct Case {
        const char* name;
        bool hasVersion;
        int version;
        const char* line;
    } cases[] = {
        {"no version entry", false, 0, "no version stored beside a whole record"},
        {"version -10", true, -10, "version -10 stored beside a whole record of version 9"},
        {"version with a high byte flipped", true, 9 ^ (0xFF << 24), "beside a whole record of version 9"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* kv = KeyValueStore::getInstance();
        // A missing entry and a stored number are separate cases with separate log lines, so the
        // first needs the entry deleted rather than set to 0.
        if (c.hasVersion)
            kv->setIntegerForKey("version", c.version);
        else
            kv->deleteValueForKey("version");
        kv->setDataForKey("savedata", bytes);
        kv->flush();
        _lines.clear();
        auto r = load();
        EXPECT_TRUE(logged(c.line));
        EXPECT_EQ(bytesOf(r->data), bytes);
    }

    // Not a whole record of this format: a new game, the stored bytes left alone.
    for (int version : {0, 8}) {
        // Two ways not to be a whole current record: 2423 bytes that still begin with version 9,
        // and the full 2424 bytes with another version inside.
        for (size_t size : {sizeof(PlayerRecordData) - 1, sizeof(PlayerRecordData)}) {
            std::vector<uint8_t> other = bytes;
            other.resize(size);
            // The record begins with its version, so on a little-endian machine setting byte 0 to
            // 8 turns the 9 into 8.
            if (size == sizeof(PlayerRecordData)) other[0] = 8;
            KeyValueStore::getInstance()->setIntegerForKey("version", version);
            KeyValueStore::getInstance()->setDataForKey("savedata", other);
            KeyValueStore::getInstance()->flush();
            EXPECT_EQ(load()->data.money, 0) << size;
            // Loading alone must not write: the rejected bytes remain until the game saves.
            EXPECT_EQ(KeyValueStore::getInstance()->getDataForKey("savedata"), other);
        }
    }
}

// The opposite damage to the test above: the version entry is right and the record's own version
// is wrong. The entry decides, so the data is kept and the mismatch is only logged.
TEST_F(PlayerRecordTest, InnerVersionMismatchKeepsDataUnderCurrentVersion) {
    PlayerRecordData saved = patternedRecord();
    saved.version = 7;
    std::vector<uint8_t> bytes = bytesOf(saved);
    store(9, &bytes);

    auto r = load();
    EXPECT_TRUE(logged("Assert failed: read savedata version not match!"));
    EXPECT_EQ(r->data.money, saved.money);
    // Saved again, the game must come back on the next start.
    r->Save();
    // The save must have written 9 inside the record instead of the 7 it was loaded with.
    auto again = load();
    EXPECT_EQ(again->data.money, saved.money);
    EXPECT_EQ(again->data.version, 9);
}

TEST_F(PlayerRecordTest, DamagedValuesAreMendedLegalOnesKept) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Edit = std::function<void(PlayerRecordData&)>;
    // The field damage spoils a patterned record and mended, applied on top, gives the expected
    // result. A null line marks a legal value: it has to load unchanged and without any mending
    // line, and its mended does nothing.
    struct Case {
        const char* name;
        Edit damage;
        Edit mended;
        const char* line;
    };
    // Values past an upper limit are mostly cut to it: 39 talks left, 10800 for the pot, 999999999
    // for money, bills and points, 9999 for text counts. Others fall back to a neutral value, such
    // as an empty seat for an unknown guest or status 1 for a status outside 0 to 4. A balloon
    // with a bad seat or id loses only its id, which frees the slot. Cases come in pairs around a
    // limit where possible, so moving a limit means changing both the mended case and the legal
    // one.
    const Case cases[] = {
        {"guest above 11", [](auto& d) { d.seatGuest[0] = 12; }, [](auto& d) { d.seatGuest[0] = -1; },
         "seat 0 guest 12"},
        {"guest below -1", [](auto& d) { d.seatGuest[2] = -7; }, [](auto& d) { d.seatGuest[2] = -1; },
         "seat 2 guest -7"},
        {"seat status", [](auto& d) { d.seatStatus[0] = 99; }, [](auto& d) { d.seatStatus[0] = 1; },
         "seat 0 status 99"},
        {"seat status past gone", [](auto& d) { d.seatStatus[2] = 5; }, [](auto& d) { d.seatStatus[2] = 1; },
         "seat 2 status 5"},
        {"seat status negative", [](auto& d) { d.seatStatus[2] = -1; }, [](auto& d) { d.seatStatus[2] = 1; },
         "seat 2 status -1"},
        {"seat status gone", [](auto& d) { d.seatStatus[0] = 4; }, [](auto&) {}, nullptr},
        {"negative talk count", [](auto& d) { d.seatTalkCount[2] = -3; },
         [](auto& d) { d.seatTalkCount[2] = 0; }, "seat 2 talk count -3"},
        {"phase time NaN", [=](auto& d) { d.seatPhaseTime[0] = nan; },
         [](auto& d) { d.seatPhaseTime[0] = 0; }, "seat 0 phase time"},
        {"talk timer infinite", [=](auto& d) { d.seatTalkTimer[2] = -inf; },
         [](auto& d) { d.seatTalkTimer[2] = 0; }, "seat 2 talk timer"},
        {"talk timer beyond any reward", [](auto& d) { d.seatTalkTimer[0] = -1e9f; },
         [](auto& d) { d.seatTalkTimer[0] = 0; }, "seat 0 talk timer"},
        {"negative balloon seat", [](auto& d) { d.balloonSeat[1] = -1; },
         [](auto& d) { d.balloonDataId[1] = 0; }, "balloon slot 1"},
        {"unknown balloon id", [](auto& d) { d.balloonDataId[2] = 13001; },
         [](auto& d) { d.balloonDataId[2] = 0; }, "balloon slot 2"},
        {"balloon snippet beyond the list", [](auto& d) { d.balloonDataId[3] = 1999; },
         [](auto& d) { d.balloonDataId[3] = 0; }, "balloon slot 3"},
        {"balloon age NaN", [=](auto& d) { d.balloonAge[4] = nan; }, [](auto& d) { d.balloonAge[4] = 0; },
         "balloon slot 4 age"},
        {"balloon age beyond any catch-up", [](auto& d) { d.balloonAge[1] = -1e9f; },
         [](auto& d) { d.balloonAge[1] = 0; }, "balloon slot 1 age"},
        // Values a running game makes: they load as they are.
        {"catch-up balloon ages",
         [](auto& d) {
             // A negative age is legal, so the check can't simply refuse everything below zero.
             // Only an age far outside this range, like the -1e9 above, counts as damage.
             const float ages[5] = {0, -10, -30, -50, -1};
             for (int i = 0; i < 5; ++i)
                 d.balloonAge[i] = ages[i];
         },
         [](auto&) {}, nullptr},
        {"talk timer after a reward", [](auto& d) { d.seatTalkTimer[0] = -195.5f; }, [](auto&) {}, nullptr},
        {"talk timer after a reward and a long one",
         [](auto& d) {
             // Sets two words at once, both legal: the lower limit for a balloon's age must leave
             // room for -251.
             d.seatTalkTimer[2] = -1;
             d.balloonAge[4] = -251;
         },
         [](auto&) {}, nullptr},
        {"foodCount low", [](auto& d) { d.foodCount = 2; }, [](auto& d) { d.foodCount = 6; }, "foodCount 2"},
        {"foodCount high", [](auto& d) { d.foodCount = 40; }, [](auto& d) { d.foodCount = 18; },
         "foodCount 40"},
        {"potTime NaN", [=](auto& d) { d.potTime = nan; }, [](auto& d) { d.potTime = 0; }, "potTime"},
        {"potTime negative", [](auto& d) { d.potTime = -50; }, [](auto& d) { d.potTime = 0; }, "potTime"},
        {"potTime infinite", [=](auto& d) { d.potTime = inf; }, [](auto& d) { d.potTime = 0; }, "potTime"},
        {"potTime over a full pot", [](auto& d) { d.potTime = 1e9f; }, [](auto& d) { d.potTime = 10800; },
         "potTime"},
        {"money negative", [](auto& d) { d.money = -1; }, [](auto& d) { d.money = 0; }, "money -1"},
        {"money too much", [](auto& d) { d.money = 1000000000; }, [](auto& d) { d.money = 999999999; },
         "money 1000000000"},
        {"lastRealTime NaN", [](auto& d) { d.lastRealTime = std::nan(""); },
         [](auto& d) { d.lastRealTime = 0; }, "lastRealTime"},
        {"lastRealTime negative", [](auto& d) { d.lastRealTime = -5; }, [](auto& d) { d.lastRealTime = 0; },
         "lastRealTime"},
        {"lastRealTime a second after the epoch", [](auto& d) { d.lastRealTime = 1.0; },
         [](auto& d) { d.lastRealTime = 0; }, "lastRealTime 1 invalid"},
        {"lastRealTime tiny", [](auto& d) { d.lastRealTime = 1e-300; }, [](auto& d) { d.lastRealTime = 0; },
         "lastRealTime"},
        {"lastRealTime just before 2020", [](auto& d) { d.lastRealTime = 1577836799.5; },
         [](auto& d) { d.lastRealTime = 0; }, "lastRealTime"},
        {"lastRealTime on the first second of 2020", [](auto& d) { d.lastRealTime = 1577836800.0; },
         [](auto&) {}, nullptr},
        {"lastRealTime none yet", [](auto& d) { d.lastRealTime = 0; }, [](auto&) {}, nullptr},
        {"talks left a million", [](auto& d) { d.seatTalksLeft[0] = 1000000; },
         [](auto& d) { d.seatTalksLeft[0] = 39; }, "seat 0 talks left 1000000"},
        {"talks left INT_MAX", [](auto& d) { d.seatTalksLeft[2] = 2147483647; },
         [](auto& d) { d.seatTalksLeft[2] = 39; }, "seat 2 talks left"},
        {"talks left about to underflow", [](auto& d) { d.seatTalksLeft[0] = -2147483647 - 1; },
         [](auto& d) { d.seatTalksLeft[0] = 0; }, "seat 0 talks left"},
        {"talks left of a level-3 regular", [](auto& d) { d.seatTalksLeft[0] = 39; }, [](auto&) {}, nullptr},
        {"talks left after a reward", [](auto& d) { d.seatTalksLeft[2] = -15; }, [](auto&) {}, nullptr},
        {"negative bill", [](auto& d) { d.seatBill[0] = -400; }, [](auto& d) { d.seatBill[0] = 0; },
         "seat 0 bill -400"},
        {"bill past the money limit", [](auto& d) { d.seatBill[2] = 2147483000; },
         [](auto& d) { d.seatBill[2] = 999999999; }, "seat 2 bill"},
        {"talk count about to overflow", [](auto& d) { d.seatTalkCount[0] = 2147483647; },
         [](auto& d) { d.seatTalkCount[0] = 0; }, "seat 0 talk count"},
        {"points about to overflow", [](auto& d) { d.guestPoints[3] = 2147483600; },
         [](auto& d) { d.guestPoints[3] = 999999999; }, "guest 3 points"},
        {"points below none, of a guest with texts", [](auto& d) { d.guestPoints[5] = -50; },
         [](auto& d) { d.guestPoints[5] = 0; }, "guest 5 points -50"},
        {"points below none, of a guest who never came", [](auto& d) { d.guestPoints[0] = -2; },
         [](auto& d) { d.guestPoints[0] = -1; }, "guest 0 points -2"},
        {"text count negative", [](auto& d) { d.textCount[2][5] = -4; },
         [](auto& d) { d.textCount[2][5] = 0; }, "guest 2 text 5 count -4"},
        {"text count past its stop", [](auto& d) { d.textCount[11][29] = 10000; },
         [](auto& d) { d.textCount[11][29] = 9999; }, "guest 11 text 29 count 10000"},
        {"text count at its stop", [](auto& d) { d.textCount[4][0] = 9999; }, [](auto&) {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerRecordData damaged = patternedRecord();
        c.damage(damaged);
        std::vector<uint8_t> bytes = bytesOf(damaged);
        store(9, &bytes);
        _lines.clear();

        auto r = load();
        // Starts from the same pattern and repeats the damage before mending it, so the comparison
        // covers the whole record: a mend that touched a neighbouring field would fail here.
        PlayerRecordData want = patternedRecord();
        c.damage(want);
        c.mended(want);
        EXPECT_EQ(bytesOf(r->data), bytesOf(want));
        // Each damaged value must be reported once and cause no second mend elsewhere; a legal one
        // must not be reported at all. The rfind from position 0 tests for the prefix only.
        int mendLines = 0;
        for (auto& l : _lines)
            if (l.rfind("savedata: ", 0) == 0) ++mendLines;
        EXPECT_EQ(mendLines, c.line ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(logged(c.line));
        }
    }
}

TEST_F(PlayerRecordTest, EmptySeatWordsAreNotJudged) {
    // An empty seat's other words are never read, so they are left alone.
    PlayerRecordData d = patternedRecord();
    // In a taken seat both values would be mended, to 1 and 0. Here seat 1 has guest -1, so they
    // must come back as stored and without a log line.
    d.seatStatus[1] = 1234;
    d.seatTalkCount[1] = -5;
    std::vector<uint8_t> bytes = bytesOf(d);
    store(9, &bytes);
    auto r = load();
    EXPECT_EQ(bytesOf(r->data), bytes);
    EXPECT_FALSE(logged("savedata: "));
}

TEST_F(PlayerRecordTest, SmallReaderReadsWhatTheGameSaved) {
    startGame();
    // The values sit at places where a reader with a wrong offset or array length would show it:
    // the last food, the last text of the last guest, and the final double. Both fractions are
    // exact in binary, so their printed digits are certain.
    record().money = 4321;
    record().potTime = 1234.5f;
    record().seatGuest[1] = 7;
    record().foodInPot[17] = 1;
    record().textCount[11][29] = 9999;
    record().ownerLineRead[31] = 1;
    record().lastRealTime = 1700000000.25;
    game()->Save();

    std::vector<std::string> lines;
    ASSERT_EQ(runSaveReader(storePath(), lines), 0);
    std::map<std::string, std::string> fields;
    for (const std::string& s : lines) {
        // Each line is a name, a space and the values. Cutting at the first space keeps arrays
        // together as one string.
        size_t space = s.find(' ');
        if (space != std::string::npos) fields[s.substr(0, space)] = s.substr(space + 1);
    }

    EXPECT_EQ(fields["stored"], "version 9");
    EXPECT_EQ(fields["version"], "9");
    EXPECT_EQ(fields["firstPlay"], "1");
    EXPECT_EQ(fields["money"], "4321");
    EXPECT_EQ(fields["potTime"], "1234.500000");
    EXPECT_EQ(fields["seatGuest"], "-1 7 -1");
    EXPECT_EQ(fields["foodCount"], "6");
    EXPECT_EQ(fields["foodInPot"].substr(fields["foodInPot"].size() - 3), "0 1");
    // The leading space proves that the last number is 9999 itself and not the end of a longer
    // one.
    EXPECT_EQ(fields["textCount"].substr(fields["textCount"].size() - 5), " 9999");
    // Every flag is one digit and a space, two characters, so flag 31 starts at 62. The 17
    // characters cover flags 31 to 39, which shows that only this one is set there.
    EXPECT_EQ(fields["ownerLineRead"].substr(62, 17), "1 0 0 0 0 0 0 0 0");
    EXPECT_EQ(fields["lastRealTime"], "1700000000.250000");
}

// A store with one damaged byte in its key index still holds the whole save:
// the game must come back, not a new game that overwrites it.
TEST_F(PlayerRecordTest, DamagedKeyIndexKeepsTheSave) {
    PlayerRecordData saved = patternedRecord();
    std::vector<uint8_t> bytes = bytesOf(saved);
    // The damage can come to light in two places: when the store is opened, or at a save after the
    // store was opened and read while still whole.
    for (bool afterOpen : {false, true}) {
        SCOPED_TRACE(afterOpen ? "found by the save" : "found at open");
        // The copy set aside in the first round must not satisfy the check for it in the second.
        std::filesystem::remove(storePath() + ".corrupt");
        store(9, &bytes);
        // Closed before the file is searched and altered from outside.
        KeyValueStore::getInstance()->close();
        long index = storedamage::indexPageOffset(storePath());
        if (afterOpen) {
            ASSERT_TRUE(KeyValueStore::getInstance()->open(storePath()));
            auto r = load();
            // Proves the store was sound up to here, so the damage below is met by the save and
            // not by the load.
            ASSERT_EQ(bytesOf(r->data), bytes);
            storedamage::poke(storePath(), index, char(0xDC));
            storedamage::touch(storePath());
            _lines.clear();
            r->data.money = 777;
            r->Save();
            EXPECT_TRUE(logged("save done."));
        } else {
            // Changes the first letter of the key in the index, so a lookup through the index
            // misses "version" although the row itself is untouched. Taken at face value that
            // would look like a store without a save.
            storedamage::poke(storePath(), storedamage::find(storePath(), "version", index), 'w');
            _lines.clear();
            ASSERT_TRUE(KeyValueStore::getInstance()->open(storePath()));
            EXPECT_EQ(bytesOf(load()->data), bytes);
            EXPECT_TRUE(logged("load version 9"));
        }
        EXPECT_TRUE(logged("moved aside"));
        EXPECT_TRUE(std::filesystem::exists(storePath() + ".corrupt"));

        reopenStore();
        auto again = load();
        // 777 was written by the save that met the damage, so that save must have reached the
        // replacement store. In the other round the old 123456 has to be there.
        EXPECT_EQ(again->data.money, afterOpen ? 777 : saved.money);
        // A field neither round changes: 406 points show that the rest of the record came across
        // as well.
        EXPECT_EQ(again->data.guestPoints[11], saved.guestPoints[11]);
    }
}

TEST_F(PlayerRecordTest, SmallReaderSaysWhyItCannotRead) {
    std::string dir = tempDir();
    { std::ofstream(dir + "/garbage.sqlite") << std::string(5000, 'x'); }
    // A proper database with the expected table, but the record's value is text. The reader has to
    // notice this itself, as SQLite stores such a value without complaint.
    storedamage::sql(dir + "/text.sqlite",
                     "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                     "INSERT INTO kv VALUES('version', 2, 9), ('savedata', 3, 'not bytes')");
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {
        {"missing.sqlite", "no such file"},
        {"garbage.sqlite", "not a readable store (file is not a database)"},
        {"text.sqlite", "savedata is stored as text, not as a record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> lines;
        // Exit status 1 with exactly one line: since stderr is captured as well, a Python
        // traceback would add lines and fail the count.
        EXPECT_EQ(runSaveReader(dir + "/" + c.file, lines), 1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("savereader: ") + dir + "/" + c.file + ": " + c.says);
    }
}
