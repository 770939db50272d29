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
// Every flush first writes the whole set of values, with a checksum, to one of
// two generation files beside the database ("<file>.gen0", "<file>.gen1", the
// older one each time, synced), then commits the database and checkpoints its
// log. At open the database's values are held against the generations: the
// newest one that checks out wins, with one log line when that is not what the
// database held. A power cut at any moment so loses at most the last flush.
//
// Damage, found by the full check at open or by a later read or flush (any
// error that means the file is unusable, a schema that is not the store's,
// a file SQLite will only read), keeps a copy as "<file>.corrupt" with one log
// line; the values go into a new file built under "<file>.salvage", synced and
// renamed over the damaged one, so a salvage cut short leaves either file
// whole. A missing database beside a generation or a ".corrupt" file is made
// again from them. A file that vanished while open (its directory removed) is
// written anew at the next flush.
//
// A database that can be read but not written (a full disk, a read-only
// folder) is read; the values live in memory, flush() says false, and each
// flush tries the file again. A full disk while open keeps the writes pending;
// the next flush checkpoints first and tries again. Every flush with writes
// tells the save observer whether they reached the disk.
//
// One process owns the file while the store has it open. Another one that
// opens it meanwhile leaves it alone, keeps its values in memory, and reports
// isInUseElsewhere(): a second copy of the game on the same data directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
    // False from a flush whose writes did not reach the disk until one that did.
    bool lastFlushReachedDisk() const { return _lastFlushOnDisk; }

    // Told after each flush that had writes, by any store: whether they reached
    // the disk. For the platform side (a window title, an exit status); the
    // failure itself is already logged.
    using SaveObserver = std::function<void(bool reachedDisk)>;
    static void setSaveObserver(SaveObserver observer);

private:
    enum Type { NONE = 0, BOOL = 1, INTEGER = 2, DATA = 3 };
    struct Value {
        Type type = NONE; // NONE in the pending map: deleted
        int64_t number = 0;
        std::vector<uint8_t> bytes;
    };

    enum Failure { FAILED, DAMAGED, IN_USE };
    using Values = std::map<std::string, Value>;
    // One generation file as read: its header may hold while its values do not.
    struct Generation {
        bool present = false, whole = false;
        uint64_t sequence = 0;
        uint32_t valuesSum = 0;
        Values values;
    };

    bool openFile(const std::string& path, std::string& error, Failure& failure);
    bool openMemory();
    bool prepare(std::string& error);
    void finalize();
    // A damaged file found on the way is replaced once, then the key read again.
    bool fetch(const char* key, Value& out, bool mayReplace = true);
    bool readValue(sqlite3_stmt* s, const char* key, Value& out);
    // Every row the open file still gives, read through the table, not its index.
    Values salvage();
    // Keeps a copy of the damaged file and puts a new one, holding the newest
    // values that check out, in its place.
    bool replaceDamaged(const std::string& why);
    // The values a start takes: the newest generation that checks out, or the
    // file's when it is that generation or there is none. `note` says why when
    // they are not the file's.
    Values chooseValues(const Values* fileValues, std::string& note);
    static std::vector<uint8_t> serialize(const Values& values);
    static bool parse(const uint8_t* p, size_t n, Values& out);
    void readGenerations(const std::string& path);
    bool writeGeneration(const Values& values, std::string& error);
    // A new database at `path` holding `values`, built beside it and renamed in.
    bool buildFile(const std::string& path, const Values& values, std::string& error);
    // Makes the file hold `values`: what differs goes into the pending writes.
    void pendDifference(const Values& values);
    bool openFailed(const std::string& path, const std::string& error);
    bool retryFile();
    // BEGIN .. COMMIT of the pending writes; the SQLite result code on failure.
    int commitPending(std::string& error);
    int persist(std::string& error);
    bool readsBack(const Values& written);
    bool fileGone() const;
    bool finishFlush(bool onDisk);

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
    // What the open file (or memory) holds after the last commit.
    Values _committed;
    // The file the store should be on while it runs in memory; "" when none.
    std::string _retryPath;
    Generation _generations[2];
    int _newestSlot = -1;
    uint64_t _sequence = 0;
    bool _checkpointFirst = false;
    bool _lastFlushOnDisk = true;
    bool _quietReads = false;
};

} // namespace engine
