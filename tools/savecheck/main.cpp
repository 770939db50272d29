// savecheck: does a saved game survive what a phone's disk does to it?
//
//   savecheck STORE_DIR WORK_DIR [flips|random N|salvage-kills|power-cuts|all]
//   savecheck STORE_DIR WORK_DIR frequent N     (WORK_DIR on a small file system)
//   savecheck - WORK_DIR start                  (one start on WORK_DIR as it is)
//
// STORE_DIR holds a game's store.sqlite (and its generations). It is copied to
// WORK_DIR, saved twice more there (save A, then save B with one coin more), and
// each trial damages a copy of that, then starts the game twice: load, save,
// load again. The second load is judged against B (the last save) and A (the one
// before): kept, one save lost, mended with a line, changed without a line, or a
// new game; and whether the second save reached the disk.
#include "PlayerRecord.h"

#include "FaultVfs.h"

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::KeyValueStore;

namespace {

std::vector<std::string> g_lines;

std::vector<uint8_t> bytesOf(const PlayerRecordData& d) {
    auto* p = reinterpret_cast<const uint8_t*>(&d);
    return std::vector<uint8_t>(p, p + sizeof d);
}

// One start: open the store of `dir`, load, save; the record as loaded.
std::vector<uint8_t> start(const std::string& dir, bool* saved = nullptr, bool save = true) {
    engine::FileUtils::getInstance()->setWritablePath(dir + "/");
    KeyValueStore::destroyInstance();
    PlayerRecord* r = PlayerRecord::create();
    std::vector<uint8_t> loaded = bytesOf(r->data);
    if (save) r->Save();
    if (saved) *saved = KeyValueStore::getInstance()->lastFlushReachedDisk();
    delete r;
    KeyValueStore::destroyInstance();
    return loaded;
}

struct Tally {
    std::map<std::string, int> counts;
    int neverSaves = 0, trials = 0;
    std::vector<std::string> examples;
    void print(const char* what) const {
        std::printf("%s: %d trials;", what, trials);
        for (auto& [k, n] : counts)
            std::printf(" %s %d;", k.c_str(), n);
        std::printf(" never saves again %d\n", neverSaves);
        for (size_t i = 0; i < examples.size() && i < 5; ++i)
            std::printf("  e.g. %s\n", examples[i].c_str());
    }
};

struct Bench {
    std::string base; // WORK_DIR/base: the store after saves A and B
    std::vector<uint8_t> a, b, fresh;
};

std::string judge(const Bench& bench, const std::vector<uint8_t>& got, bool lined) {
    if (got == bench.b) return "kept";
    if (got == bench.a) return "one save lost";
    if (got == bench.fresh) return "NEW GAME";
    return lined ? "mended with a line" : "CHANGED SILENTLY";
}

// Two starts on `dir` as the trial left it.
void twoStarts(const Bench& bench, const std::string& dir, Tally& t, const std::string& what) {
    g_lines.clear();
    start(dir);
    bool saved = false;
    std::vector<uint8_t> got = start(dir, &saved);
    bool lined = false;
    for (auto& l : g_lines)
        lined = lined || l.rfind("savedata:", 0) == 0 || l.find("KeyValueStore") != std::string::npos;
    std::string verdict = judge(bench, got, lined);
    ++t.trials;
    ++t.counts[verdict];
    if (!saved) ++t.neverSaves;
    if ((verdict != "kept" && verdict != "one save lost") || !saved)
        t.examples.push_back(what + ": " + verdict + (saved ? "" : ", never saves again"));
}

void copyDir(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::remove_all(to, ec);
    fs::create_directories(to);
    for (auto& e : fs::directory_iterator(from))
        if (e.is_regular_file()) fs::copy_file(e.path(), to + "/" + e.path().filename().string());
}

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bench prepare(const std::string& storeDir, const std::string& work) {
    Bench bench;
    bench.base = work + "/base";
    copyDir(storeDir, bench.base);
    // Save A: the game as loaded; save B: one coin more.
    engine::FileUtils::getInstance()->setWritablePath(bench.base + "/");
    KeyValueStore::destroyInstance();
    PlayerRecord* r = PlayerRecord::create();
    r->Save();
    bench.a = bytesOf(r->data);
    r->data.money += 1;
    r->Save();
    bench.b = bytesOf(r->data);
    delete r;
    KeyValueStore::destroyInstance();
    std::error_code ec;
    fs::remove_all(work + "/empty", ec);
    fs::create_directories(work + "/empty");
    bench.fresh = start(work + "/empty", nullptr, false);
    PlayerRecordData d;
    std::memcpy(&d, bench.b.data(), sizeof d);
    int guests = 0, texts = 0;
    for (int g = 0; g < 12; ++g) {
        guests += d.guestPoints[g] >= 0;
        for (int i = 0; i < 30; ++i)
            texts += d.textCount[g][i] > 0;
    }
    std::printf("store: %ju bytes, money %d, %d guests, %d texts\n",
                uintmax_t(fs::file_size(bench.base + "/store.sqlite")), d.money, guests, texts);
    return bench;
}

void flips(const Bench& bench, const std::string& work, const std::string& file) {
    Tally t;
    std::string trial = work + "/trial";
    size_t size = fs::file_size(bench.base + "/" + file);
    std::vector<uint8_t> original = readAll(bench.base + "/" + file);
    for (size_t at = 0; at < size; ++at) {
        copyDir(bench.base, trial);
        std::vector<uint8_t> bytes = original;
        bytes[at] ^= 0xFF;
        writeAll(trial + "/" + file, bytes);
        twoStarts(bench, trial, t, file + " offset " + std::to_string(at));
    }
    t.print(("every byte of " + file + " flipped").c_str());
}

void randomValues(const Bench& bench, const std::string& work, int n) {
    Tally t;
    std::mt19937 rng(20261225);
    std::string trial = work + "/trial";
    std::vector<uint8_t> original = readAll(bench.base + "/store.sqlite");
    for (int k = 0; k < n; ++k) {
        copyDir(bench.base, trial);
        std::vector<uint8_t> bytes = original;
        size_t at = std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng);
        uint8_t value = uint8_t(std::uniform_int_distribution<int>(0, 255)(rng));
        if (value == bytes[at]) value ^= 1;
        bytes[at] = value;
        writeAll(trial + "/store.sqlite", bytes);
        twoStarts(bench, trial, t, "offset " + std::to_string(at) + " = " + std::to_string(value));
    }
    t.print("a random value at a random offset");
}

// A salvage (the key index damaged) killed after each of its syncs.
void salvageKills(const Bench& bench, const std::string& work) {
    Tally t;
    std::string trial = work + "/trial";
    int syncs = 0;
    for (int killAt = 1;; ++killAt) {
        copyDir(bench.base, trial);
        // The schema's text: every start before the fix found "no such column".
        std::vector<uint8_t> bytes = readAll(trial + "/store.sqlite");
        std::string text(bytes.begin(), bytes.end());
        size_t at = text.find("type INTEGER");
        if (at == std::string::npos) return;
        bytes[at] = 'x';
        writeAll(trial + "/store.sqlite", bytes);
        pid_t pid = fork();
        if (pid == 0) {
            FaultVfs vfs;
            vfs.afterSync = [killAt](int n) {
                if (n == killAt) _exit(9);
            };
            start(trial, nullptr, false);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        twoStarts(bench, trial, t, "killed after sync " + std::to_string(killAt));
        if (finished) break;
        syncs = killAt;
    }
    t.print(("a kill after each of the salvage's " + std::to_string(syncs) + " syncs").c_str());
}

// Power cuts at each sync of a save and at random points between.
void powerCuts(const Bench& bench, const std::string& work) {
    Tally t;
    std::string trial = work + "/trial";
    copyDir(bench.base, trial);
    FaultVfs::Files before, after;
    std::vector<FaultVfs::Op> ops;
    {
        FaultVfs vfs;
        engine::FileUtils::getInstance()->setWritablePath(trial + "/");
        KeyValueStore::destroyInstance();
        PlayerRecord* r = PlayerRecord::create();
        before = FaultVfs::snapshot(trial);
        vfs.recording = true;
        r->data.money += 1;
        r->Save();
        vfs.recording = false;
        ops = vfs.ops;
        delete r;
        KeyValueStore::destroyInstance();
    }
    // The save before the cut is B; the one being made, A's place in the judging, B + 1 coin.
    Bench shifted = bench;
    shifted.a = bench.b;
    PlayerRecordData d;
    std::memcpy(&d, bench.b.data(), sizeof d);
    d.money += 1;
    shifted.b = bytesOf(d);
    std::vector<size_t> points;
    int syncs = 0;
    for (size_t i = 0; i < ops.size(); ++i)
        if (ops[i].kind == FaultVfs::Op::SYNC) {
            ++syncs;
            points.push_back(i);
            points.push_back(i + 1);
        }
    std::mt19937 rng(7);
    for (int k = 0; k < 100; ++k)
        points.push_back(std::uniform_int_distribution<size_t>(0, ops.size())(rng));
    for (size_t cut : points)
        for (bool tear : {false, true}) {
            FaultVfs::restore(trial, FaultVfs::afterCut(before, ops, cut, tear));
            twoStarts(shifted, trial, t, "cut at op " + std::to_string(cut) + (tear ? " torn" : ""));
        }
    t.print(("power cuts at each of a save's " + std::to_string(syncs) +
             " syncs and 100 points between, dropped or torn")
                .c_str());
}

// Saves on WORK_DIR as often as the game would, each one coin more.
void frequent(const Bench& bench, const std::string& work, int n) {
    (void)work;
    engine::FileUtils::getInstance()->setWritablePath(bench.base + "/");
    KeyValueStore::destroyInstance();
    PlayerRecord* r = PlayerRecord::create();
    int failed = 0, played = r->data.money;
    for (int k = 0; k < n; ++k) {
        r->data.money = played += 90;
        r->Save();
        failed += !KeyValueStore::getInstance()->lastFlushReachedDisk();
    }
    delete r;
    KeyValueStore::destroyInstance();
    PlayerRecordData d;
    std::vector<uint8_t> got = start(bench.base, nullptr, false);
    std::memcpy(&d, got.data(), sizeof d);
    std::printf("frequent saves: %d saves, %d failed; money on disk %d, played %d\n", n, failed, d.money,
                played);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(
            stderr,
            "usage: %s STORE_DIR WORK_DIR flips|random N|salvage-kills|power-cuts|frequent N|start|all\n",
            argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string storeDir = argv[1], work = argv[2], mode = argv[3];
    int n = argc > 4 ? std::atoi(argv[4]) : 3000;
    engine::setLogSink(
        [](const std::string& tag, const std::string& line) {
            g_lines.push_back(tag.empty() ? line : tag + ": " + line);
        },
        true);
    fs::create_directories(work);
    if (mode == "start") {
        // One start on WORK_DIR as it is, for a full disk or a read-only folder set up outside.
        g_lines.clear();
        bool saved = false;
        std::vector<uint8_t> got = start(work, &saved);
        PlayerRecordData d;
        std::memcpy(&d, got.data(), sizeof d);
        std::printf("start: money %d, %s, save %s\n", d.money, d.firstPlay ? "NEW GAME" : "a game loaded",
                    saved ? "reached the disk" : "did not reach the disk");
        for (auto& l : g_lines)
            if (l.find("KeyValueStore") != std::string::npos || l.rfind("save", 0) == 0)
                std::printf("  %s\n", l.c_str());
        return 0;
    }
    Bench bench = prepare(storeDir, work);
    if (mode == "flips" || mode == "all") {
        flips(bench, work, "store.sqlite");
        flips(bench, work, "store.sqlite.gen0");
    }
    if (mode == "random" || mode == "all") randomValues(bench, work, n);
    if (mode == "salvage-kills" || mode == "all") salvageKills(bench, work);
    if (mode == "power-cuts" || mode == "all") powerCuts(bench, work);
    if (mode == "frequent") frequent(bench, work, n);
    return 0;
}
