// The stall without the app around it, for as long as the game has no start
// entry, scenes or menus: a headless director, the stall built on a layer laid
// out as the game scene lays its own, the scene's background listener that
// hands moves to the game manager, and the frame update. Input goes through
// the engine's dispatcher exactly as the app's would.
#include "GameDriver.h"

#include "Food.h"
#include "GameMan.h"
#include "Guest.h"
#include "KivroCore.h"
#include "PlayerRecord.h"
#include "Util.h"

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"

#include <cmath>

namespace sim {
namespace {

using namespace engine;

class StandInDriver : public GameDriver {
public:
    ~StandInDriver() override { quit(); }

    bool boot(const BootOptions& o, std::string& error) override {
        Clock::setFixed(double(o.clock));
        FileUtils::getInstance()->setWritablePath(o.dataDir);
        if (!KeyValueStore::getInstance()->open(o.dataDir + "/store.sqlite")) {
            error = "cannot open a store in " + o.dataDir;
            return false;
        }
        GameMan::SetFixedSeed(o.seed);
        Director* d = Director::getInstance();
        d->setOpenGLView(GLView::create("Kivro"));
        // Nobody looks at these frames.
        d->setDrawEnabled(false);
        d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
        kivro::Util::setResourcePaths();
        Food::Init();
        Guest::Init();
        Scene* scene = Scene::create();
        d->runWithScene(scene);

        _layer = Layer::create();
        Size visible = d->getVisibleSize();
        Vec2 origin = d->getVisibleOrigin();
        _layer->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
        _layer->setScale(visible.width / 640);
        scene->addChild(_layer);
        auto* background = EventListenerTouchOneByOne::create();
        background->onTouchBegan = [](Touch*, Event*) { return true; };
        background->onTouchMoved = [](Touch* t, Event* e) {
            if (GameMan::IsAlive()) GameMan::GetInstance()->OnTouchMoved(t, e);
        };
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(background, _layer);
        GameMan* gm = GameMan::GetInstance();
        gm->Setup(_layer, nullptr);
        _layer->schedule([](float dt) {
            if (GameMan::IsAlive()) GameMan::GetInstance()->Update(dt);
        }, 0, "game");

        // What closing the first-start help does, since there is no help yet.
        PlayerRecordData& r = gm->GetPlayerRecord()->data;
        if (r.firstPlay) {
            r.firstPlay = 0;
            for (int i = 0; i < 18; ++i) r.foodInPot[i] = r.foodChosen[i];
            r.potTime = GameMan::POT_FULL_TIME;
            gm->UpdatePotSprite();
        }
        _booted = true;
        return true;
    }

    void frames(int n) override {
        Director* d = Director::getInstance();
        for (int i = 0; i < n; ++i) {
            Clock::advance(1.0 / 60);
            d->step(1.0f / 60);
            ++_frames;
        }
    }

    void tap(Point p) override {
        touch(TouchPhase::BEGAN, p);
        frames(1);
        touch(TouchPhase::ENDED, p);
        frames(1);
    }

    void drag(Point a, Point b, double seconds) override {
        int n = std::max(1, int(std::lround(seconds * 60)));
        touch(TouchPhase::BEGAN, a);
        frames(1);
        for (int i = 1; i <= n; ++i) {
            float f = float(i) / float(n);
            touch(TouchPhase::MOVED, {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
            frames(1);
        }
        touch(TouchPhase::ENDED, b);
        frames(1);
    }

    void back() override {
        if (GameMan::IsAlive()) GameMan::GetInstance()->OnBackKey();
        frames(1);
    }

    void away(double seconds) override {
        // The phone's background: the app saves, then time passes unseen.
        if (GameMan::IsAlive()) GameMan::GetInstance()->Save();
        Clock::advance(seconds);
        frames(1);
    }

    void code(int) override { frames(1); }

    void quit() override {
        if (!_booted) return;
        _booted = false;
        if (GameMan::IsAlive()) GameMan::GetInstance()->Destroy();
        Director::reset();
        kivro::KivroCore::destroyInstance();
        KeyValueStore::destroyInstance();
        GameMan::ClearFixedSeed();
    }

    bool buyWithoutMenu(const bool selection[18]) override {
        if (!GameMan::IsAlive()) return false;
        GameMan* gm = GameMan::GetInstance();
        PlayerRecordData& r = gm->GetPlayerRecord()->data;
        int price = 0;
        bool any = false;
        for (int i = 0; i < 18; ++i) {
            if (!selection[i]) continue;
            price += Food::GetPrice(i);
            if (i < r.foodCount) any = true;
        }
        if (r.money < price || !any) return false;
        r.money -= price;
        for (int i = 0; i < 18; ++i) r.foodInPot[i] = r.foodChosen[i] = selection[i] ? 1 : 0;
        r.potTime = GameMan::POT_FULL_TIME;
        gm->UpdatePotSprite();
        // The menu's buy button is a tap: two frames.
        frames(2);
        return true;
    }

    int64_t frameCount() const override { return _frames; }
    const char* name() const override { return "stall stand-in"; }
    bool hasMenus() const override { return false; }

private:
    void touch(TouchPhase phase, Point p) {
        // Design coordinates from the centre; the dispatcher wants the scene's.
        Vec2 world = _layer ? _layer->convertToWorldSpace(Vec2(p.x, p.y)) : Vec2(p.x + 320, p.y + 568);
        if (phase == TouchPhase::BEGAN) ++_touchId;
        Director::getInstance()->getEventDispatcher()->queueTouch(phase, _touchId, world);
    }

    Layer* _layer = nullptr;
    bool _booted = false;
    int _touchId = 0;
    int64_t _frames = 0;
};

} // namespace

std::unique_ptr<GameDriver> makeGameDriver() {
    return std::make_unique<StandInDriver>();
}

} // namespace sim
