// The record loader under a fuzzer. The input is a stored game: its first four
// bytes are the "version" integer, the rest the "savedata" blob. Both go into the
// real store and out again through a commit, so the game reads them from SQLite
// as at a start. The game is then set up on what was loaded and played for a few
// hundred frames, with a finger swiped over the balloons now and then, so a bad
// value that the repair let through shows up later too.

#include "FuzzCommon.h"

#include "GameMan.h"
#include "PlayerRecord.h"

#include "engine/ActionManager.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/KeyValueStore.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace engine;

namespace {

const int FRAMES = 300;
const float FRAME_DT = 0.25f;
const int DRAW_EVERY = 25;
const double DEFAULT_NOW = 1.7e9;
// How long the game was away, when the record says when it was last run.
const double AWAY = 600.0;

// Where the clock stands at the first frame. A record's last frame time far in
// the past would make that frame apply decades of 60-second steps; the fuzzer
// wants many inputs a second, so the clock stands ten minutes after what the loaded
// record says, when that is a time the clock can hold.
double startTime(const PlayerRecordData& loaded) {
    double last = loaded.lastRealTime;
    if (std::isfinite(last) && last > 0 && last < 4e9) return last + AWAY;
    return DEFAULT_NOW;
}

void swipeAcross(int id, float y) {
    auto* d = Director::getInstance()->getEventDispatcher();
    d->dispatchTouch(TouchPhase::BEGAN, id, Vec2(0, y));
    for (float x = 40; x <= 640; x += 40)
        d->dispatchTouch(TouchPhase::MOVED, id, Vec2(x, y));
    d->dispatchTouch(TouchPhase::ENDED, id, Vec2(640, y));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string& dir = fuzz::boot();
    int32_t version = 0;
    if (size >= 4) std::memcpy(&version, bytes, 4);
    const uint8_t* record = size >= 4 ? bytes + 4 : bytes;
    size_t recordSize = size >= 4 ? size - 4 : 0;

    KeyValueStore* store = KeyValueStore::getInstance();
    if (store->getPath().empty()) store->open(dir + "store.sqlite");
    if (size >= 4)
        store->setIntegerForKey("version", version);
    else
        store->deleteValueForKey("version");
    store->setDataForKey("savedata", record, recordSize);
    store->flush();

    Director::reset();
    Clock::setFixed(DEFAULT_NOW);
    Director* director = Director::getInstance();
    director->setOpenGLView(GLView::create("fuzz"));
    director->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
    Scene* scene = Scene::create();
    director->runWithScene(scene);

    // As the game scene lays out the stall: a layer at the screen centre whose
    // update drives the game, and a background that hands finger moves over.
    Layer* layer = Layer::create();
    layer->setPosition(320, 568);
    scene->addChild(layer);
    auto* background = EventListenerTouchOneByOne::create();
    background->onTouchBegan = [](Touch*, Event*) { return true; };
    background->onTouchMoved = [](Touch* t, Event* e) {
        if (GameMan::IsAlive()) GameMan::GetInstance()->OnTouchMoved(t, e);
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(background, layer);
    GameMan* game = GameMan::GetInstance();
    game->Setup(layer, nullptr);
    Clock::setFixed(startTime(game->GetPlayerRecord()->data));
    layer->schedule(
        [](float dt) {
            if (GameMan::IsAlive()) GameMan::GetInstance()->Update(dt);
        },
        0, "game");

    for (int frame = 1; frame <= FRAMES; ++frame) {
        Clock::advance(FRAME_DT);
        if (frame % DRAW_EVERY == 0) {
            director->step(FRAME_DT);
        } else {
            // A frame without the draw, which is the engine's and costs the most.
            director->getScheduler()->update(FRAME_DT);
            director->getActionManager()->update(FRAME_DT);
            AutoreleasePool::getInstance()->clear();
        }
        if (frame % 60 == 0) swipeAcross(frame, 568.0f + float(frame % 240) - 120.0f);
    }

    // Destroy saves, so the next input starts from a store that was just written.
    game->Destroy();
    layer->removeFromParent();
    AutoreleasePool::getInstance()->clear();
    Director::reset();
    return 0;
}
