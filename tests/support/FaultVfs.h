// A file layer under SQLite's default one, and so under the store, for what a
// disk does that a test cannot wait for: it fills up, turns read-only, or loses
// power. While a FaultVfs lives it is the default layer.
//
//   FaultVfs vfs;
//   vfs.recording = true;          // every write, truncate, sync and delete
//   kv.flush();
//   auto files = FaultVfs::afterCut(before, vfs.ops, cut, tear);
//
// No test framework in here: the save checker in tools/ uses it too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct sqlite3_vfs;

class FaultVfs {
public:
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    struct Op {
        enum Kind { WRITE, TRUNCATE, SYNC, DELETE } kind;
        std::string file;
        int64_t offset = 0; // WRITE: where; TRUNCATE: the new size
        std::vector<uint8_t> bytes;
    };
    using Files = std::map<std::string, std::vector<uint8_t>>;

    // Writes and truncates fail with SQLITE_FULL.
    bool diskFull = false;
    // Files open for reading only; opening one to write fails as a read-only folder's would.
    bool readOnly = false;
    bool recording = false;
    std::vector<Op> ops;
    // Called after each sync that went through (the number of syncs so far).
    std::function<void(int)> afterSync;
    int syncs = 0;

    // The files of `dir` (every file but a "-shm", which SQLite makes anew), by full path.
    static Files snapshot(const std::string& dir);
    // What the disk holds when the power goes after ops[0..cut): each file as
    // of its last sync. With `tear`, the writes after it reached the disk too,
    // all but the last sector of the last one, which holds half old, half junk.
    static Files afterCut(const Files& before, const std::vector<Op>& ops, size_t cut, bool tear);
    // Writes `files` under their own names, with nothing else beside them.
    static void restore(const std::string& dir, const Files& files);

private:
    sqlite3_vfs* _vfs;
};
