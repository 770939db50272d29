/*
 * Boots the game scene from a prepared save with a fixed clock and random seed, so that runs start
 * from the same state. boot() comes first, since it fills g_scene, which draw() visits and scene()
 * hands out. The caller then pairs update() with draw() for each frame, and shutDown() drops the
 * scene and closes the store.
 */
#include "StallScene.h"

#include "GameMan.h"
#include "GameScene.h"
#include "PlayerRecord.h"
#include "Util.h"

#include "engine/ActionManager.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/KeyValueStore.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

using namespace engine;

namespace stall {

namespace {

const double START = 1.7e9;
Scene* g_scene = nullptr;

// Three regulars mid-visit, thirty of their balloons up, a full pot.
void storeStall() {
    PlayerRecord* r = PlayerRecord::create();
    PlayerRecordData& d = r->data;
    d.firstPlay = 0;
    d.money = 123456;
    d.potTime = 10800;
    for (int i = 0; i < 18; ++i)
        d.foodInPot[i] = i < 6;
    const int guests[3] = {2, 5, 9};
    for (int s = 0; s < 3; ++s) {
        d.seatGuest[s] = guests[s];
        d.seatStatus[s] = 1;
        d.seatTalksLeft[s] = 30;
        d.seatTalkCount[s] = 3;
        d.seatPhaseTime[s] = 100;
        d.seatTalkTimer[s] = -1e6f; // no new talk while measured
        d.guestPoints[guests[s]] = 20;
    }
    for (int i = 0; i < 30; ++i) {
        // The id combines guest and round: i = 4 falls to guest 5 and gives 6 * 1000 + 1 + 1 =
        // 6002, and i = 29 falls to guest 9 and gives 10010. Each seat gets ten.
        d.balloonDataId[i] = (guests[i % 3] + 1) * 1000 + 1 + i / 3;
        d.balloonSeat[i] = i % 3;
        d.balloonAge[i] = 60.0f + float(i);
    }
    // The same moment boot() fixes the clock at, so no time lies between the save and the scene's
    // start.
    d.lastRealTime = START;
    r->Save();
    delete r;
}

} // namespace

void update() {
    Director* d = Director::getInstance();
    Clock::advance(DT);
    d->getScheduler()->update(DT);
    d->getActionManager()->update(DT);
    // Without this, autoreleased objects would pile up over the 1200 updates boot() runs in a row.
    AutoreleasePool::getInstance()->clear();
}

void boot(Renderer* renderer, const std::string& dir) {
    FileUtils::getInstance()->setWritablePath(dir);
    kivro::Util::setResourcePaths();
    GameMan::SetFixedSeed(11);
    Clock::setFixed(START);
    KeyValueStore::getInstance()->open(dir + "store.sqlite");
    // Needs the open store, and must precede the scene that is to start from this save.
    storeStall();

    Director* d = Director::getInstance();
    d->setOpenGLView(GLView::createWithRect("bench", Rect(0, 0, W, H)));
    d->getOpenGLView()->setDesignResolutionSize(W, H, ResolutionPolicy::SHOW_ALL);
    d->setRenderer(renderer);
    g_scene = GameScene::createScene();
    // This reference keeps g_scene valid for draw() until shutDown() releases it.
    g_scene->retain();
    d->runWithScene(g_scene);
    // Past the scene's first frames (pictures loaded, labels rasterised), then
    // the steam up to its steady state: a puff of two to five every three
    // seconds, each rising for fifteen.
    for (int i = 0; i < 30; ++i) {
        Clock::advance(DT);
        d->step(DT);
    }
    for (int i = 0; i < 20 * 60; ++i)
        update();
}

void draw(Renderer* renderer) {
    renderer->beginFrame(Color4B(0, 0, 0, 255));
    g_scene->visit(renderer, AffineTransform::IDENTITY);
    renderer->endFrame();
}

Scene* scene() {
    return g_scene;
}

void shutDown() {
    Director* d = Director::getInstance();
    d->setRenderer(nullptr);
    g_scene->release();
    g_scene = nullptr;
    Director::reset();
    KeyValueStore::destroyInstance();
}

} // namespace stall
