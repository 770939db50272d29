/*
 * Runs a game session under program control. prepare sets the process-wide seed, clock and save
 * directory before it calls the start entry, and boot adds a view when headless and starts the
 * delegate. Input calls only queue events for a coming frame, while frame moves the virtual clock
 * and, when headless, steps the director. state and shot read the result without advancing the
 * frame count. Because seed, clock, store and director are shared by the whole process, a headless
 * session that booted puts them back when its driver is destroyed.
 */
#include "SessionDriver.h"

#include "BalloonMan.h"
#include "CaptureKey.h"
#include "GameMan.h"
#include "GameScene.h"
#include "Kexmanager.h"
#include "KivroCore.h"
#include "PlayerRecord.h"
#include "Splash.h"
#include "Title.h"
#include "main.h"

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Image.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

using namespace engine;

extern "C" void Java_vostrel_KivroMainActivity_KexCallC(void* env, void* caller, int32_t code);

namespace oden {

namespace {

// Looks only at the scene's direct children, and the first one of a known type decides. A null
// scene or one with no such child gives "".
std::string sceneName(Scene* scene) {
    if (!scene) return "";
    for (Node* child : scene->getChildren()) {
        if (dynamic_cast<GameScene*>(child)) return "game";
        if (dynamic_cast<Title*>(child)) return "title";
        if (dynamic_cast<Splash*>(child)) return "splash";
    }
    return "";
}

void jsonString(std::ostringstream& out, const std::string& s) {
    out << '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\t':
            out << "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out << buf;
            } else {
                out << c;
            }
        }
    }
    out << '"';
}

} // namespace

std::string toJson(const SessionState& s) {
    std::ostringstream out;
    // 17 significant digits let a double such as potTime be read back to the same value.
    out.precision(17);
    out << "{\"scene\": ";
    jsonString(out, s.scene);
    out << ", \"money\": " << s.money << ", \"foodCount\": " << s.foodCount
        << ", \"firstPlay\": " << s.firstPlay << ", \"potTime\": " << s.potTime
        << ", \"seated\": " << s.seated << ", \"balloons\": " << s.balloons << ", \"uiState\": " << s.uiState
        << ", \"currentMenu\": " << s.currentMenu << ", \"menuDepth\": " << s.menuDepth
        << ", \"windowRequests\": " << s.windowRequests
        << ", \"windowShown\": " << (s.windowShown ? "true" : "false")
        << ", \"endingShown\": " << (s.endingShown ? "true" : "false")
        << ", \"ownerNew\": " << (s.ownerNew ? "true" : "false") << ", \"guestsMet\": " << s.guestsMet
        << ", \"textsCollected\": " << s.textsCollected << ", \"endingsOpen\": " << s.endingsOpen
        << ", \"platformMessages\": [";
    for (size_t i = 0; i < s.platformMessages.size(); ++i) {
        if (i) out << ", ";
        jsonString(out, s.platformMessages[i]);
    }
    out << "]}\n";
    return out.str();
}

// The order matters: the game's save goes into the store first, the flush then writes it out, and
// only then does the director end. With no GameMan alive there is nothing to save, but the store
// is still flushed.
void saveAndQuit() {
    if (GameMan::IsAlive()) GameMan::GetInstance()->Save();
    KeyValueStore::getInstance()->flush();
    Director::getInstance()->end();
}

SessionDriver::SessionDriver(const Config& config) : _config(config) {}

SessionDriver::~SessionDriver() {
    if (_booted && _config.headless) tearDown();
}

bool SessionDriver::prepare() {
    // Without a seed the fixed one is cleared, since one set by an earlier session in this process
    // would otherwise stay in force.
    if (_config.hasSeed)
        GameMan::SetFixedSeed(_config.seed);
    else
        GameMan::ClearFixedSeed();
    if (_config.headless || _config.virtualClock) {
        // The start time is read before the offset is cleared, so a virtual clock with no
        // configured time begins at what the clock showed until now.
        double start = _config.hasClock ? double(_config.clock) : Clock::now().toSeconds();
        Clock::setOffset(0);
        Clock::setFixed(start);
    } else if (_config.hasClock) {
        Clock::useSystem();
        Clock::setOffset(0);
        // The clock shows the configured time and then runs on at real speed: configured
        // 1767225600 with the system at 1767225000 gives an offset of 600. The offset is zeroed
        // first so that now() is the plain system time.
        Clock::setOffset(double(_config.clock) - Clock::now().toSeconds());
    }
    if (!_config.dataDir.empty()) FileUtils::getInstance()->setWritablePath(_config.dataDir);
    // Opened now: a second copy of the game on the same save stops before it starts.
    KeyValueStore* store = KeyValueStore::getInstance();
    if (store->isInUseElsewhere()) {
        _error = "the save in " + FileUtils::getInstance()->getWritablePath() +
                 " is in use by another copy of the game";
        return false;
    }
    _platform = std::make_unique<DesktopPlatform>();
    _notifications.reset();
    _notifications = std::make_unique<DesktopNotifications>();
    installCaptureKey();
    setQuitHandler(saveAndQuit);
    // Called after the platform objects exist, so messages the game sends from its start entry
    // already find their handlers.
    oden_main_init(nullptr, nullptr);
    return true;
}

bool SessionDriver::boot() {
    if (_booted) return true;
    Director* d = Director::getInstance();
    if (_config.headless) {
        if (!d->getOpenGLView())
            d->setOpenGLView(GLView::createWithRect("Oden Stall",
                                                    Rect(0, 0, float(_config.width), float(_config.height))));
        // Pixels only when a shot asks for them.
        d->setDrawEnabled(false);
    }
    if (!prepare()) return false;
    Application* app = Application::getInstance();
    if (!app || !app->applicationDidFinishLaunching()) {
        logTagged("Platform", "the application did not start");
        return false;
    }
    // Set only once the delegate has started; the destructor tears down nothing for a session that
    // did not get this far.
    _booted = true;
    return true;
}

void SessionDriver::frame() {
    ++_frames;
    // The clock moves before the step, so the game sees the new time within this frame. In a
    // window the engine's loop does the stepping.
    if (_config.headless || _config.virtualClock) Clock::advance(FRAME);
    if (_config.headless) Director::getInstance()->step(FRAME);
}

void SessionDriver::frames(int n) {
    for (int i = 0; i < n && !ended(); ++i)
        frame();
}

void SessionDriver::injectTouch(int phase, float x, float y) {
    Director* d = Director::getInstance();
    Size vis = d->getVisibleSize();
    Vec2 org = d->getVisibleOrigin();
    // The game scene's layer: centred, 640 units across.
    float k = vis.width / 640;
    // Both axes scale by the width: at a visible width of 1280, k is 2 and x = 100 lands 200 units
    // right of the centre.
    Vec2 world(org.x + vis.width / 2 + x * k, org.y + vis.height / 2 + y * k);
    d->getEventDispatcher()->queueTouch(TouchPhase(phase), _touchId, world);
}

void SessionDriver::touchBegan(float x, float y) {
    // Moves and the end reuse this id, so a touch must end before the next one begins.
    ++_touchId;
    injectTouch(int(TouchPhase::BEGAN), x, y);
}

void SessionDriver::touchMoved(float x, float y) {
    injectTouch(int(TouchPhase::MOVED), x, y);
}

void SessionDriver::touchEnded(float x, float y) {
    injectTouch(int(TouchPhase::ENDED), x, y);
}

void SessionDriver::backKey() {
    EventDispatcher* events = Director::getInstance()->getEventDispatcher();
    events->queueKey(KeyCode::KEY_BACK, true);
    events->queueKey(KeyCode::KEY_BACK, false);
}

void SessionDriver::away(double seconds) {
    Application* app = Application::getInstance();
    if (app) app->applicationDidEnterBackground();
    // The clock jumps between the two callbacks, so the game goes to the background at the old
    // time and returns at the new one.
    Clock::addOffset(seconds);
    if (app) app->applicationWillEnterForeground();
}

void SessionDriver::code(int n) {
    if (_platform)
        _platform->sendCode(n);
    else
        Java_vostrel_KivroMainActivity_KexCallC(nullptr, nullptr, n);
}

void SessionDriver::tap(float x, float y) {
    touchBegan(x, y);
    frame();
    touchEnded(x, y);
    frame();
}

void SessionDriver::drag(float x1, float y1, float x2, float y2, float seconds) {
    // One move a frame: 0.5 s gives 30 moves, 32 frames with the press and the release. At least
    // one move is made, so 0 s jumps straight to the end point and does not divide by zero.
    int n = std::max(1, int(std::lround(seconds * 60)));
    touchBegan(x1, y1);
    frame();
    for (int i = 1; i <= n; ++i) {
        float k = float(i) / float(n);
        touchMoved(x1 + (x2 - x1) * k, y1 + (y2 - y1) * k);
        frame();
    }
    touchEnded(x2, y2);
    frame();
}

bool SessionDriver::shot(const std::string& path, std::string* error) {
    Director* d = Director::getInstance();
    GLView* view = d->getOpenGLView();
    if (!view) {
        if (error) *error = "no view to draw";
        return false;
    }
    int w = int(view->getFrameSize().width), h = int(view->getFrameSize().height);
    // A window of the frame's size is read back as it is: drawing elsewhere would
    // take every picture off the window's renderer and upload it again after.
    Renderer* previous = d->getRenderer();
    Renderer* target = previous;
    if (!previous || !previous->drawsPixels() || previous->pixelWidth() != w ||
        previous->pixelHeight() != h) {
        if (!_shotRenderer || _shotRenderer->pixelWidth() != w || _shotRenderer->pixelHeight() != h)
            _shotRenderer = createSoftwareRenderer(w, h);
        target = _shotRenderer.get();
    }
    if (!target) {
        if (error) *error = "cannot draw offscreen";
        return false;
    }
    d->setRenderer(target);
    d->drawFrame();
    std::vector<uint8_t> rows;
    bool ok = target->readPixels(0, 0, w, h, rows);
    // The director gets its own renderer back before the read is checked, so a failed shot does
    // not leave it on the offscreen one.
    d->setRenderer(previous);
    if (!ok) {
        if (error) *error = "cannot read the frame back";
        return false;
    }
    // Read-back rows run bottom-up, a picture file's top-down.
    flipRows(rows.data(), size_t(w) * 4, h);
    Image image;
    if (!image.initWithRawData(std::move(rows), w, h) || !image.saveToFile(path, false)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

// Fields that cannot be read yet keep their defaults: without a GameMan only the scene and the
// messages are filled in, and without a record the saved values stay 0.
SessionState SessionDriver::state() const {
    SessionState s;
    s.scene = sceneName(Director::getInstance()->getPresentedScene());
    if (_platform) s.platformMessages = _platform->messages();
    if (!GameMan::IsAlive()) return s;
    GameMan* gm = GameMan::GetInstance();
    s.uiState = gm->GetUIState();
    s.windowRequests = int(gm->GetWindowRequests().size());
    s.windowShown = s.uiState == GameMan::UI_WINDOW;
    s.endingShown = gm->IsEndingShown();
    s.ownerNew = gm->IsOyajiNew();
    s.currentMenu = int(gm->GetCurrentMenu());
    s.menuDepth = gm->GetMenuDepth();
    if (BalloonMan* bm = gm->GetBalloonMan()) s.balloons = int(bm->GetBalloons().size());
    PlayerRecord* record = gm->GetPlayerRecord();
    if (!record) return s;
    const PlayerRecordData& r = record->data;
    for (int seat = 0; seat < 3; ++seat)
        if (r.seatGuest[seat] >= 0) ++s.seated;
    s.money = r.money;
    s.foodCount = r.foodCount;
    s.firstPlay = r.firstPlay;
    s.potTime = r.potTime;
    // Points of 0 already count as met; only a negative value does not. Each text counts once
    // however often it was seen, so textsCollected is at most 12 * 30 = 360.
    for (int g = 0; g < 12; ++g) {
        if (r.guestPoints[g] >= 0) ++s.guestsMet;
        if (r.endingOpen[g]) ++s.endingsOpen;
        for (int t = 0; t < 30; ++t)
            if (r.textCount[g][t] > 0) ++s.textsCollected;
    }
    return s;
}

void SessionDriver::quit() {
    saveAndQuit();
}

bool SessionDriver::ended() const {
    return Director::getInstance()->isEnded();
}

// The director lets go of its renderer before the shot renderer is destroyed. Seed, clock and quit
// handler are process-wide, so they are put back here or the next driver would inherit them.
void SessionDriver::tearDown() {
    Director* d = Director::getInstance();
    d->setRenderer(nullptr);
    _shotRenderer.reset();
    Director::reset();
    if (!_config.keepPictures) TextureCache::destroyInstance();
    KeyValueStore::destroyInstance();
    setQuitHandler(nullptr);
    _platform.reset();
    // The next session in this process starts as a new process would.
    kivro::KivroCore::destroyInstance();
    Kexmanager::getInstance()->Reset();
    GameMan::ClearFixedSeed();
    Clock::useSystem();
    Clock::setOffset(0);
    _booted = false;
}

} // namespace oden
