// The game from its start entry through the app's session driver: splash,
// title, a touch, the game scene; frames on the virtual clock with nothing
// drawn; input through the engine's dispatcher and the delegate's callbacks.
#include "GameDriver.h"

#include "Screen.h"

#include "SessionDriver.h"

#include "GameMan.h"

#include "engine/Clock.h"
#include "engine/TextureCache.h"

#include <cmath>

namespace sim {
namespace {

class AppDriver : public GameDriver {
public:
    ~AppDriver() override { quit(); }

    bool boot(const BootOptions& o, std::string& error) override {
        _options = o;
        oden::SessionDriver::Config c;
        c.headless = true;
        c.hasSeed = true;
        c.seed = o.seed;
        c.hasClock = true;
        c.clock = o.clock;
        c.dataDir = o.dataDir;
        // A picture is the same file on every start; decoding it again would
        // cost more than the visit's frames.
        c.keepPictures = true;
        _d = std::make_unique<oden::SessionDriver>(c);
        if (!_d->boot()) {
            error = "the app did not start";
            return false;
        }
        // Nothing is drawn here: a picture let go when a menu closes would only
        // be decoded again on the next visit, at a cost that dwarfs the frame's.
        engine::TextureCache::getInstance()->setKeepUnused(true);
        // The logo, the title, then a touch once the title takes touches.
        for (int tries = 0; tries < 40 && !liveRecord(); ++tries) {
            _d->frames(30);
            if (_d->state().scene == "title" && tries >= 4) _d->tap(0, 0);
        }
        _d->frames(60);
        if (!liveRecord()) {
            error = "the app did not reach the stall";
            return false;
        }
        return true;
    }

    void frames(int n) override { _d->frames(n); }
    void tap(Point p) override { _d->tap(p.x, p.y); }
    void drag(Point a, Point b, double seconds) override { _d->drag(a.x, a.y, b.x, b.y, float(seconds)); }
    void back() override {
        _d->backKey();
        _d->frame();
    }
    void away(double seconds) override {
        _d->away(seconds);
        _d->frame();
    }
    bool restart(double seconds, uint32_t seed, std::string& error) override {
        // The virtual clock goes with the old session; the new one starts
        // where it would be, to the second.
        double at = engine::Clock::now().toSeconds() + seconds;
        quit();
        if (GameMan::IsAlive()) {
            error = "the game outlived its app";
            return false;
        }
        BootOptions o = _options;
        o.seed = seed;
        o.clock = int64_t(std::floor(at));
        return boot(o, error);
    }
    void code(int n) override {
        _d->code(n);
        _d->frame();
    }
    void quit() override {
        if (!_d) return;
        _d->quit();
        _framesBefore += int64_t(_d->frameCount());
        // Tears down the engine, the store, the platform side and their singletons.
        _d.reset();
    }
    int64_t frameCount() const override { return _framesBefore + (_d ? int64_t(_d->frameCount()) : 0); }
    const char* name() const override { return "app"; }

private:
    std::unique_ptr<oden::SessionDriver> _d;
    BootOptions _options;
    int64_t _framesBefore = 0;
};

} // namespace

std::unique_ptr<GameDriver> makeGameDriver() {
    return std::make_unique<AppDriver>();
}

} // namespace sim
