#include "engine/KeyValueStore.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace engine {

namespace fs = std::filesystem;

namespace {

const char* const TAG = "KeyValueStore";

KeyValueStore* g_instance = nullptr;

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

// Damage that a fresh file cures; other failures (locked, no permission) leave the file alone.
bool isDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

} // namespace

KeyValueStore* KeyValueStore::getInstance() {
    if (!g_instance) {
        // Closed at exit by a handler registered now, so it runs while the log still exists.
        static bool atExit = std::atexit(destroyInstance) == 0;
        (void)atExit;
        g_instance = new KeyValueStore();
        g_instance->open(FileUtils::getInstance()->getWritablePath() + "store.sqlite");
    }
    return g_instance;
}

void KeyValueStore::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

KeyValueStore::~KeyValueStore() {
    close();
}

bool KeyValueStore::open(const std::string& path) {
    close();
    _inUseElsewhere = false;
    // An empty file is a new database to SQLite; say so, since it was a store once.
    struct stat st;
    bool wasEmpty = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
                    (stat((path + "-wal").c_str(), &st) != 0 || st.st_size == 0);
    std::string error;
    Failure failure = FAILED;
    if (openFile(path, error, failure)) {
        if (wasEmpty) logTagged(TAG, "database %s was an empty file: starting empty", path.c_str());
        return true;
    }
    if (failure == DAMAGED) {
        _path = path;
        // In memory when even that fails; one line either way.
        return replaceDamaged(error) || isOpen();
    } else if (failure == IN_USE) {
        _inUseElsewhere = true;
        logTagged(TAG, "database %s is in use by another process: left alone, keeping values in memory only",
                  path.c_str());
    } else {
        logTagged(TAG, "cannot open %s (%s): keeping values in memory only", path.c_str(), error.c_str());
    }
    finalize();
    return openMemory();
}

bool KeyValueStore::openFile(const std::string& path, std::string& error, Failure& failure) {
    failure = FAILED;
    auto fail = [&](const std::string& message) {
        error = message;
        int code = _db ? sqlite3_extended_errcode(_db) & 0xff : SQLITE_OK;
        if (isDamage(code)) failure = DAMAGED;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) failure = IN_USE;
        return false;
    };
    // Taken before SQLite reads a byte, so a second process never touches the file.
    _lockFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (_lockFd < 0) return fail(std::strerror(errno));
    if (flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
        error = std::strerror(errno);
        failure = errno == EWOULDBLOCK ? IN_USE : FAILED;
        return false;
    }
    struct stat st;
    if (fstat(_lockFd, &st) != 0) return fail(std::strerror(errno));
    _device = uint64_t(st.st_dev);
    _inode = uint64_t(st.st_ino);

    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(_db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 2000);
    std::string message;
#ifdef __EMSCRIPTEN__
    // A page's file system has no shared memory for a write-ahead log; the
    // rollback journal keeps a save whole or not there all the same.
    const char* journal = "PRAGMA journal_mode=DELETE";
#else
    const char* journal = "PRAGMA journal_mode=WAL";
#endif
    if (!exec(_db, journal, message) || !exec(_db, "PRAGMA synchronous=FULL", message) ||
        !exec(_db,
              "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
              message))
        return fail(message);

    // A file can open and still be damaged inside; find out now, not at the first save.
    // The full check, since a quick one does not hold the key index against the table.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(_db, "PRAGMA integrity_check", -1, &check, nullptr) != SQLITE_OK ||
        sqlite3_step(check) != SQLITE_ROW) {
        sqlite3_finalize(check);
        return fail(sqlite3_errmsg(_db));
    }
    auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    std::string text = verdict ? verdict : "";
    sqlite3_finalize(check);
    if (text != "ok") {
        error = text;
        failure = DAMAGED;
        return false;
    }
    if (!prepare(message)) return fail(message);
    _path = path;
    return true;
}

KeyValueStore::Values KeyValueStore::salvage() {
    Values rows;
    if (!_db) return rows;
    // A key written twice past a damaged index: the later row holds the later value.
    std::map<std::string, int64_t> rowOf;
    // Forward up to the first unreadable row, then backward up to it.
    for (const char* sql : {"SELECT key, type, value, rowid FROM kv NOT INDEXED ORDER BY rowid",
                            "SELECT key, type, value, rowid FROM kv NOT INDEXED ORDER BY rowid DESC"}) {
        sqlite3_stmt* scan = nullptr;
        if (sqlite3_prepare_v2(_db, sql, -1, &scan, nullptr) != SQLITE_OK) {
            sqlite3_finalize(scan);
            break;
        }
        int rc;
        while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
            auto* key = reinterpret_cast<const char*>(sqlite3_column_text(scan, 0));
            int64_t rowid = sqlite3_column_int64(scan, 3);
            Value v;
            if (!key || !readValue(scan, key, v)) continue;
            auto seen = rowOf.find(key);
            if (seen != rowOf.end() && seen->second >= rowid) continue;
            rowOf[key] = rowid;
            rows[key] = std::move(v);
        }
        sqlite3_finalize(scan);
        if (rc == SQLITE_DONE) break;
    }
    return rows;
}

bool KeyValueStore::replaceDamaged(const std::string& why) {
    if (_replacing || _path.empty()) return false;
    _replacing = true;
    std::string path = _path;
    Values rows = salvage();
    finalize();

    // An earlier damaged file keeps its name; this one takes the next free one.
    std::string aside = path + ".corrupt";
    for (int n = 1; n < 1000 && access(aside.c_str(), F_OK) == 0; ++n)
        aside = path + ".corrupt." + std::to_string(n);
    bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
    if (moved) {
        // The journals belong to the damaged file and must not be replayed into the new one.
        std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
        std::rename((path + "-journal").c_str(), (aside + "-journal").c_str());
        std::remove((path + "-shm").c_str());
    }
    std::string error;
    Failure failure;
    bool ok = moved && openFile(path, error, failure);
    size_t recovered = rows.size();
    if (ok) {
        // What was not flushed yet is newer than anything the old file held.
        for (auto& [key, v] : rows)
            _pending.emplace(key, std::move(v));
        ok = commitPending(error) == SQLITE_OK;
    }
    if (ok) {
        logTagged(TAG, "damaged database %s (%s): moved aside to %s, %zu values recovered", path.c_str(),
                  why.c_str(), aside.c_str(), recovered);
    } else {
        // The recovered values stay with the pending writes, in memory.
        for (auto& [key, v] : rows)
            _pending.emplace(key, std::move(v));
        logTagged(TAG, "damaged database %s (%s) %s: keeping values in memory only", path.c_str(),
                  why.c_str(),
                  moved ? ("moved aside to " + aside + ", but no new file could be written").c_str()
                        : "could not be moved aside");
        finalize();
        openMemory();
    }
    _replacing = false;
    return ok;
}

bool KeyValueStore::fileGone() const {
    struct stat st;
    if (stat(_path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    return uint64_t(st.st_dev) != _device || uint64_t(st.st_ino) != _inode;
}

bool KeyValueStore::openMemory() {
    std::string error;
    if (sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        exec(_db, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)", error) &&
        prepare(error)) {
        _path.clear();
        return true;
    }
    logTagged(TAG, "cannot set up an in-memory store: %s", error.c_str());
    finalize();
    return false;
}

bool KeyValueStore::prepare(std::string& error) {
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&_select, "SELECT key, type, value FROM kv WHERE key = ?1"},
        {&_upsert, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)"},
        {&_delete, "DELETE FROM kv WHERE key = ?1"},
    };
    for (auto& s : statements) {
        if (sqlite3_prepare_v2(_db, s.sql, -1, s.stmt, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(_db);
            return false;
        }
    }
    return true;
}

void KeyValueStore::finalize() {
    for (sqlite3_stmt** s : {&_select, &_upsert, &_delete}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
    // Only after SQLite let go: closing any descriptor of the file drops its POSIX locks.
    if (_lockFd >= 0) ::close(_lockFd);
    _lockFd = -1;
    _path.clear();
}

void KeyValueStore::close() {
    if (_db) flush();
    _pending.clear();
    finalize();
}

bool KeyValueStore::fetch(const char* key, Value& out, bool mayReplace) {
    if (!key) return false;
    if (auto it = _pending.find(key); it != _pending.end()) {
        if (it->second.type == NONE) return false;
        out = it->second;
        return true;
    }
    if (!_select) return false;
    sqlite3_reset(_select);
    sqlite3_bind_text(_select, 1, key, -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(_select);
    bool found = rc == SQLITE_ROW && readValue(_select, key, out);
    int code = sqlite3_extended_errcode(_db);
    std::string error = sqlite3_errmsg(_db);
    sqlite3_reset(_select);
    sqlite3_clear_bindings(_select);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return found;
    // The rows may still be there past a damaged index: salvage them into a new file and ask again.
    if (mayReplace && isDamage(code) && replaceDamaged(error)) return fetch(key, out, false);
    logTagged(TAG, "cannot read \"%s\": %s", key, error.c_str());
    return false;
}

bool KeyValueStore::readValue(sqlite3_stmt* s, const char* key, Value& out) {
    int64_t type = sqlite3_column_int64(s, 1);
    if (type != BOOL && type != INTEGER && type != DATA) {
        logTagged(TAG, "\"%s\" is stored with an unknown type %lld: ignored", key, (long long)type);
        return false;
    }
    out.type = Type(type);
    if (out.type == DATA) {
        auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s, 2));
        int n = sqlite3_column_bytes(s, 2);
        out.bytes.assign(p, p + (p ? n : 0));
    } else {
        out.number = sqlite3_column_int64(s, 2);
    }
    return true;
}

bool KeyValueStore::getBoolForKey(const char* key, bool defaultValue) {
    Value v;
    return fetch(key, v) && v.type == BOOL ? v.number != 0 : defaultValue;
}

void KeyValueStore::setBoolForKey(const char* key, bool value) {
    if (!key) return;
    Value& v = _pending[key];
    v.type = BOOL;
    v.number = value ? 1 : 0;
    v.bytes.clear();
}

int KeyValueStore::getIntegerForKey(const char* key, int defaultValue) {
    Value v;
    return fetch(key, v) && v.type == INTEGER ? int(v.number) : defaultValue;
}

void KeyValueStore::setIntegerForKey(const char* key, int value) {
    if (!key) return;
    Value& v = _pending[key];
    v.type = INTEGER;
    v.number = value;
    v.bytes.clear();
}

std::vector<uint8_t> KeyValueStore::getDataForKey(const char* key) {
    Value v;
    if (fetch(key, v) && v.type == DATA) return std::move(v.bytes);
    return {};
}

void KeyValueStore::setDataForKey(const char* key, const std::vector<uint8_t>& data) {
    setDataForKey(key, data.data(), data.size());
}

void KeyValueStore::setDataForKey(const char* key, const void* bytes, size_t size) {
    if (!key) return;
    Value& v = _pending[key];
    v.type = DATA;
    v.number = 0;
    auto* p = static_cast<const uint8_t*>(bytes);
    if (p && size)
        v.bytes.assign(p, p + size);
    else
        v.bytes.clear();
}

void KeyValueStore::deleteValueForKey(const char* key) {
    if (!key) return;
    _pending[key] = Value{};
}

int KeyValueStore::commitPending(std::string& error) {
    if (!exec(_db, "BEGIN IMMEDIATE", error)) return sqlite3_extended_errcode(_db);
    int code = SQLITE_OK;
    for (auto& [key, v] : _pending) {
        sqlite3_stmt* s = v.type == NONE ? _delete : _upsert;
        sqlite3_reset(s);
        sqlite3_bind_text(s, 1, key.c_str(), int(key.size()), SQLITE_STATIC);
        if (v.type == DATA) {
            sqlite3_bind_int(s, 2, DATA);
            // A zero-length blob must stay a blob, not become NULL.
            if (v.bytes.empty())
                sqlite3_bind_zeroblob(s, 3, 0);
            else
                sqlite3_bind_blob(s, 3, v.bytes.data(), int(v.bytes.size()), SQLITE_STATIC);
        } else if (v.type != NONE) {
            sqlite3_bind_int(s, 2, v.type);
            sqlite3_bind_int64(s, 3, v.number);
        }
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) {
            code = sqlite3_extended_errcode(_db);
            error = sqlite3_errmsg(_db);
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (code != SQLITE_OK) break;
    }
    if (code == SQLITE_OK && !exec(_db, "COMMIT", error)) code = sqlite3_extended_errcode(_db);
    if (code != SQLITE_OK) {
        std::string ignored;
        exec(_db, "ROLLBACK", ignored);
        return code;
    }
    _pending.clear();
    return SQLITE_OK;
}

// A commit can succeed on a damaged file and still leave a value that a lookup cannot find.
bool KeyValueStore::readsBack(const Values& written) {
    for (auto& [key, v] : written) {
        Value got;
        bool found = fetch(key.c_str(), got);
        if (found != (v.type != NONE)) return false;
        if (found && (got.type != v.type || got.number != v.number || got.bytes != v.bytes)) return false;
    }
    return true;
}

bool KeyValueStore::flush() {
    if (_pending.empty()) return true;
    if (!_db) {
        logTagged(TAG, "flush with no open database: %zu writes not saved", _pending.size());
        return false;
    }
    if (!_path.empty() && fileGone()) {
        // Still open, the old file gives back what it held; the new one gets it all.
        std::string path = _path;
        Values rows = salvage();
        finalize();
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        std::string error;
        Failure failure;
        if (!openFile(path, error, failure)) {
            logTagged(TAG, "database %s is gone and cannot be made again (%s): keeping values in memory only",
                      path.c_str(), error.c_str());
            finalize();
            if (!openMemory()) return false;
        } else {
            logTagged(TAG, "database %s is gone: writing it anew with %zu values", path.c_str(), rows.size());
        }
        for (auto& [key, v] : rows)
            _pending.emplace(key, std::move(v));
    }
    Values written = _pending;
    std::string error;
    int code = commitPending(error);
    if (code == SQLITE_OK && !_path.empty() && !readsBack(written)) {
        _pending = written;
        code = SQLITE_CORRUPT;
        error = "a value written does not read back";
    }
    if (code != SQLITE_OK && isDamage(code) && replaceDamaged(error)) code = SQLITE_OK;
    if (code != SQLITE_OK) {
        logTagged(TAG, "flush failed, nothing saved: %s", error.c_str());
        return false;
    }
    // Kept for this run, but nothing reached a file: not a save.
    if (_path.empty()) {
        logTagged(TAG, "flush: the store is in memory only, nothing was written to disk");
        return false;
    }
    return true;
}

} // namespace engine
