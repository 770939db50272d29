// The store's read path on a damaged database file. The input is the file: the
// store opens it, reads the keys the game keeps, writes and commits, closes, and
// opens it once more. Whatever the file holds, the store must neither crash nor
// lose the write it reported as saved, nor one a failed save left for the next.

#include "FuzzCommon.h"

#include "engine/KeyValueStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string& dir = fuzz::boot();
    std::string path = dir + "fuzz.sqlite";
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(entry.path(), ec);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(bytes, 1, size, f);
        std::fclose(f);
    }

    const uint8_t mark[] = {0x4f, 0x64, 0x65, 0x6e};
    bool retried = false;
    {
        KeyValueStore store;
        store.open(path);
        (void)store.getIntegerForKey("version", 0);
        (void)store.getDataForKey("savedata");
        (void)store.getBoolForKey("sound", true);
        store.setIntegerForKey("version", 9);
        store.setDataForKey("savedata", mark, sizeof mark);
        bool saved = store.flush();
        // A failed save is kept for the next one, which must then hold it all.
        if (!saved) {
            store.setBoolForKey("se", false);
            retried = true;
            saved = store.flush();
        }
        store.close();
        if (!saved) return 0;
    }
    // A flush that reported success must be there after a reopen.
    KeyValueStore again;
    again.open(path);
    if (again.getPath() != path) return 0;
    std::vector<uint8_t> back = again.getDataForKey("savedata");
    if (again.getIntegerForKey("version", 0) != 9 || back.size() != sizeof mark ||
        !std::equal(back.begin(), back.end(), mark) || (retried && again.getBoolForKey("se", true))) {
        std::fprintf(stderr, "a committed write was lost on reopen\n");
        std::abort();
    }
    return 0;
}
