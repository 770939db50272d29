/*
 * Keeps typed values by key in an SQLite file, with two checksummed generation files beside it
 * that each hold a whole set. Setters and deletions collect in _pending, which reads look at
 * before the table; flush passes them to persist, which writes a generation, commits the table and
 * then updates _committed. Opening holds the table against the generations and rebuilds a damaged
 * file from the best source. When no file can be used the table lives in memory, which an empty
 * _path tells the other methods, and _retryPath names a file to try again.
 */
#include "engine/KeyValueStore.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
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

// Null again after destroyInstance, so a later getInstance makes and opens a new store.
KeyValueStore* g_instance = nullptr;

// Writes error only on failure. The text SQLite allocates has to go back through sqlite3_free,
// which accepts null when there was none.
bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

// Damage that a fresh file cures; other failures (locked, no permission, no
// space) leave the file alone.
bool isDamage(int code) {
    // Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779
    // & 0xff is 11, SQLITE_CORRUPT.
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
           primary == SQLITE_RANGE || primary == SQLITE_MISMATCH;
}

// A function-local static is built at the first call, so an observer can be set even while other
// globals are still being built.
KeyValueStore::SaveObserver& saveObserver() {
    static KeyValueStore::SaveObserver observer;
    return observer;
}

// The common reflected CRC-32, with its table filled at the first call. No bytes give 0, since the
// start value and the final XOR cancel out; p is not read then and may be null.
uint32_t crc32(const uint8_t* p, size_t n) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the low byte first on any machine, and getLe reads it back the same way: putLe(out,
// 0x0102, 4) appends 02 01 00 00.
void putLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

uint64_t getLe(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    return v;
}

// A generation file: magic, sequence, checksum and length of the values, the
// values, and a checksum over all of it.
const char GEN_MAGIC[4] = {'O', 'S', 'G', '1'};
// The sequence starts at byte 4, the values' checksum at 12, their length at 16 and the values at
// 20. readGenerations uses these offsets as plain numbers, so a change here has to be made there
// too. The closing checksum takes 4 more bytes after the values.
const size_t GEN_HEADER = 4 + 8 + 4 + 4;

// Files of the store go through SQLite's default file layer, so what records
// the database's writes and syncs records these too.
class VfsFile {
public:
    VfsFile(std::string name, bool write) : _name(std::move(name)) {
        _vfs = sqlite3_vfs_find(nullptr);
        // The file layer says how large its handle is. Zeroed memory leaves pMethods null until
        // xOpen sets it, which the test after a failed open relies on.
        _file = static_cast<sqlite3_file*>(std::calloc(1, size_t(_vfs->szOsFile)));
        int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        // A journal's kind: its directory is synced when it is first made.
        int out = 0;
        _open = _vfs->xOpen(_vfs, _name.c_str(), _file, flags | SQLITE_OPEN_MAIN_JOURNAL, &out) == SQLITE_OK;
        // xOpen can fail and still set pMethods; SQLite's rule is that such a handle must be
        // closed as well.
        if (!_open && _file->pMethods) _file->pMethods->xClose(_file);
    }
    ~VfsFile() {
        if (_open) _file->pMethods->xClose(_file);
        std::free(_file);
    }
    // A copy would close and free the same handle twice.
    VfsFile(const VfsFile&) = delete;
    VfsFile& operator=(const VfsFile&) = delete;
    bool isOpen() const { return _open; }
    bool readAll(std::vector<uint8_t>& out) {
        sqlite3_int64 size = 0;
        // Anything above 64 MiB is refused before memory is taken for it, which also keeps the
        // size within the int that xRead takes.
        if (!_open || _file->pMethods->xFileSize(_file, &size) != SQLITE_OK || size < 0 || size > (64 << 20))
            return false;
        out.resize(size_t(size));
        // An empty file counts as read, with no bytes; readGenerations then marks it present but
        // not whole.
        return size == 0 || _file->pMethods->xRead(_file, out.data(), int(size), 0) == SQLITE_OK;
    }
    // To be called only when isOpen is true. The truncation cuts off the tail of a longer file
    // that was there before, and the sync makes the bytes last before the caller relies on them.
    // The first step that fails ends it, and its SQLite code is returned.
    int writeAll(const std::vector<uint8_t>& bytes) {
        int rc = _file->pMethods->xWrite(_file, bytes.data(), int(bytes.size()), 0);
        if (rc == SQLITE_OK) rc = _file->pMethods->xTruncate(_file, sqlite3_int64(bytes.size()));
        if (rc == SQLITE_OK) rc = _file->pMethods->xSync(_file, SQLITE_SYNC_FULL);
        return rc;
    }

private:
    // SQLite file layers may hold on to the name pointer until xClose, so the string has to live
    // as long as the handle.
    std::string _name;
    sqlite3_vfs* _vfs;
    sqlite3_file* _file;
    bool _open = false;
};

std::string generationName(const std::string& path, int slot) {
    return path + ".gen" + std::to_string(slot);
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// On POSIX systems a rename survives a power cut only once the directory is synced too. A bare
// file name has no parent path, so the current directory stands in.
bool syncDirectory(const std::string& path) {
    std::string dir = fs::path(path).parent_path().string();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// With copy_options::none an existing target makes the copy fail, so an earlier damaged copy is
// not written over. Errors come back as false instead of an exception.
bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::none, ec);
}

} // namespace

// One observer serves the whole process, and finishFlush calls it; an empty function turns the
// reports off.
void KeyValueStore::setSaveObserver(SaveObserver observer) {
    saveObserver() = std::move(observer);
}

// The static inside keeps the exit handler to one registration, however often the store is
// destroyed and made again.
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

// The destructor closes the store, which flushes what is pending. Deleting null does nothing, so
// the exit handler may run after an earlier call.
void KeyValueStore::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

KeyValueStore::~KeyValueStore() {
    close();
}

// Flushes and forgets the store held before. True means only that values can be kept, which may be
// in memory; whether a save reached the disk is for flush to say.
bool KeyValueStore::open(const std::string& path) {
    close();
    _inUseElsewhere = false;
    _committed.clear();
    _retryPath.clear();
    _newestSlot = -1;
    _sequence = 0;
    _checkpointFirst = false;
    _lastFlushOnDisk = true;
    // A salvage cut short left its new file unfinished; the old one is still in place.
    for (const char* leftover : {".salvage", ".salvage-journal"})
        std::remove((path + leftover).c_str());
    // An empty file is a new database to SQLite; say so, since it was a store once.
    struct stat st;
    // Only ENOENT counts as missing. A path that cannot be looked at for another reason goes on to
    // openFile, which reports the error.
    bool missing = stat(path.c_str(), &st) != 0 && errno == ENOENT;
    // A main file of zero bytes may still have its pages in the write-ahead log, so it is called
    // empty only when the log is absent or empty too.
    bool wasEmpty = !missing && S_ISREG(st.st_mode) && st.st_size == 0 &&
                    (stat((path + "-wal").c_str(), &st) != 0 || st.st_size == 0);
    // Read before the database is opened: whether generations exist decides what a missing file
    // means and how odd rows are reported.
    readGenerations(path);
    bool anyGeneration = _generations[0].present || _generations[1].present;
    if (missing && (anyGeneration || exists(path + ".corrupt"))) {
        // A store that was there once: its values are in the generations or the damaged copy.
        _path = path;
        return replaceDamaged("the file is missing") || isOpen();
    }
    std::string error;
    Failure failure = FAILED;
    if (openFile(path, error, failure)) {
        if (wasEmpty && !anyGeneration)
            logTagged(TAG, "database %s was an empty file: starting empty", path.c_str());
        // With generations to hold them against, odd rows are told by the one line below.
        _quietReads = anyGeneration;
        // salvage doubles as the ordinary full read of the table.
        Values fileValues = salvage();
        _quietReads = false;
        std::string note;
        Values chosen = chooseValues(&fileValues, note);
        // Set to what the file holds, not to what was chosen, so pendDifference queues just the
        // rows that differ and persist brings the table into line.
        _committed = fileValues;
        if (!note.empty()) {
            logTagged(TAG, "database %s: %s", path.c_str(), note.c_str());
            pendDifference(chosen);
            std::string ignored;
            if (persist(ignored) != SQLITE_OK) _lastFlushOnDisk = false;
        }
        return true;
    }
    if (failure == DAMAGED) {
        _path = path;
        // In memory when even that fails; one line either way.
        return replaceDamaged(error) || isOpen();
    } else if (failure == IN_USE) {
        // No _retryPath is set on this way, so later flushes leave the other process's file alone.
        _inUseElsewhere = true;
        logTagged(TAG, "database %s is in use by another process: left alone, keeping values in memory only",
                  path.c_str());
        // A failed openFile can leave its descriptor open, and openMemory would not close it.
        finalize();
        return openMemory();
    }
    finalize();
    return openFailed(path, error);
}

// The file cannot be opened for writing: read what it holds, and keep trying it.
bool KeyValueStore::openFailed(const std::string& path, const std::string& error) {
    Values values;
    std::string note;
    bool anyGeneration = _generations[0].present || _generations[1].present;
    std::string how = "nothing could be read";
    if (anyGeneration) {
        values = chooseValues(nullptr, note);
        how = std::to_string(values.size()) + " values read from its generations";
    }
    if (values.empty() && exists(path)) {
        // Read in place, touching nothing: no log, no lock file.
        std::string uri = "file:" + path + "?immutable=1";
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            // salvage reads through _db, so the read-only handle takes its place for the call and
            // is swapped out again to be closed.
            std::swap(db, _db);
            values = salvage();
            std::swap(db, _db);
            how = std::to_string(values.size()) + " values read";
        }
        // SQLite can hand out a handle even when opening fails, and that one has to be closed as
        // well; null is accepted.
        sqlite3_close_v2(db);
    }
    if (!openMemory()) return false;
    _committed.clear();
    _pending = values;
    std::string ignored;
    commitPending(ignored);
    _retryPath = path;
    _lastFlushOnDisk = false;
    logTagged(TAG,
              "cannot write %s (%s): %s, keeping values in memory only, trying the file again at each flush",
              path.c_str(), error.c_str(), how.c_str());
    return true;
}

// Locks, opens and checks the file, and sets _path only at the end. On failure the database and
// the lock may still be held: replaceDamaged goes on to salvage through them, and other callers
// call finalize.
bool KeyValueStore::openFile(const std::string& path, std::string& error, Failure& failure) {
    failure = FAILED;
    // Past the pragmas, the file is an SQLite database; an error from then on
    // in what every store's file has (its table, its statements) is damage.
    bool isDatabase = false;
    // Sorts a failure by SQLite's last code. With no database open it stays FAILED, and a plain
    // SQLITE_ERROR is damage only once the file is known to be a database. Busy or locked means in
    // use.
    auto fail = [&](const std::string& message) {
        error = message;
        int code = _db ? sqlite3_extended_errcode(_db) & 0xff : SQLITE_OK;
        if (isDamage(code) || (isDatabase && code == SQLITE_ERROR)) failure = DAMAGED;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) failure = IN_USE;
        return false;
    };
    // Taken before SQLite reads a byte, so a second process never touches the file.
    _lockFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (_lockFd < 0) return fail(std::strerror(errno));
    // The lock belongs to this descriptor and lasts until finalize closes it. LOCK_NB makes a
    // second process fail at once with EWOULDBLOCK instead of waiting.
    if (flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
        error = std::strerror(errno);
        failure = errno == EWOULDBLOCK ? IN_USE : FAILED;
        return false;
    }
    struct stat st;
    if (fstat(_lockFd, &st) != 0) return fail(std::strerror(errno));
    // The device and inode name the file itself rather than its path; fileGone later compares them
    // with what the path leads to.
    _device = uint64_t(st.st_dev);
    _inode = uint64_t(st.st_ino);

    // A file that says it is a database and that SQLite then refuses (a format
    // number it does not know, a schema it cannot parse) is damaged.
    char magic[16] = {};
    // The compared 16 bytes are the 15 characters and the closing zero, which SQLite's header has
    // too. A shorter file fails the length test and is not taken for a database yet.
    isDatabase = pread(_lockFd, magic, sizeof magic, 0) == ssize_t(sizeof magic) &&
                 std::memcmp(magic, "SQLite format 3", sizeof magic) == 0;
    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(_db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc));
    // From here on error codes carry their detail in the upper bytes, which is why they are masked
    // before being compared.
    sqlite3_extended_result_codes(_db, 1);
    // Waits up to two seconds for an SQLite lock held by a program that does not take the flock,
    // before it gives SQLITE_BUSY.
    sqlite3_busy_timeout(_db, 2000);
    std::string message;
#ifdef __EMSCRIPTEN__
    // A page's file system has no shared memory for a write-ahead log; the
    // rollback journal keeps a save whole or not there all the same.
    const char* journal = "PRAGMA journal_mode=DELETE";
#else
    const char* journal = "PRAGMA journal_mode=WAL";
#endif
    // In WAL mode, FULL syncs the log at every commit; at NORMAL a power cut could take back the
    // latest ones. The size limit cuts the log file back to 64 KiB after it has grown.
    if (!exec(_db, journal, message) || !exec(_db, "PRAGMA synchronous=FULL", message) ||
        !exec(_db, "PRAGMA journal_size_limit=65536", message))
        return fail(message);
    isDatabase = true;
    if (!exec(_db,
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
    // The text belongs to the statement, so it is copied before sqlite3_finalize. A sound file
    // gives the single row ok; otherwise the first row names a problem.
    auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    std::string text = verdict ? verdict : "";
    sqlite3_finalize(check);
    if (text != "ok") {
        error = text;
        failure = DAMAGED;
        return false;
    }
    if (!prepare(message)) return fail(message);
    // Opened, but only for reading, though the file may be written: its header
    // says a format this SQLite will not write.
    if (sqlite3_db_readonly(_db, "main") == 1) {
        error = "the file can be read but not written";
        // Permission to write, yet opened read-only, points at the file itself, so it is replaced.
        // Without permission the failure stays FAILED, and the file is kept and tried again later.
        if (access(path.c_str(), W_OK) == 0) failure = DAMAGED;
        return false;
    }
    _path = path;
    return true;
}

// Both scans walk the table by rowid and not through the key index, so a damaged index does not
// hide rows. With rows 1 to 9 and row 5 unreadable, the first scan gives 1 to 4 and the second 9
// down to 6.
KeyValueStore::Values KeyValueStore::salvage() {
    Values rows;
    // No database gives no rows, which replaceDamaged counts on when the file is missing.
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
            // The highest rowid wins whichever way the scan runs; a row met by both scans has an
            // equal rowid and is skipped the second time.
            if (seen != rowOf.end() && seen->second >= rowid) continue;
            rowOf[key] = rowid;
            rows[key] = std::move(v);
        }
        sqlite3_finalize(scan);
        // A scan that reached its end has seen every row, so the backward one is needed only after
        // an error.
        if (rc == SQLITE_DONE) break;
    }
    return rows;
}

// An entry is key length, key, type, number, data length and data: the key ab with an integer
// takes 4 + 2 + 1 + 8 + 4 = 19 bytes. chooseValues compares sets by the checksum of these bytes,
// so equal sets have to come out in the same order with the same fields.
std::vector<uint8_t> KeyValueStore::serialize(const Values& values) {
    std::vector<uint8_t> out;
    for (auto& [key, v] : values) {
        putLe(out, key.size(), 4);
        out.insert(out.end(), key.begin(), key.end());
        putLe(out, uint64_t(v.type), 1);
        putLe(out, uint64_t(v.number), 8);
        putLe(out, v.bytes.size(), 4);
        out.insert(out.end(), v.bytes.begin(), v.bytes.end());
    }
    return out;
}

bool KeyValueStore::parse(const uint8_t* p, size_t n, Values& out) {
    size_t at = 0;
    // Moves at past k bytes if they are there, so each field is then read backwards from at.
    // Comparing with n - at, which cannot go below zero, avoids the overflow that at + k could
    // have with a huge length.
    auto take = [&](size_t k) {
        if (n - at < k) return false;
        at += k;
        return true;
    };
    while (at < n) {
        if (!take(4)) return false;
        size_t keyLen = size_t(getLe(p + at - 4, 4));
        if (!take(keyLen)) return false;
        std::string key(reinterpret_cast<const char*>(p + at - keyLen), keyLen);
        Value v;
        if (!take(1 + 8 + 4)) return false;
        // The 13 bytes just taken are the type at -13, the number from -12 and the data length
        // from -4.
        v.type = Type(p[at - 13]);
        v.number = int64_t(getLe(p + at - 12, 8));
        size_t len = size_t(getLe(p + at - 4, 4));
        if (!take(len)) return false;
        v.bytes.assign(p + at - len, p + at);
        // One unknown type refuses the whole set. Entries read before a failure stay in out, and
        // readGenerations clears them.
        if (v.type != BOOL && v.type != INTEGER && v.type != DATA) return false;
        out[key] = std::move(v);
    }
    return true;
}

void KeyValueStore::readGenerations(const std::string& path) {
    for (int slot = 0; slot < 2; ++slot) {
        Generation& g = _generations[slot];
        g = Generation{};
        VfsFile file(generationName(path, slot), false);
        std::vector<uint8_t> bytes;
        if (!file.isOpen() || !file.readAll(bytes)) continue;
        g.present = true;
        // The size test comes first, so the header can be read and the subtraction of header and
        // checksum below cannot wrap round. A file refused here stays present with sequence 0.
        if (bytes.size() < GEN_HEADER + 4 || std::memcmp(bytes.data(), GEN_MAGIC, 4) != 0) continue;
        g.sequence = getLe(bytes.data() + 4, 8);
        g.valuesSum = uint32_t(getLe(bytes.data() + 12, 4));
        size_t length = size_t(getLe(bytes.data() + 16, 4));
        if (length != bytes.size() - GEN_HEADER - 4) continue;
        const uint8_t* payload = bytes.data() + GEN_HEADER;
        // parse runs only once both checksums match: the one over the whole file and the one over
        // the values alone, which chooseValues also uses.
        g.whole =
            crc32(bytes.data(), bytes.size() - 4) == uint32_t(getLe(bytes.data() + bytes.size() - 4, 4)) &&
            crc32(payload, length) == g.valuesSum && parse(payload, length, g.values);
        if (!g.whole) g.values.clear();
    }
    _newestSlot = -1;
    _sequence = 0;
    for (int slot = 0; slot < 2; ++slot) {
        const Generation& g = _generations[slot];
        // A damaged generation's number counts as well, so the next one written is higher than
        // both; only a whole one can become the newest slot.
        if (g.sequence > _sequence) _sequence = g.sequence;
        if (g.whole && (_newestSlot < 0 || g.sequence > _generations[_newestSlot].sequence))
            _newestSlot = slot;
    }
}

KeyValueStore::Values KeyValueStore::chooseValues(const Values* fileValues, std::string& note) {
    note.clear();
    int order[2] = {0, 1};
    // Newest first, slot 0 on a tie. Say slot 0 is whole with sequence 7 and slot 1 is torn with a
    // readable sequence 8: if the file holds the values of 7, the file is kept, and the note makes
    // open write generation 9 into slot 1.
    if (_generations[1].sequence > _generations[0].sequence) std::swap(order[0], order[1]);
    std::vector<uint8_t> bytes;
    if (fileValues) bytes = serialize(*fileValues);
    uint32_t fileSum = crc32(bytes.data(), bytes.size());
    bool any = false;
    bool skipped = false;
    for (int slot : order) {
        const Generation& g = _generations[slot];
        if (!g.present) continue;
        any = true;
        // The file holds this generation, even when the copy in the generation file is damaged.
        if (fileValues && (g.whole || g.sequence > 0) && fileSum == g.valuesSum) {
            if (skipped) note = "the newest generation is damaged; the file holds the one before it";
            return *fileValues;
        }
        // A whole generation that differs from the file wins over it, as after a cut between
        // writing the generation and committing the table.
        if (g.whole) {
            note = std::string(fileValues ? "the values do not check out" : "no database file") +
                   ": generation " + std::to_string(g.sequence) +
                   (skipped ? " (the one before the newest)" : "") + " taken, " +
                   std::to_string(g.values.size()) + " values";
            return g.values;
        }
        skipped = true;
    }
    if (any && fileValues) note = "no generation checks out: the values taken as the file holds them";
    return fileValues ? *fileValues : Values{};
}

bool KeyValueStore::writeGeneration(const Values& values, std::string& error) {
    std::vector<uint8_t> payload = serialize(values);
    std::vector<uint8_t> bytes(GEN_MAGIC, GEN_MAGIC + 4);
    putLe(bytes, _sequence + 1, 8);
    putLe(bytes, crc32(payload.data(), payload.size()), 4);
    putLe(bytes, payload.size(), 4);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    putLe(bytes, crc32(bytes.data(), bytes.size()), 4);
    // Never over the newest whole one.
    int slot = _newestSlot == 0 ? 1 : 0;
    // With slot 0 the newest, slot 1 is written, and the other way round; with none whole, slot 0
    // is.
    VfsFile file(generationName(_path, slot), true);
    int rc = file.isOpen() ? file.writeAll(bytes) : SQLITE_CANTOPEN;
    if (rc != SQLITE_OK) {
        error = std::string("the generation file cannot be written: ") + sqlite3_errstr(rc);
        // Torn, perhaps: the other one stays the newest.
        _generations[slot] = Generation{};
        return false;
    }
    Generation& g = _generations[slot];
    g.present = g.whole = true;
    // The number moves on only after the file is written and synced, so a failed attempt leaves it
    // to be used again.
    g.sequence = ++_sequence;
    g.valuesSum = uint32_t(getLe(bytes.data() + 12, 4));
    g.values = values;
    _newestSlot = slot;
    return true;
}

// Queues the changes that turn _committed into values, including deletions. With a=1, b=2
// committed and a=1, c=3 wanted, it queues c=3 and the removal of b. emplace leaves keys that are
// already pending alone, so newer writes win.
void KeyValueStore::pendDifference(const Values& values) {
    for (auto& [key, v] : values) {
        auto it = _committed.find(key);
        if (it == _committed.end() || it->second.type != v.type || it->second.number != v.number ||
            it->second.bytes != v.bytes)
            _pending.emplace(key, v);
    }
    for (auto& [key, v] : _committed)
        if (!values.count(key)) _pending.emplace(key, Value{});
}

bool KeyValueStore::buildFile(const std::string& path, const Values& values, std::string& error) {
    // The new database is made whole under another name and then renamed over path, so path goes
    // straight from the old file to the finished one. The caller must have closed the old database
    // first.
    std::string temp = path + ".salvage";
    std::remove(temp.c_str());
    std::remove((temp + "-journal").c_str());
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    // A rollback journal, so the finished file needs nothing beside it.
    ok = ok && exec(db, "PRAGMA journal_mode=DELETE", error) && exec(db, "PRAGMA synchronous=FULL", error) &&
         exec(db, "BEGIN", error) &&
         exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)", error);
    sqlite3_stmt* insert = nullptr;
    if (ok && sqlite3_prepare_v2(db, "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1, &insert,
                                 nullptr) != SQLITE_OK)
        ok = false;
    for (auto& [key, v] : values) {
        if (!ok) break;
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, key.c_str(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, v.type);
        if (v.type == DATA)
            sqlite3_bind_blob(insert, 3, v.bytes.data(), int(v.bytes.size()), SQLITE_STATIC);
        else
            sqlite3_bind_int64(insert, 3, v.number);
        // An empty vector's data pointer may be null, which sqlite3_bind_blob binds as NULL; this
        // binding takes its place with a blob of no bytes.
        if (v.type == DATA && v.bytes.empty()) sqlite3_bind_zeroblob(insert, 3, 0);
        ok = sqlite3_step(insert) == SQLITE_DONE;
    }
    sqlite3_finalize(insert);
    if (ok && !exec(db, "COMMIT", error)) ok = false;
    if (!ok && error.empty() && db) error = sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    if (ok) {
        // The damaged file's log must not be replayed into the new one.
        std::rename((path + "-wal").c_str(), (path + ".corrupt-wal").c_str());
        std::remove((path + "-shm").c_str());
        ok = std::rename(temp.c_str(), path.c_str()) == 0;
        if (!ok) error = std::strerror(errno);
        syncDirectory(path);
    }
    if (!ok) std::remove(temp.c_str());
    return ok;
}

// Rebuilds the file from the best values at hand and opens it. True means the new file is in use
// and holds the pending writes too; false means that nothing was done or that the file could not
// be replaced. A call made while another runs returns false at once.
bool KeyValueStore::replaceDamaged(const std::string& why) {
    if (_replacing || _path.empty()) return false;
    _replacing = true;
    // finalize clears _path, so the name is copied first.
    std::string path = _path;
    bool missing = !exists(path);
    // What the open file still gives; the newest generation that checks out beats it.
    Values rows = salvage();
    if (_db) {
        // This run's own commits were checked against nothing: they are what it wrote.
        for (auto& [key, v] : _committed)
            rows[key] = v;
    }
    std::string source = "the damaged file";
    if (missing && !_db) {
        // No generation: the newest damaged copy left by an earlier salvage.
        std::string aside = path + ".corrupt";
        // Stops at the first gap in the numbers: with .corrupt, .corrupt.1 and .corrupt.2 there,
        // .corrupt.2 is read.
        for (int n = 1; n < 1000 && exists(path + ".corrupt." + std::to_string(n)); ++n)
            aside = path + ".corrupt." + std::to_string(n);
        sqlite3* db = nullptr;
        if (exists(aside) && sqlite3_open_v2(("file:" + aside + "?immutable=1").c_str(), &db,
                                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            std::swap(db, _db);
            rows = salvage();
            std::swap(db, _db);
            source = aside;
        }
        sqlite3_close_v2(db);
    }
    finalize();
    std::string note;
    // With no file and no damaged copy there is nothing to compare, so chooseValues gets null and
    // does not take the empty rows for a file's contents.
    bool fromNothing = missing && source == "the damaged file";
    Values values = chooseValues(fromNothing ? nullptr : &rows, note);
    if (!note.empty()) source = note;

    // The damaged copy is kept; an earlier one keeps its name, this one takes the next free one.
    std::string aside;
    if (!missing) {
        aside = path + ".corrupt";
        for (int n = 1; n < 1000 && exists(aside); ++n)
            aside = path + ".corrupt." + std::to_string(n);
        // A hard link gives the damaged file a second name while path still leads to it, so path
        // is not left without a file before buildFile renames the new one over it. Where linking
        // fails a copy is tried, and failing that too, no copy is kept.
        if (link(path.c_str(), aside.c_str()) != 0 && !copyFile(path, aside)) aside.clear();
    }
    std::string error;
    Failure failure;
    bool ok = buildFile(path, values, error) && openFile(path, error, failure);
    if (ok) {
        // Set before persist runs, since persist builds the next generation from _committed plus
        // _pending.
        _committed = values;
        // What was not flushed yet is newer than anything the old file held.
        if (!_pending.empty()) ok = persist(error) == SQLITE_OK;
    }
    std::string where = missing         ? std::string("missing")
                        : aside.empty() ? "no copy kept"
                                        : "moved aside to " + aside;
    if (ok && missing) {
        logTagged(TAG, "database %s is missing: made again, %zu values recovered (%s)", path.c_str(),
                  values.size(), source.c_str());
    } else if (ok) {
        logTagged(TAG, "damaged database %s (%s): %s, %zu values recovered (%s)", path.c_str(), why.c_str(),
                  where.c_str(), values.size(), source.c_str());
    } else {
        logTagged(
            TAG,
            "damaged database %s (%s) %s, but no new file could be written (%s): keeping values in memory",
            path.c_str(), why.c_str(), where.c_str(), error.c_str());
        finalize();
        Values pending = std::move(_pending);
        if (openMemory()) {
            _pending = values;
            commitPending(error);
            _pending = std::move(pending);
            _retryPath = path;
        }
        _lastFlushOnDisk = false;
    }
    _replacing = false;
    return ok;
}

// Another file under the same name counts as gone too: SQLite would go on writing to the old one,
// which the path no longer reaches. ENOTDIR covers a parent directory replaced by a file.
bool KeyValueStore::fileGone() const {
    struct stat st;
    if (stat(_path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    return uint64_t(st.st_dev) != _device || uint64_t(st.st_ino) != _inode;
}

// Expects finalize to have run, as the old handle in _db would be overwritten. The cleared _path
// is what tells persist and flush that there is no file.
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

// The three statements live until finalize. If one fails, those made before it stay set, and
// finalize releases them.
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

// Works on a half-opened store and when called twice, since each handle is emptied once released.
// The statements go before the connection they belong to.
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
    // Writes that this last flush could not save are dropped just below.
    if (_db) flush();
    _pending.clear();
    _committed.clear();
    _retryPath.clear();
    finalize();
}
// Pending writes answer first, so a value reads back before it is flushed and a pending deletion
// hides the stored row. The retry after a rebuild passes false for mayReplace, which stops a
// second rebuild and an endless recursion.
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
    // Code and message are taken now, before later calls on the connection can replace them.
    int code = sqlite3_extended_errcode(_db);
    std::string error = sqlite3_errmsg(_db);
    sqlite3_reset(_select);
    sqlite3_clear_bindings(_select);
    // SQLITE_DONE means there is no such key, which is an ordinary answer and not logged.
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) return found;
    // The rows may still be there past a damaged index: salvage them into a new file and ask again.
    if (mayReplace && isDamage(code) && replaceDamaged(error)) return fetch(key, out, false);
    logTagged(TAG, "cannot read \"%s\": %s", key, error.c_str());
    return false;
}

// Expects the type in column 1 and the value in column 2, as both _select and the scans in salvage
// return them. The type is checked as a 64-bit number before it is cast.
bool KeyValueStore::readValue(sqlite3_stmt* s, const char* key, Value& out) {
    int64_t type = sqlite3_column_int64(s, 1);
    if (type != BOOL && type != INTEGER && type != DATA) {
        if (!_quietReads)
            logTagged(TAG, "\"%s\" is stored with an unknown type %lld: ignored", key, (long long)type);
        return false;
    }
    out.type = Type(type);
    if (out.type == DATA) {
        auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s, 2));
        int n = sqlite3_column_bytes(s, 2);
        // SQLite gives a null pointer for an empty blob; adding 0 to it then yields an empty
        // range.
        out.bytes.assign(p, p + (p ? n : 0));
    } else {
        out.number = sqlite3_column_int64(s, 2);
    }
    return true;
}

// A key stored with another type reads as if it were not there and gives the default;
// getIntegerForKey does the same.
bool KeyValueStore::getBoolForKey(const char* key, bool defaultValue) {
    Value v;
    return fetch(key, v) && v.type == BOOL ? v.number != 0 : defaultValue;
}

void KeyValueStore::setBoolForKey(const char* key, bool value) {
    if (!key) return;
    // Only queued here; flush takes it to the table. The entry may still hold an earlier write of
    // another type, so its bytes are cleared: they would go into the generation but not into the
    // table row, and the two checksums would differ.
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

// An empty result stands for a missing key, another type and stored empty data alike.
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
    // The table row of a data value has no place for a number, so one left from an earlier write
    // would make the generation differ from the file.
    v.number = 0;
    auto* p = static_cast<const uint8_t*>(bytes);
    // A null pointer or a size of zero stores an empty data value, which is still an entry and not
    // a deletion.
    if (p && size)
        v.bytes.assign(p, p + size);
    else
        v.bytes.clear();
}

void KeyValueStore::deleteValueForKey(const char* key) {
    if (!key) return;
    // An empty value of type NONE marks a deletion: fetch reports the key as missing and
    // commitPending removes its row.
    _pending[key] = Value{};
}

// Writes all of _pending in one transaction and empties it only after the commit, so after a
// failure the writes are still there for the next try. Returns SQLITE_OK or the extended error
// code. IMMEDIATE takes the write lock at the start, before any row is changed.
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
            // Fetched before the reset and the rollback below can change it.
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
        // Some errors make SQLite roll back by itself, and this then fails; its result does not
        // matter, and the first error is the one returned.
        exec(_db, "ROLLBACK", ignored);
        return code;
    }
    _pending.clear();
    return SQLITE_OK;
}

// A commit can succeed on a damaged file and still leave a value that a lookup cannot find.
bool KeyValueStore::readsBack(const Values& written) {
    // Needs _pending to be empty, as persist leaves it, or fetch would answer from there and not
    // from the table. A deletion passes when its key is not found.
    for (auto& [key, v] : written) {
        Value got;
        bool found = fetch(key.c_str(), got);
        if (found != (v.type != NONE)) return false;
        if (found && (got.type != v.type || got.number != v.number || got.bytes != v.bytes)) return false;
    }
    return true;
}

// Builds the full new set first, because a generation holds every value and not just the changes.
// The table gets only _pending.
int KeyValueStore::persist(std::string& error) {
    Values merged = _committed;
    for (auto& [key, v] : _pending) {
        if (v.type == NONE)
            merged.erase(key);
        else
            merged[key] = v;
    }
    bool onFile = !_path.empty();
    std::string ignored;
    // Room for the log and the generation comes from the last checkpoint.
    if (onFile && _checkpointFirst) exec(_db, "PRAGMA wal_checkpoint(TRUNCATE)", ignored);
    // The generation first: a cut before the commit leaves it the newest that checks out.
    if (onFile && !writeGeneration(merged, error)) {
        // Makes the next try begin with a checkpoint that moves the log into the database and cuts
        // it to zero length.
        _checkpointFirst = true;
        return SQLITE_IOERR;
    }
    // When this fails the generation already holds the new set, while _pending keeps the writes
    // for another attempt.
    int code = commitPending(error);
    if (code != SQLITE_OK) {
        _checkpointFirst = true;
        return code;
    }
    // Moved on only after the commit, so it does not run ahead of the table.
    _committed = std::move(merged);
    // Keeps the log at a few pages, so a nearly full disk still takes the next save.
    if (onFile) _checkpointFirst = !exec(_db, "PRAGMA wal_checkpoint(PASSIVE)", ignored);
    return SQLITE_OK;
}

// Called by flush while the store is in memory and has a file to go back to. On success it only
// queues changes; the persist that follows in flush writes them to the file.
bool KeyValueStore::retryFile() {
    std::string path = _retryPath;
    Values values = _committed;
    Values pending = std::move(_pending);
    _pending.clear();
    finalize();
    std::string error;
    Failure failure;
    readGenerations(path);
    if (openFile(path, error, failure)) {
        _retryPath.clear();
        _committed = salvage();
        pendDifference(values);
        // Assigned over the queued differences, since writes that were not flushed are the newest.
        for (auto& [key, v] : pending)
            _pending[key] = std::move(v);
        logTagged(TAG, "database %s can be written again", path.c_str());
        return true;
    }
    finalize();
    if (!openMemory()) return false;
    _pending = std::move(values);
    commitPending(error);
    _committed.clear();
    for (auto& [key, v] : _pending)
        _committed[key] = v;
    _pending = std::move(pending);
    _retryPath = path;
    return false;
}

// Ends a flush: the result is remembered, passed to the observer and handed back for the caller to
// return.
bool KeyValueStore::finishFlush(bool onDisk) {
    _lastFlushOnDisk = onDisk;
    if (saveObserver()) saveObserver()(onDisk);
    return onDisk;
}

bool KeyValueStore::flush() {
    // With nothing to write, neither the last result nor the observer is touched, and no file is
    // tried again.
    if (_pending.empty()) return true;
    if (!_db) {
        logTagged(TAG, "flush with no open database: %zu writes not saved", _pending.size());
        return finishFlush(false);
    }
    if (_path.empty() && !_retryPath.empty()) retryFile();
    if (!_path.empty() && fileGone()) {
        // This run's values, held in memory, go into the new file with the writes on top.
        std::string path = _path;
        Values rows = _committed;
        finalize();
        std::error_code ec;
        fs::create_directories(fs::path(path).parent_path(), ec);
        std::string error;
        Failure failure;
        // The generations may have gone with the database; reading them anew sets the sequence and
        // slot by what is on disk now.
        readGenerations(path);
        if (!openFile(path, error, failure)) {
            logTagged(TAG, "database %s is gone and cannot be made again (%s): keeping values in memory only",
                      path.c_str(), error.c_str());
            finalize();
            if (!openMemory()) return finishFlush(false);
        } else {
            logTagged(TAG, "database %s is gone: writing it anew with %zu values", path.c_str(), rows.size());
        }
        // The new table does not hold these rows yet, so they become pending instead of committed.
        // emplace keeps a newer write or deletion of the same key.
        _committed.clear();
        for (auto& [key, v] : rows)
            _pending.emplace(key, std::move(v));
    }
    // persist empties _pending, so the check afterwards needs its own copy.
    Values written = _pending;
    std::string error;
    int code = persist(error);
    if (code == SQLITE_OK && !_path.empty() && !readsBack(written)) {
        // Put back because the commit cleared them: replaceDamaged saves what is pending into the
        // new file, and the SQLITE_CORRUPT set next is what sends the flush there.
        _pending = written;
        code = SQLITE_CORRUPT;
        error = "a value written does not read back";
    }
    // A successful replacement has already saved the pending writes, so the flush counts as done.
    if (code != SQLITE_OK && isDamage(code) && replaceDamaged(error)) code = SQLITE_OK;
    if (code != SQLITE_OK) {
        logTagged(TAG, "flush failed, kept for the next flush: %s", error.c_str());
        return finishFlush(false);
    }
    // Kept for this run, but nothing reached a file: not a save.
    if (_path.empty()) {
        logTagged(TAG, "flush: the store is in memory only, nothing was written to disk");
        return finishFlush(false);
    }
    return finishFlush(true);
}

} // namespace engine
