/*
 * Puts a layer between SQLite and its default VFS that can refuse writes, act as a read-only
 * folder, and log each write, truncate, sync and delete that succeeded. snapshot reads a
 * directory's files, afterCut replays the log on them to work out what a power cut would leave,
 * and restore puts that result on disk. The switches and the log live in the FaultVfs object,
 * which open files point to, so connections must be closed before it is destroyed.
 */
#include "FaultVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

struct Layer {
    sqlite3_vfs vfs;
    sqlite3_vfs* real;
    FaultVfs* owner;
};

struct File {
    // Must stay the first member: SQLite knows the file only as a sqlite3_file pointer, which the
    // functions below cast back to File.
    sqlite3_file base;
    FaultVfs* owner;
    // A pointer, because SQLite supplies raw memory and no constructor or destructor runs for this
    // struct; xClose deletes the string.
    std::string* name;
    sqlite3_file* real; // allocated right after this struct
};

FaultVfs* ownerOf(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->owner;
}
sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

void record(sqlite3_file* f, FaultVfs::Op::Kind kind, int64_t offset, const void* bytes, int n) {
    File* file = reinterpret_cast<File*>(f);
    // SQLite opens some temporary files without a name; their operations are not logged, as there
    // is no file to replay them on.
    if (!file->owner->recording || !file->name) return;
    FaultVfs::Op op{kind, *file->name, offset, {}};
    if (bytes) op.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n);
    file->owner->ops.push_back(std::move(op));
}

int xClose(sqlite3_file* f) {
    File* file = reinterpret_cast<File*>(f);
    int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    delete file->name;
    file->name = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return realOf(f)->pMethods->xRead(realOf(f), p, n, at);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    // Refused before the real call, so the file keeps its bytes and the log gets no entry.
    if (ownerOf(f)->diskFull) return SQLITE_FULL;
    int rc = realOf(f)->pMethods->xWrite(realOf(f), p, n, at);
    if (rc == SQLITE_OK) record(f, FaultVfs::Op::WRITE, at, p, n);
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (ownerOf(f)->diskFull) return SQLITE_FULL;
    int rc = realOf(f)->pMethods->xTruncate(realOf(f), size);
    if (rc == SQLITE_OK) record(f, FaultVfs::Op::TRUNCATE, size, nullptr, 0);
    return rc;
}
int xSync(sqlite3_file* f, int flags) {
    int rc = realOf(f)->pMethods->xSync(realOf(f), flags);
    if (rc == SQLITE_OK) {
        record(f, FaultVfs::Op::SYNC, 0, nullptr, 0);
        FaultVfs* owner = ownerOf(f);
        // The count rises whether or not the log is on. By the time the callback runs, the count
        // includes this sync, so the first call gets 1, and a recorded sync is already in ops.
        ++owner->syncs;
        if (owner->afterSync) owner->afterSync(owner->syncs);
    }
    return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

// Version 2 includes the shared-memory calls that WAL mode uses. The two null entries are the
// memory-mapping calls of version 3, which SQLite does not use at this version.
const sqlite3_io_methods METHODS = {
    2,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    nullptr,
    nullptr,
};

Layer* layerOf(sqlite3_vfs* vfs) {
    return static_cast<Layer*>(vfs->pAppData);
}

int vOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    Layer* layer = layerOf(vfs);
    File* file = reinterpret_cast<File*>(f);
    // Clears only this layer's part of the memory. It also leaves base.pMethods null, so after an
    // early return SQLite sees the file as not open and does not call xClose.
    std::memset(file, 0, sizeof(File));
    file->owner = layer->owner;
    // The real VFS's file object sits directly behind File in the same block, for which the
    // constructor reserves room through szOsFile.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    if (layer->owner->readOnly && (flags & SQLITE_OPEN_READWRITE)) {
        // An existing database opens read-only, as in a folder it may not write; nothing new is made.
        if (!name || !fs::exists(name) || !(flags & SQLITE_OPEN_MAIN_DB)) return SQLITE_CANTOPEN;
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    int rc = layer->real->xOpen(layer->real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        file->base.pMethods = nullptr;
        return rc;
    }
    // Allocated only once the real open has succeeded, as a failed open gets no xClose to free it.
    file->name = name ? new std::string(name) : nullptr;
    file->base.pMethods = &METHODS;
    return SQLITE_OK;
}
int vDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    Layer* layer = layerOf(vfs);
    if (layer->owner->readOnly) return SQLITE_IOERR_DELETE;
    int rc = layer->real->xDelete(layer->real, name, syncDir);
    if (rc == SQLITE_OK && layer->owner->recording)
        layer->owner->ops.push_back({FaultVfs::Op::DELETE, name, 0, {}});
    return rc;
}
int vAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    Layer* layer = layerOf(vfs);
    int rc = layer->real->xAccess(layer->real, name, flags, out);
    // Only the question about write access is changed; whether a file exists is still answered
    // truthfully.
    if (rc == SQLITE_OK && layer->owner->readOnly && flags == SQLITE_ACCESS_READWRITE) *out = 0;
    return rc;
}
int vFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
    return layerOf(vfs)->real->xFullPathname(layerOf(vfs)->real, name, n, out);
}
void* vDlOpen(sqlite3_vfs* vfs, const char* name) {
    return layerOf(vfs)->real->xDlOpen(layerOf(vfs)->real, name);
}
void vDlError(sqlite3_vfs* vfs, int n, char* out) {
    layerOf(vfs)->real->xDlError(layerOf(vfs)->real, n, out);
}
void (*vDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return layerOf(vfs)->real->xDlSym(layerOf(vfs)->real, handle, symbol);
}
void vDlClose(sqlite3_vfs* vfs, void* handle) {
    layerOf(vfs)->real->xDlClose(layerOf(vfs)->real, handle);
}
int vRandomness(sqlite3_vfs* vfs, int n, char* out) {
    return layerOf(vfs)->real->xRandomness(layerOf(vfs)->real, n, out);
}
int vSleep(sqlite3_vfs* vfs, int us) {
    return layerOf(vfs)->real->xSleep(layerOf(vfs)->real, us);
}
int vCurrentTime(sqlite3_vfs* vfs, double* out) {
    return layerOf(vfs)->real->xCurrentTime(layerOf(vfs)->real, out);
}
int vGetLastError(sqlite3_vfs* vfs, int n, char* out) {
    return layerOf(vfs)->real->xGetLastError(layerOf(vfs)->real, n, out);
}

std::vector<uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Applies a write or truncate to a file held in memory; sync and delete change no bytes here and
// are handled by afterCut.
void applyOp(std::vector<uint8_t>& file, const FaultVfs::Op& op) {
    if (op.kind == FaultVfs::Op::TRUNCATE) {
        file.resize(size_t(op.offset));
    } else if (op.kind == FaultVfs::Op::WRITE) {
        size_t end = size_t(op.offset) + op.bytes.size();
        // A write past the end fills the gap with zeros: 100 bytes at offset 4096 of an empty file
        // make it 4196 long.
        if (file.size() < end) file.resize(end);
        std::memcpy(file.data() + op.offset, op.bytes.data(), op.bytes.size());
    }
}

} // namespace

FaultVfs::FaultVfs() {
    sqlite3_initialize();
    auto* layer = new Layer{};
    // Has to be looked up before the layer is registered as the default, or the layer would find
    // itself and forward to itself without end.
    layer->real = sqlite3_vfs_find(nullptr);
    layer->owner = this;
    sqlite3_vfs& v = layer->vfs;
    v.iVersion = 1;
    // SQLite allocates this many bytes per open file: the File header plus whatever the real VFS
    // needs behind it.
    v.szOsFile = int(sizeof(File)) + layer->real->szOsFile;
    v.mxPathname = layer->real->mxPathname;
    v.zName = "fault";
    v.pAppData = layer;
    v.xOpen = vOpen;
    v.xDelete = vDelete;
    v.xAccess = vAccess;
    v.xFullPathname = vFullPathname;
    v.xDlOpen = vDlOpen;
    v.xDlError = vDlError;
    v.xDlSym = vDlSym;
    v.xDlClose = vDlClose;
    v.xRandomness = vRandomness;
    v.xSleep = vSleep;
    v.xCurrentTime = vCurrentTime;
    v.xGetLastError = vGetLastError;
    _vfs = &layer->vfs;
    // The 1 makes this the default, so code that opens a database without naming a VFS goes
    // through it.
    sqlite3_vfs_register(_vfs, 1);
}

FaultVfs::~FaultVfs() {
    Layer* layer = static_cast<Layer*>(_vfs->pAppData);
    sqlite3_vfs_unregister(_vfs);
    sqlite3_vfs_register(layer->real, 1);
    delete layer;
}

// Keys are paths as spelled through dir. They must equal the full names SQLite passes to vOpen,
// since afterCut joins log and snapshot by them. The -shm file is left out because SQLite can
// rebuild that index from the WAL.
FaultVfs::Files FaultVfs::snapshot(const std::string& dir) {
    Files files;
    for (auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().string();
        if (entry.is_regular_file() && name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") != 0)
            files[name] = readFile(entry.path());
    }
    return files;
}

// Replays the first cut operations. Writes and truncates wait per file until a sync of that same
// file, and deletes count at once. With write A, sync A, write B on one file and a cut of 3, A
// survives and B is lost unless tear is set.
FaultVfs::Files FaultVfs::afterCut(const Files& before, const std::vector<Op>& ops, size_t cut, bool tear) {
    Files durable = before;
    std::map<std::string, std::vector<const Op*>> unsynced;
    for (size_t i = 0; i < cut && i < ops.size(); ++i) {
        const Op& op = ops[i];
        if (op.kind == Op::SYNC) {
            for (const Op* w : unsynced[op.file])
                applyOp(durable[op.file], *w);
            unsynced[op.file].clear();
        } else if (op.kind == Op::DELETE) {
            durable.erase(op.file);
            // Waiting writes go too, or a later sync or the tear step would bring the deleted file
            // back.
            unsynced.erase(op.file);
        } else {
            unsynced[op.file].push_back(&op);
        }
    }
    // With tear, the unsynced operations do reach the disk, in order, except that the last write
    // before the cut arrives damaged.
    if (tear) {
        const Op* last = nullptr;
        for (size_t i = std::min(cut, ops.size()); i-- > 0;)
            if (ops[i].kind == Op::WRITE) {
                // If this write was already synced it is no longer waiting, so nothing is torn and
                // the remaining operations are applied whole.
                last = &ops[i];
                break;
            }
        for (auto& [file, writes] : unsynced) {
            for (const Op* w : writes) {
                if (w != last) {
                    applyOp(durable[file], *w);
                    continue;
                }
                // The last sector, half written, half junk.
                Op torn = *w;
                // Start of the write's last 512-byte piece, counted from the start of the write:
                // 4096 bytes give 4095 / 512 * 512 = 3584, 1000 bytes give 512, and 512 or fewer
                // give 0.
                size_t sector = torn.bytes.size() > 512 ? (torn.bytes.size() - 1) / 512 * 512 : 0;
                std::vector<uint8_t>& f = durable[file];
                for (size_t k = sector; k < torn.bytes.size(); ++k) {
                    size_t at = size_t(torn.offset) + k;
                    // The old byte includes the earlier waiting writes, and the XOR makes the junk
                    // differ from it in every case. For a 4096-byte write, bytes 3584 to 3839 are
                    // new and 3840 to 4095 are junk.
                    uint8_t old = at < f.size() ? f[at] : 0;
                    torn.bytes[k] =
                        k - sector < (torn.bytes.size() - sector) / 2 ? torn.bytes[k] : uint8_t(old ^ 0xA5);
                }
                applyOp(f, torn);
            }
        }
    }
    return durable;
}

void FaultVfs::restore(const std::string& dir, const Files& files) {
    // Everything in dir is removed first, including a -shm file that the snapshot does not hold,
    // so no state from after the cut remains.
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(dir, ec))
        fs::remove_all(entry.path(), ec);
    for (auto& [name, bytes] : files) {
        // The names are full paths, so each file returns to where it was read from.
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}
