#include "engine/KeyValueStore.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine {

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
    std::string error;
    bool damaged = false;
    if (openFile(path, error, damaged)) return true;
    finalize();

    if (damaged) {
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
        std::string again;
        bool stillDamaged = false;
        if (moved && openFile(path, again, stillDamaged)) {
            logTagged(TAG, "damaged database %s (%s): moved aside to %s, starting empty", path.c_str(),
                      error.c_str(), aside.c_str());
            return true;
        }
        finalize();
        logTagged(TAG, "damaged database %s (%s) could not be replaced: keeping values in memory only",
                  path.c_str(), error.c_str());
    } else {
        logTagged(TAG, "cannot open %s (%s): keeping values in memory only", path.c_str(), error.c_str());
    }
    return openMemory();
}

bool KeyValueStore::openFile(const std::string& path, std::string& error, bool& damaged) {
    damaged = false;
    auto fail = [&](const std::string& message) {
        error = message;
        damaged = _db && isDamage(sqlite3_extended_errcode(_db));
        return false;
    };
    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(_db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 2000);
    std::string message;
    if (!exec(_db, "PRAGMA journal_mode=WAL", message) || !exec(_db, "PRAGMA synchronous=FULL", message) ||
        !exec(_db,
              "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
              message))
        return fail(message);

    // A file can open and still be damaged inside; find out now, not at the first save.
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(_db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK ||
        sqlite3_step(check) != SQLITE_ROW) {
        sqlite3_finalize(check);
        return fail(sqlite3_errmsg(_db));
    }
    auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    std::string text = verdict ? verdict : "";
    sqlite3_finalize(check);
    if (text != "ok") {
        error = text;
        damaged = true;
        return false;
    }
    if (!prepare(message)) return fail(message);
    _path = path;
    return true;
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
        {&_select, "SELECT type, value FROM kv WHERE key = ?1"},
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
    _path.clear();
}

void KeyValueStore::close() {
    if (_db) flush();
    _pending.clear();
    finalize();
}

bool KeyValueStore::fetch(const char* key, Value& out) {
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
    bool found = false;
    if (rc == SQLITE_ROW) {
        out.type = Type(sqlite3_column_int(_select, 0));
        if (out.type == DATA) {
            auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(_select, 1));
            int n = sqlite3_column_bytes(_select, 1);
            out.bytes.assign(p, p + (p ? n : 0));
        } else {
            out.number = sqlite3_column_int64(_select, 1);
        }
        found = true;
    } else if (rc != SQLITE_DONE) {
        logTagged(TAG, "cannot read \"%s\": %s", key, sqlite3_errmsg(_db));
    }
    sqlite3_reset(_select);
    sqlite3_clear_bindings(_select);
    return found;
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

bool KeyValueStore::flush() {
    if (_pending.empty()) return true;
    if (!_db) {
        logTagged(TAG, "flush with no open database: %zu writes not saved", _pending.size());
        return false;
    }
    std::string error;
    if (!exec(_db, "BEGIN IMMEDIATE", error)) {
        logTagged(TAG, "flush failed: %s", error.c_str());
        return false;
    }
    bool ok = true;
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
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(_db);
            ok = false;
            break;
        }
    }
    if (ok && !exec(_db, "COMMIT", error)) ok = false;
    if (!ok) {
        std::string ignored;
        exec(_db, "ROLLBACK", ignored);
        logTagged(TAG, "flush failed, nothing saved: %s", error.c_str());
        return false;
    }
    _pending.clear();
    // Kept for this run, but nothing reached a file: not a save.
    if (_path.empty()) {
        logTagged(TAG, "flush: the store is in memory only, nothing was written to disk");
        return false;
    }
    return true;
}

} // namespace engine
