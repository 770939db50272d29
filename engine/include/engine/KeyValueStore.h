// Booleans, integers and binary blobs by key, kept in one SQLite database.
//
// Writes are held until flush(), which commits all of them in one transaction:
// a process that dies at any moment leaves the last flushed state whole on
// disk, and loses only what was written after it. Reads see unflushed writes.
// close() flushes. A read of an absent key, or of a key written with another
// type, returns the default.
//
//   auto* kv = KeyValueStore::getInstance();   // <writable path>/store.sqlite
//   kv->setIntegerForKey("version", 9);
//   kv->setDataForKey("savedata", bytes);
//   kv->flush();
//
// Damage, found by the full check at open or by a later read or flush, moves
// the file aside to "<file>.corrupt" with one log line; every row that can
// still be read goes into a new file, with the writes not yet flushed on top.
// A file that vanished while open (its directory removed) is written anew at
// the next flush. If no file can be had, the store keeps its values in memory
// for this run and flush() says false.
//
// One process owns the file while the store has it open. Another one that
// opens it meanwhile leaves it alone, keeps its values in memory, and reports
// isInUseElsewhere(): a second copy of the game on the same data directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    // Opens "store.sqlite" in FileUtils' writable directory on first use.
    static KeyValueStore* getInstance();
    // Closes (and so flushes) the shared store; the next getInstance() opens again.
    static void destroyInstance();

    KeyValueStore() = default;
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Closes any open database first. False only when not even an in-memory
    // store could be set up.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return _db != nullptr; }
    // The database file; "" while closed or when running in memory.
    const std::string& getPath() const { return _path; }
    // The last open() found the file held by another process.
    bool isInUseElsewhere() const { return _inUseElsewhere; }

    bool getBoolForKey(const char* key, bool defaultValue = false);
    void setBoolForKey(const char* key, bool value);
    int getIntegerForKey(const char* key, int defaultValue = 0);
    void setIntegerForKey(const char* key, int value);
    // Empty when absent.
    std::vector<uint8_t> getDataForKey(const char* key);
    void setDataForKey(const char* key, const std::vector<uint8_t>& data);
    void setDataForKey(const char* key, const void* bytes, size_t size);
    void deleteValueForKey(const char* key);

    // Commits every write since the last flush, all or nothing. False when the
    // commit failed (logged); the writes stay pending for the next flush.
    bool flush();
    bool hasPendingWrites() const { return !_pending.empty(); }

private:
    enum Type { NONE = 0, BOOL = 1, INTEGER = 2, DATA = 3 };
    struct Value {
        Type type = NONE; // NONE in the pending map: deleted
        int64_t number = 0;
        std::vector<uint8_t> bytes;
    };

    enum Failure { FAILED, DAMAGED, IN_USE };
    using Values = std::map<std::string, Value>;

    bool openFile(const std::string& path, std::string& error, Failure& failure);
    bool openMemory();
    bool prepare(std::string& error);
    void finalize();
    // A damaged file found on the way is replaced once, then the key read again.
    bool fetch(const char* key, Value& out, bool mayReplace = true);
    bool readValue(sqlite3_stmt* s, const char* key, Value& out);
    // Every row the open file still gives, read through the table, not its index.
    Values salvage();
    // Moves the damaged file aside and writes what could be saved of it, and
    // the pending writes, into a new one.
    bool replaceDamaged(const std::string& why);
    // BEGIN .. COMMIT of the pending writes; the SQLite result code on failure.
    int commitPending(std::string& error);
    bool readsBack(const Values& written);
    bool fileGone() const;

    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    std::string _path;
    Values _pending;
    // Open on the database file and flock()ed while the store has it.
    int _lockFd = -1;
    uint64_t _device = 0, _inode = 0;
    bool _inUseElsewhere = false;
    bool _replacing = false;
};

} // namespace engine
