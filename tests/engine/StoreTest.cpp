#include "EngineFixture.h"

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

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

} // namespace

TEST_F(StoreTest, EveryTypeSurvivesReopen) {
    std::vector<uint8_t> record = pattern(2424, 7);
    record[5] = 0; // embedded zero bytes are data like any other
    {
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(dbPath()));
        kv.setBoolForKey("bgm", false);
        kv.setBoolForKey("se", true);
        kv.setIntegerForKey("version", 9);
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
    EXPECT_FALSE(kv.getBoolForKey("bgm", true));
    EXPECT_TRUE(kv.getBoolForKey("se", false));
    EXPECT_EQ(kv.getIntegerForKey("version"), 9);
    EXPECT_EQ(kv.getIntegerForKey("neg"), -2147483647 - 1);
    EXPECT_EQ(kv.getDataForKey("savedata"), record);
    EXPECT_TRUE(kv.getDataForKey("empty").empty());
    EXPECT_EQ(kv.getIntegerForKey("gone", -1), -1);
    EXPECT_FALSE(kv.hasPendingWrites());
}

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
        bool seen = kv.getIntegerForKey("version") == 9 && kv.getDataForKey("savedata").size() == 100;
        kv.flush();
        kv.setIntegerForKey("version", 10);
        kv.setDataForKey("savedata", pattern(50, 2));
        _exit(seen ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "unflushed writes were not visible to reads";

    KeyValueStore kv;
    ASSERT_TRUE(kv.open(path));
    EXPECT_EQ(kv.getIntegerForKey("version"), 9);
    EXPECT_EQ(kv.getDataForKey("savedata"), pattern(100, 1));
}

TEST_F(StoreTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
    struct Case {
        const char* name;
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
        EXPECT_EQ(kv.getPath(), path);
        EXPECT_EQ(kv.getIntegerForKey("version", -1), -1);
        ASSERT_TRUE(fs::exists(path + ".corrupt"));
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
        EXPECT_TRUE(fs::exists(path + ".corrupt.1"));
    }
}

TEST_F(StoreTest, DamagedPageInsideValidFileIsCaught) {
    std::string path = dbPath();
    {
        KeyValueStore kv;
        ASSERT_TRUE(kv.open(path));
        for (int i = 0; i < 200; ++i)
            kv.setDataForKey(("k" + std::to_string(i)).c_str(), pattern(500, uint8_t(i)));
        kv.close();
    }
    // Overwrite the b-tree pages after the header page.
    {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(4096);
        std::string junk(8192, '\x5a');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    KeyValueStore kv;
    EXPECT_TRUE(kv.open(path));
    EXPECT_TRUE(fs::exists(path + ".corrupt"));
    EXPECT_TRUE(kv.getDataForKey("k1").empty());
    EXPECT_TRUE(logged("moved aside"));
}

TEST_F(StoreTest, UnopenableLocationKeepsValuesInMemory) {
    KeyValueStore kv;
    // A directory stands where the file should be; it must not be moved aside.
    std::string path = tempDir() + "/dir.sqlite";
    fs::create_directories(path);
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
        KeyValueStore::destroyInstance();
        KeyValueStore::getInstance()->setIntegerForKey("GameTime", 4);
        std::exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    KeyValueStore kv;
    ASSERT_TRUE(kv.open(dir + "/store.sqlite"));
    EXPECT_EQ(kv.getIntegerForKey("GameTime"), 4);
}

TEST_F(StoreTest, SharedInstanceLivesInWritableDirectory) {
    FileUtils::getInstance()->setWritablePath(tempDir() + "/data");
    KeyValueStore::destroyInstance();
    auto* kv = KeyValueStore::getInstance();
    EXPECT_EQ(kv->getPath(), tempDir() + "/data/store.sqlite");
    kv->setBoolForKey("push", false);
    KeyValueStore::destroyInstance();
    EXPECT_FALSE(KeyValueStore::getInstance()->getBoolForKey("push", true));
    KeyValueStore::destroyInstance();
    FileUtils::destroyInstance();
}
