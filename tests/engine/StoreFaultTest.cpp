// What a disk does to a store: damage to any part of the file, a salvage or a
// save cut off by a kill or a power cut, a full disk, a read-only folder. In
// none of them may the saved values be lost, or more than the last save.
#include "EngineFixture.h"
#include "FaultVfs.h"
#include "StoreDamage.h"

#include "engine/KeyValueStore.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace engine;
using storedamage::sql;
namespace fs = std::filesystem;

namespace {

// A save-sized value with a marker in it that damage can be aimed at.
std::vector<uint8_t> record(int n) {
    std::vector<uint8_t> v(2424);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint8_t(i * 13 + n);
    std::string marker = "MONEY" + std::to_string(n);
    std::copy(marker.begin(), marker.end(), v.begin() + 8);
    return v;
}

void save(KeyValueStore& kv, int n) {
    kv.setIntegerForKey("version", 9);
    kv.setIntegerForKey("saves", n);
    kv.setDataForKey("savedata", record(n));
}

// Which save the store holds: n when its values are all save n's, else -1.
int heldSave(KeyValueStore& kv) {
    int n = kv.getIntegerForKey("saves", -1);
    if (n < 0 || kv.getIntegerForKey("version") != 9 || kv.getDataForKey("savedata") != record(n)) return -1;
    return n;
}

class StoreFaultTest : public EngineFixture {
protected:
    // A store whose last two flushes were saves 1 and 2.
    std::string savedStore(const std::string& name) {
        std::string dir = tempDir() + "/" + name;
        fs::create_directories(dir);
        std::string path = dir + "/store.sqlite";
        KeyValueStore kv;
        EXPECT_TRUE(kv.open(path));
        for (int n = 1; n <= 2; ++n) {
            save(kv, n);
            EXPECT_TRUE(kv.flush());
        }
        kv.close();
        return path;
    }
};

} // namespace

// Each kind of damage that once cost the save; every one must give save 2 back
// with a line saying what was found, and a file that takes the next save.
TEST_F(StoreFaultTest, DamageAnywhereGivesTheSaveBack) {
    using Damage = std::function<void(const std::string& path)>;
    auto pokeText = [](const char* text, int from, char byte) {
        return [=](const std::string& path) {
            long at = storedamage::find(path, text, from);
            ASSERT_GE(at, 0) << text;
            storedamage::poke(path, at, byte);
        };
    };
    struct Case {
        const char* name;
        Damage damage;
        const char* line;
    } cases[] = {
        // A lookup would fail on every start: no such column.
        {"the schema's column name", pokeText("type INTEGER", 0, 'x'), "damaged database"},
        // "unsupported file format" at once, on every start.
        {"the header's schema format number", [](auto& path) { storedamage::poke(path, 47, char(0xFB)); },
         "damaged database"},
        // SQLite then opens the file for reading only, and every save fails.
        {"the header's write version", [](auto& path) { storedamage::poke(path, 18, char(0xFE)); },
         "can be read but not written"},
        {"the value's type tag",
         [](auto& path) { sql(path, "UPDATE kv SET type = -4 WHERE key = 'savedata'"); },
         "generation 2 taken"},
        {"the version's value",
         [](auto& path) { sql(path, "UPDATE kv SET value = -10 WHERE key = 'version'"); },
         "generation 2 taken"},
        {"one byte inside the record", pokeText("MONEY2", 0, 'N'), "generation 2 taken"},
        {"the file gone, generations beside it", [](auto& path) { fs::remove(path); }, "no database file"},
        {"the newest generation damaged as well as the record",
         [&](auto& path) {
             pokeText("MONEY2", 0, 'N')(path);
             storedamage::poke(path + ".gen1", 40, 'x');
         },
         "the one before the newest"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = savedStore(std::to_string(&c - cases));
        c.damage(path);
        _lines.clear();
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(kv.getPath(), path);
        // The newest that checks out; only a damaged newest generation costs the last save.
        EXPECT_EQ(heldSave(kv), std::string(c.name).find("newest") == std::string::npos ? 2 : 1);
        EXPECT_TRUE(logged(c.line)) << (logLines().empty() ? "" : logLines()[0]);
        EXPECT_EQ(logLines().size(), 1u);
        save(kv, 3);
        EXPECT_TRUE(kv.flush());
        kv.close();
        _lines.clear();
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(heldSave(kv), 3);
        EXPECT_TRUE(logLines().empty()) << logLines()[0];
    }
}

// A salvage cut off by a kill after any of its syncs, or an older build's cut
// off between moving the damaged file aside and writing the new one.
TEST_F(StoreFaultTest, ASalvageCutShortGivesTheSaveBack) {
    for (bool generations : {true, false}) {
        SCOPED_TRACE(generations ? "with generations" : "without them");
        bool finished = false;
        for (int killAt = 1; !finished && killAt < 100; ++killAt) {
            SCOPED_TRACE("killed after sync " + std::to_string(killAt));
            std::string path = savedStore("kill" + std::to_string(killAt) + (generations ? "g" : ""));
            if (!generations) {
                fs::remove(path + ".gen0");
                fs::remove(path + ".gen1");
            }
            // Damage in the key index: the rows are all there for the salvage to find.
            long at = storedamage::find(path, "saves", storedamage::indexPageOffset(path));
            ASSERT_GE(at, 0);
            storedamage::poke(path, at, 'S');
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                FaultVfs vfs;
                vfs.afterSync = [killAt](int syncs) {
                    if (syncs == killAt) _exit(9);
                };
                KeyValueStore kv;
                kv.open(path);
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            finished = WEXITSTATUS(status) == 0;
            KeyValueStore kv;
            ASSERT_TRUE(kv.open(path));
            EXPECT_EQ(heldSave(kv), 2);
        }
        EXPECT_TRUE(finished);
    }
    // What an older build's salvage left when cut off: the damaged file moved aside, no new one.
    std::string path = savedStore("aside");
    fs::remove(path + ".gen0");
    fs::remove(path + ".gen1");
    fs::rename(path, path + ".corrupt");
    _lines.clear();
    KeyValueStore kv;
    ASSERT_TRUE(kv.open(path));
    EXPECT_EQ(heldSave(kv), 2);
    EXPECT_TRUE(logged("recovered (" + path + ".corrupt)"));
}

// The power goes at a sync of a save, or anywhere between two: what is on the
// disk then is each file as of its last sync, or that with the writes after it
// and the last sector torn. Every such disk must give back the save or the one before.
TEST_F(StoreFaultTest, APowerCutDuringASaveLosesAtMostThatSave) {
    std::mt19937 rng(20261225);
    int cuts = 0, newest = 0;
    for (int round = 0; round < 3; ++round) {
        std::string path = savedStore("cut" + std::to_string(round));
        std::string dir = fs::path(path).parent_path().string();
        FaultVfs::Files before = FaultVfs::snapshot(dir);
        std::vector<FaultVfs::Op> ops;
        {
            FaultVfs vfs;
            KeyValueStore kv;
            ASSERT_TRUE(kv.open(path));
            before = FaultVfs::snapshot(dir);
            vfs.recording = true;
            save(kv, 3);
            ASSERT_TRUE(kv.flush());
            vfs.recording = false;
            ops = vfs.ops;
            kv.close();
        }
        std::vector<size_t> points;
        for (size_t i = 0; i < ops.size(); ++i)
            if (ops[i].kind == FaultVfs::Op::SYNC) {
                points.push_back(i);
                points.push_back(i + 1);
            }
        for (int k = 0; k < 8; ++k)
            points.push_back(std::uniform_int_distribution<size_t>(0, ops.size())(rng));
        points.push_back(ops.size());
        ASSERT_GE(points.size(), 8u) << "a save with hardly a sync";
        for (size_t cut : points) {
            for (bool tear : {false, true}) {
                SCOPED_TRACE("cut before op " + std::to_string(cut) + " of " + std::to_string(ops.size()) +
                             (tear ? ", last sector torn" : ""));
                FaultVfs::restore(dir, FaultVfs::afterCut(before, ops, cut, tear));
                KeyValueStore kv;
                ASSERT_TRUE(kv.open(path));
                EXPECT_EQ(kv.getPath(), path);
                int held = heldSave(kv);
                EXPECT_TRUE(held == 3 || held == 2) << "holds save " << held;
                ++cuts;
                newest += held == 3;
                kv.close();
            }
        }
        // All of it on the disk: the save itself.
        FaultVfs::restore(dir, FaultVfs::afterCut(before, ops, ops.size() + 1, false));
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(heldSave(kv), 3);
    }
    // Some cuts fall after the save was whole on the disk, some before.
    EXPECT_GT(newest, 0);
    EXPECT_LT(newest, cuts);
}

// A disk that fills up: the writes stay in memory, the failure is told to the
// platform side, and the next flush, with room again, saves all of it.
TEST_F(StoreFaultTest, AFullDiskKeepsTheWritesForTheNextFlush) {
    std::string path = savedStore("full");
    std::vector<bool> told;
    KeyValueStore::setSaveObserver([&](bool onDisk) { told.push_back(onDisk); });
    {
        FaultVfs vfs;
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(path));
        vfs.diskFull = true;
        save(kv, 3);
        EXPECT_FALSE(kv.flush());
        EXPECT_FALSE(kv.lastFlushReachedDisk());
        EXPECT_EQ(heldSave(kv), 3);
        EXPECT_TRUE(logged("flush failed"));
        vfs.diskFull = false;
        save(kv, 4);
        EXPECT_TRUE(kv.flush());
        EXPECT_TRUE(kv.lastFlushReachedDisk());
        kv.close();
    }
    KeyValueStore::setSaveObserver(nullptr);
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    KeyValueStore kv;
    ASSERT_TRUE(kv.open(path));
    EXPECT_EQ(heldSave(kv), 4);
}

// Each save is checkpointed, so the log stays a few pages long, however many saves.
TEST_F(StoreFaultTest, TheLogStaysSmallOverManySaves) {
    std::string path = savedStore("log");
    KeyValueStore kv;
    ASSERT_TRUE(kv.open(path));
    for (int n = 3; n < 300; ++n) {
        save(kv, n);
        ASSERT_TRUE(kv.flush());
    }
    EXPECT_LT(fs::file_size(path + "-wal"), 100u * 1024);
}

// A folder that can be read but not written, at start: the game is read, never
// a new one; writes are tried again and reach the file once it can be written.
TEST_F(StoreFaultTest, AStoreThatCannotBeWrittenIsRead) {
    for (bool generations : {true, false}) {
        SCOPED_TRACE(generations ? "with generations" : "without them");
        std::string path = savedStore(generations ? "ro-g" : "ro");
        if (!generations) {
            fs::remove(path + ".gen0");
            fs::remove(path + ".gen1");
        }
        _lines.clear();
        FaultVfs vfs;
        vfs.readOnly = true;
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(heldSave(kv), 2);
        EXPECT_TRUE(logged("cannot write"));
        EXPECT_FALSE(kv.lastFlushReachedDisk());
        save(kv, 3);
        EXPECT_FALSE(kv.flush());
        EXPECT_EQ(heldSave(kv), 3);
        vfs.readOnly = false;
        kv.setIntegerForKey("version", 9);
        EXPECT_TRUE(kv.flush());
        EXPECT_TRUE(logged("can be written again"));
        kv.close();
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(heldSave(kv), 3);
    }
}
