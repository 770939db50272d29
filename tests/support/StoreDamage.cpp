/*
 * Reads and alters a store's file without going through the store. Queries use a short-lived
 * SQLite connection, while find and poke work on the raw bytes. A test locates an offset, pokes
 * it, then calls touch so that an open store notices.
 */
#include "StoreDamage.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace storedamage {

std::string sql(const std::string& path, const std::string& statement) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string result;
    sqlite3_exec(
        db, statement.c_str(),
        [](void* out, int n, char** values, char**) {
            // No separators: rows (1, 2) and (3, NULL) give "123NULL".
            for (int i = 0; i < n; ++i)
                *static_cast<std::string*>(out) += values[i] ? values[i] : "NULL";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

long indexPageOffset(const std::string& path) {
    // Expects exactly one index: stol throws on an empty result, and several roots would run
    // together into one number.
    long root = std::stol(sql(path, "SELECT rootpage FROM sqlite_master WHERE type = 'index'"));
    long pageSize = std::stol(sql(path, "PRAGMA page_size"));
    // SQLite counts pages from 1, so root 3 with 4096-byte pages starts at 8192.
    return (root - 1) * pageSize;
}

long find(const std::string& path, const std::string& text, long from) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = bytes.find(text, size_t(from));
    return at == std::string::npos ? -1 : long(at);
}

void poke(const std::string& path, long offset, char byte) {
    // Opening for both in and out keeps the existing contents; out alone would truncate the file.
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(offset);
    f.put(byte);
}

void touch(const std::string& path) {
    long version = std::stol(sql(path, "PRAGMA user_version"));
    sql(path, "PRAGMA user_version = " + std::to_string(version + 1));
}

} // namespace storedamage
