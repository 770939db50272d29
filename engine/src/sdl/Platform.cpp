/*
 * Turns command-line arguments into options, runs the application headless or in a window, and
 * routes quit requests and termination signals. runApplication rejects bad options and a data
 * directory already in use before it installs the signal handlers, then restores the old ones once
 * the chosen loop returns. A signal is only counted in its handler; serviceSignals, called from
 * ordinary code, turns the count into a quit, because the quit path may log, save or allocate. The
 * quit handler, the counters and the saved signal actions are shared by the whole process, so runs
 * must not overlap.
 */
#include "engine/Platform.h"

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "sdl/PlatformDetail.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

std::function<void()> g_quit;
// Signals counted by the handler; those above g_serviced are still waiting for serviceSignals.
volatile std::sig_atomic_t g_signals = 0;
int g_serviced = 0;
struct sigaction g_oldInt, g_oldTerm;

void onSignal(int sig) {
    g_signals = g_signals + 1;
    // A quit path that hangs (a save stuck on a locked store) must not make the
    // process unkillable: the third signal takes the default action.
    if (g_signals >= 3) {
        // The signal is blocked while its own handler runs, so the raised one stays pending and
        // takes the default action on return. SIGINT and SIGTERM share the count: two of one and
        // one of the other make three.
        signal(sig, SIG_DFL);
        raise(sig);
    }
}

// Accepts a whole decimal number from 0 to 1000000000 and leaves `out` untouched on failure.
// Trailing text fails, as in "12a", and an overflowing number fails too, since strtol clamps it
// above the limit.
bool parseInt(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!s[0] || *end || v < 0 || v > 1000000000) return false;
    out = int(v);
    return true;
}

} // namespace

void setQuitHandler(std::function<void()> handler) {
    g_quit = std::move(handler);
}

// A handler that is set replaces the director's end, so it must bring the end about itself, at
// once or later.
void requestQuit() {
    if (g_quit)
        g_quit();
    else
        Director::getInstance()->end();
}

bool askYesNo(const std::string& title, const std::string& message) {
    bool answer = true;
    if (detail::windowAskYesNo(title, message, answer)) return answer;
    logTagged("Platform", "%s: %s (no window: yes)", title.c_str(), message.c_str());
    return true;
}

bool hasWindow() {
    return detail::windowIsOpen();
}

std::string runOptionsUsage(const char* program) {
    return std::string("usage: ") + (program ? program : "oden-stall") +
           " [--headless] [--frames N] [--screenshot FILE.png] [--size WxH] [--data-dir DIR]";
}

RunOptions parseRunOptions(int argc, char** argv) {
    RunOptions o;
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        std::string a = argv[i];
        // Advances `i` past the value, so the loop never reads it as an option: "--screenshot
        // --headless" names a file "--headless".
        auto value = [&](const char* flag) -> const char* {
            if (i + 1 >= argc) {
                o.error = std::string(flag) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            if (const char* v = value("--frames"))
                if (!parseInt(v, o.frames)) o.error = std::string("--frames: not a frame count: ") + v;
        } else if (a == "--screenshot") {
            if (const char* v = value("--screenshot")) {
                o.screenshot = v;
                if (o.screenshot.empty()) o.error = "--screenshot needs a file name";
            }
        } else if (a == "--size") {
            if (const char* v = value("--size")) {
                std::string s = v;
                auto x = s.find_first_of("xX");
                int w = 0, h = 0;
                // For "640x480" the cut is at 3, giving "640" and "480"; "640x480x2" fails because
                // the second part keeps "x2". Width and height are stored together or not at all.
                if (x == std::string::npos || !parseInt(s.substr(0, x).c_str(), w) ||
                    !parseInt(s.substr(x + 1).c_str(), h) || w < 16 || h < 16 || w > 16384 || h > 16384)
                    o.error = "--size: expected WxH (16 to 16384 pixels), got " + s;
                else
                    o.width = w, o.height = h;
            }
        } else if (a == "--data-dir") {
            if (const char* v = value("--data-dir")) {
                o.dataDir = v;
                if (o.dataDir.empty()) o.error = "--data-dir needs a directory";
            }
        } else {
            o.error = "unknown option: " + a;
        }
    }
    // Checked after the loop so that --headless may come after the options that need it.
    if (o.error.empty() && !o.headless && (o.frames > 0 || !o.screenshot.empty()))
        o.error = "--frames and --screenshot need --headless";
    return o;
}

int runApplication(Application& app, const RunOptions& options) {
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s\n%s\n", options.error.c_str(), runOptionsUsage(nullptr).c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s\n", runOptionsUsage(nullptr).c_str());
        return 0;
    }
    // Comes first because the store's path below is built from the writable directory.
    detail::applyDataDir(options);
    // A second copy on the same data directory would play a game that nothing saves,
    // so it stops before the game starts and the first one keeps the file. A
    // store left open on another directory (an earlier run) is opened on this one.
    std::string storePath = FileUtils::getInstance()->getWritablePath() + "store.sqlite";
    if (KeyValueStore::getInstance()->getPath() != storePath) KeyValueStore::destroyInstance();
    if (KeyValueStore::getInstance()->isInUseElsewhere()) {
        logTagged("Platform", "another copy of the game is running on the data directory %s: quitting",
                  FileUtils::getInstance()->getWritablePath().c_str());
        KeyValueStore::destroyInstance();
        return 3;
    }
    detail::installSignalHandlers();
    int rc = options.headless ? detail::runHeadless(app, options) : detail::runWindowed(app, options);
    detail::restoreSignalHandlers();
    return rc;
}

namespace detail {

// The counts restart at zero, so signals from an earlier run cannot bring this one nearer to the
// forced exit.
void installSignalHandlers() {
    g_signals = 0;
    g_serviced = 0;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onSignal;
    // Blocking calls of other threads (the audio device) are resumed, not failed.
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    // Each signal blocks the other during the handler, so one cannot interrupt the other's
    // increment on the same thread and lose a count.
    sigaddset(&sa.sa_mask, SIGINT);
    sigaddset(&sa.sa_mask, SIGTERM);
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
}

void restoreSignalHandlers() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
}

void serviceSignals() {
    // One reading bounds the loop; a signal arriving later waits for the next call. With two
    // already waiting, this call requests the quit and then ends the director.
    int n = g_signals;
    while (g_serviced < n) {
        ++g_serviced;
        if (g_serviced == 1) {
            logTagged("Platform", "signal received: quitting");
            requestQuit();
        } else {
            // The quit path did not end the program: a second signal insists.
            Director::getInstance()->end();
        }
    }
}

GLView* ensureView(float w, float h) {
    Director* d = Director::getInstance();
    if (!d->getOpenGLView()) d->setOpenGLView(GLView::createWithRect("Oden Stall", Rect(0, 0, w, h)));
    GLView* v = d->getOpenGLView();
    if (v->getFrameSize() != Size(w, h)) v->setFrameSize(w, h);
    return v;
}

void applyDataDir(const RunOptions& o) {
    if (!o.dataDir.empty()) FileUtils::getInstance()->setWritablePath(o.dataDir);
}

// The renderer is detached while the director still exists, and the texture cache goes last.
// Pictures may outlive their renderer: their deleter checks a shared alive flag before freeing the
// SDL texture.
void tearDownEngine() {
    Director::getInstance()->setRenderer(nullptr);
    Director::reset();
    TextureCache::destroyInstance();
}

} // namespace detail

} // namespace engine
