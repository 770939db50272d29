/*
 * Runs the key-value store against real SQLite files and checks what a later open finds there. The
 * usual path is to write through one store, close it, change the file behind its back with raw SQL
 * or single bytes, then open it again and look at the values, the path and the log. An empty path
 * after a successful open means that the store works in memory only. Tests about process exit and
 * locking fork a child, which reports through its exit status, since a failed expectation in the
 * child would not reach the parent's results. Log lines must be cleared before they are counted.
 */
#include "EngineFixture.h"
#include "StoreDamage.h"

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Platform.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace engine;
using storedamage::sql;
namespace fs = std::filesystem;

namespace {

// Byte i is seed + 31 * i modulo 256, so pattern(3, 1) is 1, 32, 63. As 31 is odd, the bytes
// repeat only after 256 steps, and a shifted or swapped blob shows in a comparison.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 31);
    return v;
}

class StoreTest : public EngineFixture {
protected:
    std::string dbPath() { return tempDir() + "/store.sqlite"; }
};

// What the game leaves in its store: the version and a save record.
void writeGameStore(const std::string& path, const std::vector<uint8_t>& record) {
    KeyValueStore kv;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(kv.open(path));
    kv.setIntegerForKey("version", 9);
    kv.setDataForKey("savedata", record);
    // There is no flush before this, so closing is what puts both values in the file.
    kv.close();
}

} // namespace

TEST_F(StoreTest, EveryTypeSurvivesReopen) {
    std::vector<uint8_t> record = pattern(2424, 7);
    record[5] = 0; // embedded zero bytes are data like any other
    {
        // Nothing closes this store by name: the end of the scope destroys it, and the deletion
        // has to reach the file that way.
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(dbPath()));
        kv.setBoolForKey("bgm", false);
        kv.setBoolForKey("se", true);
        kv.setIntegerForKey("version", 9);
        // The smallest int is written as a difference because 2147483648 alone does not fit an
        // int.
        kv.setIntegerForKey("neg", -2147483647 - 1);
        kv.setDataForKey("savedata", record);
        kv.setDataForKey("empty", std::vector<uint8_t>{});
        kv.setIntegerForKey("gone", 5);
        kv.flush();
        kv.deleteValueForKey("gone");
        // close() flushes the deletion too
    }
    KeyValueStore kv;
    ASSERT_TRUE(kv.open(dbPath()));
    // The defaults given here are the opposite of what was stored, so a lost value cannot pass for
    // a kept one.
    EXPECT_FALSE(kv.getBoolForKey("bgm", true));
    EXPECT_TRUE(kv.getBoolForKey("se", false));
    EXPECT_EQ(kv.getIntegerForKey("version"), 9);
    EXPECT_EQ(kv.getIntegerForKey("neg"), -2147483647 - 1);
    EXPECT_EQ(kv.getDataForKey("savedata"), record);
    EXPECT_TRUE(kv.getDataForKey("empty").empty());
    EXPECT_EQ(kv.getIntegerForKey("gone", -1), -1);
    EXPECT_FALSE(kv.hasPendingWrites());
}

// Each key is read as the types it was not stored with, and must give the caller's default and not
// a converted value. The absent key and the one with quotes go through all three getters.
TEST_F(StoreTest, AbsentOrOtherTypeGivesDefault) {
    KeyValueStore kv;
    ASSERT_TRUE(kv.open(dbPath()));
    kv.setIntegerForKey("n", 1);
    kv.setBoolForKey("b", true);
    kv.setDataForKey("d", pattern(3, 1));
    kv.flush();
    struct Case {
        const char* key;
    } keys[] = {{"n"}, {"b"}, {"d"}, {"absent"}, {"'; DROP TABLE kv; --"}};
    for (auto& c : keys) {
        SCOPED_TRACE(c.key);
        if (std::string(c.key) != "b") {
            // Both defaults are tried, as a getter with a fixed answer would pass one of them.
            EXPECT_TRUE(kv.getBoolForKey(c.key, true));
            EXPECT_FALSE(kv.getBoolForKey(c.key, false));
        }
        if (std::string(c.key) != "n") {
            EXPECT_EQ(kv.getIntegerForKey(c.key, 42), 42);
        }
        if (std::string(c.key) != "d") {
            EXPECT_TRUE(kv.getDataForKey(c.key).empty());
        }
    }
    // A key is data: quotes in it neither break nor change the statement.
    kv.setIntegerForKey("'; DROP TABLE kv; --", 3);
    kv.flush();
    EXPECT_EQ(kv.getIntegerForKey("'; DROP TABLE kv; --"), 3);
    EXPECT_EQ(kv.getIntegerForKey("n"), 1);
}

TEST_F(StoreTest, WritesAreVisibleAtOnceButKeptOnlyByFlush) {
    std::string path = dbPath();
    {
        // The scope closes this store before the fork, because a SQLite connection must not be
        // carried into a child process.
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(path));
        kv.setIntegerForKey("version", 8);
        kv.flush();
    }
    // A child that dies without closing keeps what it flushed and loses the rest.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        KeyValueStore kv;
        kv.open(path);
        kv.setIntegerForKey("version", 9);
        kv.setDataForKey("savedata", pattern(100, 1));
        // Read before the flush, so this shows that pending writes are visible to the getters.
        bool seen = kv.getIntegerForKey("version") == 9 && kv.getDataForKey("savedata").size() == 100;
        kv.flush();
        kv.setIntegerForKey("version", 10);
        kv.setDataForKey("savedata", pattern(50, 2));
        // _exit runs no destructors and no exit handlers, so version 10 and its 50 bytes are never
        // flushed.
        _exit(seen ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "unflushed writes were not visible to reads";

    KeyValueStore kv;
    ASSERT_TRUE(kv.open(path));
    // Not 8 from the first store and not 10 from the unflushed write: the child's one flush
    // decides.
    EXPECT_EQ(kv.getIntegerForKey("version"), 9);
    EXPECT_EQ(kv.getDataForKey("savedata"), pattern(100, 1));
}

TEST_F(StoreTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
    struct Case {
        const char* name;
        // Bytes with zeros in them need the constructor that takes a length; from a plain literal
        // the string would end at the first zero. The second case is 19 + 200 = 219 bytes long.
        std::string bytes;
    } cases[] = {
        {"garbage", std::string(5000, 'x')},
        {"truncated header", std::string("SQLite format 3\0\x10\x00", 19) + std::string(200, '\xff')},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        _lines.clear();
        std::string path = tempDir() + "/" + c.name + ".sqlite";
        { std::ofstream(path, std::ios::binary) << c.bytes; }
        KeyValueStore kv;
        EXPECT_TRUE(kv.open(path));
        // The path is unchanged, so a new file stands in the old place and the store did not fall
        // back to memory.
        EXPECT_EQ(kv.getPath(), path);
        EXPECT_EQ(kv.getIntegerForKey("version", -1), -1);
        ASSERT_TRUE(fs::exists(path + ".corrupt"));
        // The same size as was written shows that the damaged file was kept whole for a later
        // look.
        EXPECT_EQ(fs::file_size(path + ".corrupt"), c.bytes.size());
        EXPECT_EQ(logLines().size(), 1u);
        EXPECT_TRUE(logged("moved aside"));
        // The fresh file works.
        kv.setIntegerForKey("version", 9);
        kv.close();
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(kv.getIntegerForKey("version"), 9);
        kv.close();
        // Damaged again: the first damaged copy is kept.
        { std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes; }
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(fs::file_size(path + ".corrupt"), c.bytes.size());
        // The plain name is taken by the first copy, so the second one gets a number.
        EXPECT_TRUE(fs::exists(path + ".corrupt.1"));
    }
}

TEST_F(StoreTest, DamagedPageInsideValidFileIsCaught) {
    std::string path = dbPath();
    {
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(path));
        // 200 values of 500 bytes make about 100,000 bytes, enough to fill many pages.
        for (int i = 0; i < 200; ++i)
            kv.setDataForKey(("k" + std::to_string(i)).c_str(), pattern(500, uint8_t(i)));
        kv.close();
    }
    // Overwrite the b-tree pages after the header page.
    {
        // Opening for both reading and writing keeps the rest of the file; for writing alone it
        // would be cut to nothing.
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        // The junk covers bytes 4096 to 12287, which leaves the header at the start readable, so
        // the damage shows only further in.
        f.seekp(4096);
        std::string junk(8192, '\x5a');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    KeyValueStore kv;
    EXPECT_TRUE(kv.open(path));
    EXPECT_TRUE(fs::exists(path + ".corrupt"));
    // The pages are lost, the values are not: the generation beside the file has them.
    EXPECT_EQ(kv.getDataForKey("k1"), pattern(500, 1));
    EXPECT_EQ(kv.getDataForKey("k199"), pattern(500, 199));
    EXPECT_TRUE(logged("moved aside"));
}

TEST_F(StoreTest, UnopenableLocationKeepsValuesInMemory) {
    KeyValueStore kv;
    // A directory stands where the file should be; it must not be moved aside.
    std::string path = tempDir() + "/dir.sqlite";
    fs::create_directories(path);
    // Opening succeeds even here, so the game can run on; the empty path is what tells the caller
    // that nothing will be kept.
    EXPECT_TRUE(kv.open(path));
    EXPECT_TRUE(kv.getPath().empty());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
    EXPECT_TRUE(logged("in memory only"));
    kv.setIntegerForKey("version", 9);
    // Kept for the run, but a flush that reached no file is not reported as saved.
    EXPECT_FALSE(kv.flush());
    EXPECT_EQ(kv.getIntegerForKey("version"), 9);
}

TEST_F(StoreTest, SharedInstanceIsFlushedAtNormalExit) {
    std::string dir = tempDir() + "/exit";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FileUtils::getInstance()->setWritablePath(dir);
        // Drops any shared store from before the fork, so that the next call opens one in the new
        // directory.
        KeyValueStore::destroyInstance();
        KeyValueStore::getInstance()->setIntegerForKey("GameTime", 4);
        // Unlike _exit, std::exit runs exit handlers and static destructors. Nothing here flushes,
        // so the value depends on them.
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    KeyValueStore kv;
    // The test never made this directory; it exists only because the child's store needed it.
    ASSERT_TRUE(kv.open(dir + "/store.sqlite"));
    EXPECT_EQ(kv.getIntegerForKey("GameTime"), 4);
}

TEST_F(StoreTest, SharedInstanceLivesInWritableDirectory) {
    FileUtils::getInstance()->setWritablePath(tempDir() + "/data");
    // The shared store picks its path when it is created, so it has to go before the new directory
    // counts.
    KeyValueStore::destroyInstance();
    auto* kv = KeyValueStore::getInstance();
    EXPECT_EQ(kv->getPath(), tempDir() + "/data/store.sqlite");
    kv->setBoolForKey("push", false);
    KeyValueStore::destroyInstance();
    // The true default would show if destroying the instance had not saved the value first.
    EXPECT_FALSE(KeyValueStore::getInstance()->getBoolForKey("push", true));
    // Both shared objects point into this test's temporary folder and are dropped, so that the
    // next test does not inherit it.
    KeyValueStore::destroyInstance();
    FileUtils::destroyInstance();
}

// Damage in the key index, the one part that a lookup needs and a scan of the
// table does not: every value is still there and must come back.
TEST_F(StoreTest, DamagedIndexLosesNoValue) {
    std::vector<uint8_t> record = pattern(2424, 3);
    // The moment at which the store meets the damage: while opening, at the first lookup, or in
    // the middle of a flush.
    enum When { AT_OPEN, ON_READ, ON_SAVE };
    struct Case {
        const char* name;
        When when;
    } cases[] = {
        {"key in the index misspelt, found at open", AT_OPEN},
        {"index page type destroyed after open, found by a read", ON_READ},
        {"index page type destroyed after open, found by a save", ON_SAVE},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = tempDir() + "/" + std::to_string(int(c.when)) + ".sqlite";
        writeGameStore(path, record);
        // Taken while the store is closed; the damage below is aimed at or after this offset, so
        // the table's own copy of the key is not hit.
        long index = storedamage::indexPageOffset(path);
        _lines.clear();

        KeyValueStore kv;
        if (c.when == AT_OPEN) {
            // The 'v' of "version" as the index holds it.
            long at = storedamage::find(path, "version", index);
            ASSERT_GE(at, 0);
            // The index now says "wersion" while the table row still says "version", so the two
            // disagree.
            storedamage::poke(path, at, 'w');
            ASSERT_TRUE(kv.open(path));
        } else {
            ASSERT_TRUE(kv.open(path));
            // The store is already open, so its check at open has passed and the damage is met
            // only by later work.
            storedamage::poke(path, index, char(0xDC));
            storedamage::touch(path);
        }
        std::vector<uint8_t> saved = record;
        if (c.when == ON_SAVE) {
            // One flipped byte tells the new record from the old, so a salvage that brought back
            // only the old rows would fail.
            saved[0] ^= 0xFF;
            kv.setIntegerForKey("version", 9);
            kv.setDataForKey("savedata", saved);
            // The flush must salvage the file and still save the pending values before it reports
            // success.
            EXPECT_TRUE(kv.flush());
        }
        // In the read case this is the lookup that runs into the damage, and it must still return
        // the value.
        EXPECT_EQ(kv.getIntegerForKey("version"), 9);
        EXPECT_EQ(kv.getDataForKey("savedata"), saved);
        EXPECT_EQ(kv.getPath(), path);
        EXPECT_TRUE(fs::exists(path + ".corrupt"));
        EXPECT_EQ(logLines().size(), 1u);
        // The two values are the version and the save record, the whole of what writeGameStore put
        // there.
        EXPECT_TRUE(logged("moved aside to " + path + ".corrupt, 2 values recovered")) << logLines()[0];

        // They reached the new file, which is sound.
        kv.close();
        _lines.clear();
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(kv.getIntegerForKey("version"), 9);
        EXPECT_EQ(kv.getDataForKey("savedata"), saved);
        EXPECT_TRUE(logLines().empty());
        // SQLite's integrity check also compares indexes with their tables, so "ok" covers the
        // rebuilt key index.
        EXPECT_EQ(sql(path, "PRAGMA integrity_check"), "ok");
    }
}

TEST_F(StoreTest, SecondProcessLeavesAnOpenStoreAlone) {
    std::string path = dbPath();
    // The child writes to ready once it holds the store, and the parent writes to done when it has
    // finished trying to open it.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        KeyValueStore kv;
        kv.open(path);
        kv.setIntegerForKey("version", 9);
        kv.flush();
        char b = 1;
        // Blocks until the parent is done, so the store stays open here during the parent's
        // attempt. Status 3 means a pipe failed, 4 below a failed flush.
        if (write(ready[1], &b, 1) != 1 || read(done[0], &b, 1) != 1) _exit(3);
        // Still the owner: the later save lands too.
        kv.setIntegerForKey("money", 500);
        _exit(kv.flush() ? 0 : 4);
    }
    char b = 0;
    // Without this wait the parent could open the store first and the roles would be swapped.
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    {
        KeyValueStore kv;
        EXPECT_TRUE(kv.open(path));
        EXPECT_TRUE(kv.isInUseElsewhere());
        EXPECT_TRUE(kv.getPath().empty());
        // The file holds 9 by now, but a store that is in use elsewhere is not read at all, so the
        // default comes back.
        EXPECT_EQ(kv.getIntegerForKey("version", -1), -1);
        kv.setIntegerForKey("version", 1);
        // The 1 stays in this object's memory; the checks at the end find the child's 9 in the
        // file.
        EXPECT_FALSE(kv.flush());
        EXPECT_TRUE(logged("in use by another process"));
    }
    ASSERT_EQ(write(done[1], &b, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    KeyValueStore kv;
    ASSERT_TRUE(kv.open(path));
    EXPECT_FALSE(kv.isInUseElsewhere());
    EXPECT_EQ(kv.getIntegerForKey("version"), 9);
    EXPECT_EQ(kv.getIntegerForKey("money"), 500);
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
}

TEST_F(StoreTest, TransactionHeldElsewhereAtOpenCountsAsInUse) {
    std::string path = dbPath();
    writeGameStore(path, pattern(10, 1));
    sqlite3* other = nullptr;
    // A plain SQLite connection in the same process, so the lock has to be noticed without a
    // second KeyValueStore.
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Held as a connection in exclusive locking mode holds it, not only against writers.
    ASSERT_EQ(
        sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    KeyValueStore kv;
    EXPECT_TRUE(kv.open(path));
    EXPECT_TRUE(kv.isInUseElsewhere());
    EXPECT_TRUE(kv.getPath().empty());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
    // The same object can be opened again once the lock is gone, and then reads the file it had
    // left alone.
    ASSERT_TRUE(kv.open(path));
    EXPECT_EQ(kv.getIntegerForKey("version"), 9);
}

namespace {
// Counts launches, so that a refused run can be told from one that started the game and then
// stopped.
struct CountingApp : Application {
    int launched = 0;
    bool applicationDidFinishLaunching() override {
        ++launched;
        return false;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};
} // namespace

TEST_F(StoreTest, RunRefusesADataDirectoryInUse) {
    std::string dir = tempDir() + "/data";
    fs::create_directories(dir);
    // Stays open through the whole test; it plays the part of the other running copy.
    KeyValueStore first;
    ASSERT_TRUE(first.open(dir + "/store.sqlite"));
    first.setIntegerForKey("version", 9);
    ASSERT_TRUE(first.flush());

    RunOptions options;
    options.headless = true;
    options.dataDir = dir;
    CountingApp app;
    EXPECT_EQ(runApplication(app, options), 3);
    // The directory is checked before the launch callback, so no game code runs on data that
    // belongs to another copy.
    EXPECT_EQ(app.launched, 0);
    EXPECT_TRUE(logged("another copy of the game is running on the data directory"));
    EXPECT_EQ(first.getIntegerForKey("version"), 9);
    FileUtils::destroyInstance();
}

TEST_F(StoreTest, RemovedDirectoryIsMadeAgainAtTheNextFlush) {
    std::string dir = tempDir() + "/data";
    fs::create_directories(dir);
    std::string path = dir + "/store.sqlite";
    KeyValueStore kv;
    ASSERT_TRUE(kv.open(path));
    kv.setIntegerForKey("version", 9);
    ASSERT_TRUE(kv.flush());
    // On POSIX systems an open file outlives its name, so writes to it could go on succeeding and
    // be lost. The store has to notice that the path is gone.
    fs::remove_all(dir);

    kv.setDataForKey("savedata", pattern(2424, 5));
    EXPECT_TRUE(kv.flush());
    EXPECT_TRUE(logged("is gone"));
    EXPECT_TRUE(fs::exists(path));
    kv.close();
    ASSERT_TRUE(kv.open(path));
    // The version was flushed before the directory went and was not set again, so the new file
    // must be built from all values and not only the pending ones.
    EXPECT_EQ(kv.getIntegerForKey("version"), 9);
    EXPECT_EQ(kv.getDataForKey("savedata"), pattern(2424, 5));
}

TEST_F(StoreTest, OddRowsAndEmptyFileAreNamedInTheLog) {
    std::string path = dbPath();
    writeGameStore(path, pattern(10, 1));
    // A store with no generation beside it, as an older build left it.
    fs::remove(path + ".gen0");
    // A type no store writes, and a bool written as another type.
    sql(path, "UPDATE kv SET type = 31 WHERE key = 'version'; INSERT INTO kv VALUES('big', 4294967298, 1)");
    {
        // With a generation left in place, the store could take the values from there and the odd
        // rows would never be read.
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(path));
        EXPECT_EQ(kv.getIntegerForKey("version", -1), -1);
        EXPECT_TRUE(logged("\"version\" is stored with an unknown type 31"));
        // 4294967298 is 2^32 + 2, which cut to 32 bits would read as type 2. The type must be
        // compared, and logged, at its full width.
        EXPECT_FALSE(kv.getBoolForKey("big", false));
        EXPECT_TRUE(logged("\"big\" is stored with an unknown type 4294967298"));
    }

    std::string empty = tempDir() + "/empty.sqlite";
    { std::ofstream(empty, std::ios::binary); }
    _lines.clear();
    KeyValueStore kv;
    ASSERT_TRUE(kv.open(empty));
    // An empty file is used where it is, with a single log line to say that it held nothing.
    EXPECT_EQ(kv.getPath(), empty);
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(logged("was an empty file"));
}
