// The game in a web page: the desktop runner's session driver on SDL's
// canvas, the save in /save (kept in IndexedDB by the page), the resources
// under /res. With --script the page plays a script headless on the virtual
// clock, as `oden-stall --headless --script` does, a slice of frames per
// animation frame. With --bench stall it measures bench-stall's frame on the
// canvas, one a page's frame.
#include "Balloon.h"
#include "BalloonMan.h"
#include "GameMan.h"
#include "GuestMan.h"
#include "Script.h"
#include "StallScene.h"
#include "WebRun.h"
#include "driver/SessionDriver.h"

#include "engine/Application.h"
#include "engine/Director.h"
#include "engine/KeyValueStore.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const SAVE_DIR = "/save/";

struct ScriptRun {
    oden::Script script;
    std::unique_ptr<oden::SessionDriver> driver;
    std::unique_ptr<oden::DriverTarget> target;
    std::unique_ptr<oden::ScriptPlayer> player;
};

// Frames for about 12 ms of the page's time, then the page draws.
void scriptSlice(void* arg) {
    auto* run = static_cast<ScriptRun*>(arg);
    double until = emscripten_get_now() + 12;
    bool more = true;
    while (more && emscripten_get_now() < until) {
        more = run->player->next();
        if (more) run->driver->frame();
    }
    if (more) return;
    emscripten_cancel_main_loop();
    if (!run->driver->ended()) run->driver->quit();
    EM_ASM(
        {
            if (Module.odenScriptDone) Module.odenScriptDone($0);
        },
        run->player->result());
}

// The store file's change time after each frame: a save has been written when it moves.
long long g_savedAt = 0;

long long storeChanged() {
    struct stat st;
    std::string path = std::string(SAVE_DIR) + "store.sqlite";
    if (stat(path.c_str(), &st) != 0) return 0;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec + (long long)st.st_size;
}

oden::SessionDriver* g_driver = nullptr;

// bench-stall's scene on the canvas: update, draw and the canvas's copy
// (SDL's present) timed apart, frame after frame.
struct StallRun {
    std::unique_ptr<engine::Renderer> renderer;
    std::vector<double> update, draw, present;
    int warm = 30, frames = 300;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void stallFrame(void* arg) {
    auto* run = static_cast<StallRun*>(arg);
    double t0 = emscripten_get_now();
    stall::update();
    double t1 = emscripten_get_now();
    run->renderer->beginFrame(engine::Color4B(0, 0, 0, 255));
    stall::scene()->visit(run->renderer.get(), engine::AffineTransform::IDENTITY);
    double t2 = emscripten_get_now();
    run->renderer->endFrame();
    double t3 = emscripten_get_now();
    if (run->warm > 0) {
        --run->warm;
        return;
    }
    run->update.push_back(t1 - t0);
    run->draw.push_back(t2 - t1);
    run->present.push_back(t3 - t2);
    if (int(run->update.size()) < run->frames) return;
    emscripten_cancel_main_loop();
    GameMan* gm = GameMan::GetInstance();
    int guests = 0;
    for (int s = 0; s < 3; ++s)
        guests += gm->GetGuestMan()->GetGuest(s) != nullptr;
    EM_ASM(
        {
            if (Module.odenBenchDone)
                Module.odenBenchDone(
                    {update : $0, draw : $1, present : $2, frames : $3, guests : $4, balloons : $5});
        },
        median(run->update), median(run->draw), median(run->present), run->frames, guests,
        int(gm->GetBalloonMan()->GetBalloons().size()));
}

int runStall() {
    auto* run = new StallRun;
    run->renderer = oden::web::openCanvas(stall::W, stall::H);
    if (!run->renderer) return 1;
    mkdir("/bench", 0755);
    stall::boot(run->renderer.get(), "/bench/");
    emscripten_set_main_loop_arg(stallFrame, run, 0, 1);
    return 0;
}

} // namespace

extern "C" {

// The session's state as a dump writes it, and where the floating balloons
// are (design units: centre origin, y up), for the page's tests.
EMSCRIPTEN_KEEPALIVE const char* oden_state() {
    static std::string json;
    if (!g_driver) return "{}";
    json = oden::toJson(g_driver->state());
    std::string at = ", \"balloonsAt\": [";
    if (GameMan::IsAlive())
        if (BalloonMan* bm = GameMan::GetInstance()->GetBalloonMan()) {
            engine::Director* d = engine::Director::getInstance();
            engine::Size vis = d->getVisibleSize();
            engine::Vec2 org = d->getVisibleOrigin();
            float k = vis.width / 640;
            bool first = true;
            for (Balloon* b : bm->GetBalloons()) {
                engine::Sprite* s = b->GetSprite();
                if (!s || !s->getParent() || b->GetState() != Balloon::BALLOON_FLOATING) continue;
                engine::Vec2 w = s->getParent()->convertToWorldSpace(s->getPosition());
                char buf[64];
                std::snprintf(buf, sizeof buf, "%s[%.1f, %.1f]", first ? "" : ", ",
                              (w.x - org.x - vis.width / 2) / k, (w.y - org.y - vis.height / 2) / k);
                at += buf;
                first = false;
            }
        }
    at += "]}";
    json.erase(json.rfind('}'));
    json += at;
    return json.c_str();
}

EMSCRIPTEN_KEEPALIVE void oden_background(int background) {
    oden::web::setBackground(background != 0);
    // What the background callback saved reaches the file before the page syncs it.
    if (background && engine::KeyValueStore::getInstance()) engine::KeyValueStore::getInstance()->flush();
}

EMSCRIPTEN_KEEPALIVE void oden_back() {
    oden::web::backKey();
}

// Whether the save file changed since the last call (the page then syncs it).
EMSCRIPTEN_KEEPALIVE int oden_save_changed() {
    long long now = storeChanged();
    if (now == g_savedAt) return 0;
    g_savedAt = now;
    return 1;
}

} // extern "C"

int main(int argc, char** argv) {
    std::string scriptPath, bench;
    oden::SessionDriver::Config config;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--script") scriptPath = v;
        if (a == "--bench") bench = v;
        if (a == "--seed")
            config.hasSeed = true, config.seed = uint32_t(std::strtoul(v.c_str(), nullptr, 10));
        if (a == "--size") std::sscanf(v.c_str(), "%dx%d", &config.width, &config.height);
        if (a == "--clock") config.hasClock = true, config.clock = std::strtoll(v.c_str(), nullptr, 10);
    }
    config.dataDir = SAVE_DIR;

    if (bench == "stall") return runStall();
    if (!scriptPath.empty()) {
        auto* run = new ScriptRun;
        run->script = oden::loadScript(scriptPath);
        if (!run->script.error.empty()) {
            std::fprintf(stderr, "%s\n", run->script.error.c_str());
            EM_ASM({
                if (Module.odenScriptDone) Module.odenScriptDone(2);
            });
            return 2;
        }
        config.headless = true;
        run->driver = std::make_unique<oden::SessionDriver>(config);
        if (!run->driver->boot()) {
            EM_ASM({
                if (Module.odenScriptDone) Module.odenScriptDone(1);
            });
            return 1;
        }
        g_driver = run->driver.get();
        run->target = std::make_unique<oden::DriverTarget>(*run->driver);
        run->player = std::make_unique<oden::ScriptPlayer>(run->script, *run->target, scriptPath);
        emscripten_set_main_loop_arg(scriptSlice, run, 0, 1);
        return 0;
    }

    config.headless = false;
    static oden::SessionDriver driver(config);
    if (!driver.prepare()) {
        std::fprintf(stderr, "oden-stall: %s\n", driver.error().c_str());
        return 1;
    }
    g_driver = &driver;
    g_savedAt = storeChanged();
    engine::RunOptions options;
    options.dataDir = SAVE_DIR;
    options.width = config.width;
    options.height = config.height;
    engine::Application* app = engine::Application::getInstance();
    if (!app) return 1;
    return engine::runApplication(*app, options);
}
