// The desktop runner: the game in a window as a phone would run it, or
// headless for tests and tools, optionally playing a script of input.
// `oden-stall --help` lists the flags.
#include "Script.h"
#include "SessionDriver.h"
#include "WindowPlace.h"

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// 2020-01-01 00:00:00 UTC: an earlier clock is a mistake on the command line.
const long long EARLIEST_CLOCK = 1577836800LL;

// Whether the last save with writes reached the disk; shown in the window title.
bool g_savedOnDisk = true;

void showSaveState(bool onDisk) {
    if (onDisk != g_savedOnDisk)
        engine::setWindowTitle(onDisk ? "Oden Stall" : "Oden Stall - the last save did not reach the disk");
    g_savedOnDisk = onDisk;
}

void watchSaves() {
    engine::KeyValueStore::setSaveObserver(showSaveState);
}

// The store closed (its last flush made); a run whose save never reached the disk is not a success.
int finish(int rc) {
    engine::KeyValueStore::destroyInstance();
    return rc == 0 && !g_savedOnDisk ? 4 : rc;
}

const char* const HELP =
    "usage: oden-stall [options]\n"
    "\n"
    "Plays Oden Stall in a window (mouse = finger, Esc or Backspace = back, F11 = full screen,\n"
    "minimise = background), or headless with no display.\n"
    "\n"
    "  --headless            run without a window: frames of 1/60 s on a virtual clock\n"
    "  --frames N            headless: run N frames (default 1), then save and quit\n"
    "  --screenshot FILE.png headless: save the last frame as PNG\n"
    "  --size WxH            frame size in pixels (default 640x1136; a window: last size)\n"
    "  --data-dir DIR        keep the save (store.sqlite) and the window place in DIR\n"
    "  --script FILE         play the commands of FILE on the virtual clock: 1/60 s a frame,\n"
    "                        as fast as frames are drawn (headless or in a window)\n"
    "  --pace                with --script in a window: show its frames at 60 a second\n"
    "  --seed N              start the game's random source from N instead of the random device\n"
    "  --clock EPOCH_SECONDS start the platform clock at this time (2020-01-01 or later)\n"
    "  --help                show this and exit\n"
    "\n"
    "Script commands, one a line (# comments): wait S, tap X Y, drag X1 Y1 X2 Y2 S, back,\n"
    "away S, code N, shot FILE.png, dump FILE.json, expect KEY OP VALUE, quit.\n"
    "Exit status: 0 done (every expect met), 1 an expect failed or a run error, 2 a bad\n"
    "command line, script or data directory, 3 another copy runs on the data directory,\n"
    "4 the last save did not reach the disk.\n"
    "A script is a regular file of at most 1 MiB; a wait is at most 3600 s (away S for longer).\n";

struct RunnerFlags {
    std::string script;
    bool pace = false;
    bool hasSeed = false;
    unsigned long seed = 0;
    bool hasClock = false;
    long long clock = 0;
    std::string error;
};

bool parseWhole(const char* s, long long lo, long long hi, long long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s, &end, 10);
    if (*end || errno || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Takes the runner's own flags out of argv; the engine's parser gets the rest.
RunnerFlags takeRunnerFlags(int& argc, char** argv) {
    RunnerFlags f;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--pace") {
            f.pace = true;
            continue;
        }
        bool mine = a == "--script" || a == "--seed" || a == "--clock";
        if (!mine) {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc) {
            f.error = a + " needs a value";
            break;
        }
        const char* v = argv[++i];
        long long n = 0;
        if (a == "--script") {
            f.script = v;
            if (f.script.empty()) f.error = "--script needs a file";
        } else if (a == "--seed") {
            if (!parseWhole(v, 0, 4294967295LL, n))
                f.error = std::string("--seed: not a whole number 0 to 4294967295: ") + v;
            f.hasSeed = true;
            f.seed = (unsigned long)n;
        } else {
            if (!parseWhole(v, LLONG_MIN / 2, 253402300799LL, n))
                f.error = std::string("--clock: not epoch seconds: ") + v;
            else if (n < EARLIEST_CLOCK)
                f.error = std::string("--clock: before 2020-01-01 (1577836800): ") + v;
            f.hasClock = true;
            f.clock = n;
        }
        if (!f.error.empty()) break;
    }
    argc = kept;
    argv[argc] = nullptr;
    return f;
}

volatile std::sig_atomic_t g_stop = 0;

void onStopSignal(int) {
    g_stop = 1;
}

// Empty when `dir` is (or could be made) a directory this run may write the save in.
std::string dataDirProblem(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return "cannot make the directory " + dir;
    if (!S_ISDIR(st.st_mode)) return "not a directory: " + dir;
    if (::access(dir.c_str(), W_OK | X_OK) != 0) return "a directory this user may not write: " + dir;
    return "";
}

// A second copy on the same save stops before it starts, with its own status.
int startFailure() {
    return engine::KeyValueStore::getInstance()->isInUseElsewhere() ? 3 : 1;
}

int usageError(const std::string& why) {
    std::fprintf(stderr, "oden-stall: %s\n(oden-stall --help lists the flags)\n", why.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Pictures are decoded into buffers of megabytes that live for a frame or a
    // scene. glibc's sliding threshold soon serves such buffers from the heap,
    // where freed ones stay resident (30 MB of a 110 MB peak); a fixed threshold
    // gives each its own pages, returned when it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The splash decodes a dozen pictures and sounds on threads of their own;
    // an arena for each keeps its pages resident after the thread is gone (2 MB).
    mallopt(M_ARENA_MAX, 1);
#endif
    std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    int n = argc;
    RunnerFlags flags = takeRunnerFlags(n, args.data());
    if (!flags.error.empty()) return usageError(flags.error);
    engine::RunOptions options = engine::parseRunOptions(n, args.data());
    if (options.help) {
        std::fputs(HELP, stdout);
        return 0;
    }
    if (!options.error.empty()) return usageError(options.error);
    if (flags.pace && (flags.script.empty() || options.headless))
        return usageError("--pace: only for a script in a window");
    if (!options.dataDir.empty()) {
        std::string problem = dataDirProblem(options.dataDir);
        if (!problem.empty()) {
            std::fprintf(stderr, "oden-stall: --data-dir: %s\n", oden::printable(problem).c_str());
            return 2;
        }
    }

    oden::Script script;
    if (!flags.script.empty()) {
        script = oden::loadScript(flags.script);
        if (!script.error.empty()) {
            std::fprintf(stderr, "%s\n", script.error.c_str());
            return 2;
        }
    }

    oden::SessionDriver::Config config;
    config.headless = options.headless;
    if (options.width > 0) config.width = options.width, config.height = options.height;
    config.hasSeed = flags.hasSeed;
    config.seed = uint32_t(flags.seed);
    config.hasClock = flags.hasClock;
    config.clock = flags.clock;
    config.dataDir = options.dataDir;
    // A script plays on the virtual clock in a window too, frame for frame as headless.
    config.virtualClock = !flags.script.empty();
    oden::SessionDriver driver(config);
    oden::DriverTarget target(driver);
    watchSaves();

    if (options.headless) {
        if (!driver.boot()) {
            if (!driver.error().empty()) std::fprintf(stderr, "oden-stall: %s\n", driver.error().c_str());
            return startFailure();
        }
        // Headless runs are stopped the way a window is closed: save, then quit.
        std::signal(SIGINT, onStopSignal);
        std::signal(SIGTERM, onStopSignal);
        int rc = 0;
        if (!flags.script.empty()) {
            oden::ScriptPlayer player(script, target, flags.script);
            while (!g_stop && player.next())
                driver.frame();
            rc = player.result();
            if (g_stop && !driver.ended()) driver.quit();
        } else {
            for (int i = 0; i < (options.frames > 0 ? options.frames : 1) && !g_stop && !driver.ended(); ++i)
                driver.frame();
            std::string why;
            if (!options.screenshot.empty() && !driver.shot(options.screenshot, &why)) {
                std::fprintf(stderr, "oden-stall: %s\n", why.c_str());
                rc = 1;
            }
            if (!driver.ended()) driver.quit();
        }
        return finish(rc);
    }

    // In a window: the engine runs the frames, in real time, or for a script a
    // fixed 1/60 s each; the driver feeds the script's input between them.
    if (!driver.prepare()) {
        std::fprintf(stderr, "oden-stall: %s\n", driver.error().c_str());
        return startFailure();
    }
    // A store that cannot be written at start shows so before the first save fails.
    showSaveState(engine::KeyValueStore::getInstance()->lastFlushReachedDisk());
    oden::WindowPlace place = oden::loadWindowPlace();
    if (place.valid) {
        options.windowX = place.x;
        options.windowY = place.y;
        if (options.width <= 0) options.width = place.width, options.height = place.height;
        options.fullscreen = place.fullscreen;
    }
    options.onWindowClosing = [](int x, int y, int w, int h, bool fullscreen) {
        oden::saveWindowPlace({true, x, y, w, h, fullscreen});
    };
    std::unique_ptr<oden::ScriptPlayer> player;
    if (!flags.script.empty()) {
        player = std::make_unique<oden::ScriptPlayer>(script, target, flags.script);
        options.frameHook = [&player, &driver] {
            if (!player->finished() && player->next()) driver.frame();
        };
        options.fixedFrame = oden::SessionDriver::FRAME;
        options.paced = flags.pace;
    }
    engine::Application* app = engine::Application::getInstance();
    if (!app) return 1;
    int rc = engine::runApplication(*app, options);
    if (rc == 0 && player) rc = player->result();
    // Whatever was written since the last save reaches the disk.
    return finish(rc);
}
