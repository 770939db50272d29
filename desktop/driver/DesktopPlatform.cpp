/*
 * Turns the game's bridge messages into platform behaviour. The registered handler hands each text
 * to onMessage, which records it and acts on "ShowVideo" and "Quit". A video is a layer added to
 * the running scene: frame updates or the back key end it through finish, which calls back into
 * videoFinished, and a full viewing sends code 1. The platform keeps its own reference to the
 * layer while it plays, and that pointer is also the test for a video in progress.
 */
#include "DesktopPlatform.h"

#include "engine/Bridge.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Events.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scene.h"

#include <cmath>
#include <cstdint>
#include <functional>

using namespace engine;

// The game library's entry for the activity's native method KexCallC.
extern "C" void Java_vostrel_KivroMainActivity_KexCallC(void* env, void* caller, int32_t code);

namespace oden {

namespace {

const char* const ACTIVITY = "vostrel/KivroMainActivity";
const char* const FONT = "NotoSansCJKsc-Medium.otf";
// Asked before anything of the scene graph, so nothing below the video takes input.
const int VIDEO_PRIORITY = -100000;

// A full-screen stand-in for a reward video: a dark screen, a countdown and a
// progress bar. It takes every touch and the back key while it plays.
class VideoStandIn : public Layer {
public:
    static VideoStandIn* create(std::function<void(bool watched)> done) {
        auto* v = new VideoStandIn();
        v->_done = std::move(done);
        v->init();
        v->autorelease();
        return v;
    }

    bool init() override {
        Layer::init();
        Director* d = Director::getInstance();
        Size vis = d->getVisibleSize();
        Vec2 org = d->getVisibleOrigin();
        setPosition(org);
        _w = vis.width;
        _h = vis.height;
        addChild(LayerColor::create(Color4B(8, 8, 12, 255), _w, _h), 0);

        // The "screen" the video plays on.
        float sw = _w * 0.86f, sh = sw * 9 / 16;
        DrawNode* screen = DrawNode::create();
        // At a visible width of 640 the picture is 550.4 by 309.6 units. Raised by 40, its lower
        // edge lies at _h / 2 - 114.8, clear of the bar, whose top is at _h / 2 - 138.
        screen->drawSolidRect(Vec2((_w - sw) / 2, _h / 2 - sh / 2 + 40),
                              Vec2((_w + sw) / 2, _h / 2 + sh / 2 + 40), Color4F(0.16f, 0.18f, 0.28f, 1));
        addChild(screen, 1);

        // Gives null when the label cannot be made; that caption is then left out and the video
        // still runs, so update tests _count.
        auto label = [&](const char* text, float size, float y, const Color4B& colour) {
            Label* l = Label::createWithTTF(text, FONT, size);
            if (!l) return l;
            l->setAlignment(TextHAlignment::CENTER);
            l->setTextColor(colour);
            l->setPosition(_w / 2, y);
            addChild(l, 2);
            return l;
        };
        label("奖励视频播放中", 36, _h / 2 + sh / 2 + 100, Color4B(255, 230, 160, 255));
        _count = label("5", 120, _h / 2 + 40, Color4B(255, 255, 255, 255));
        label("看完视频，客人们会多说二十句话", 26, _h / 2 - sh / 2 - 40, Color4B(220, 220, 220, 255));
        label("按返回键关闭（没有奖励）", 26, _h / 2 - sh / 2 - 110, Color4B(170, 170, 180, 255));
        _bar = DrawNode::create();
        addChild(_bar, 2);
        drawBar();

        _touches = EventListenerTouchOneByOne::create();
        _touches->setSwallowTouches(true);
        _touches->onTouchBegan = [](Touch*, Event*) { return true; };
        _keys = EventListenerKeyboard::create();
        _keys->onKeyPressed = [](KeyCode, Event* e) { e->stopPropagation(); };
        // Closing waits for the release: finish removes this listener, so closing on the press
        // would let the release through to the game.
        _keys->onKeyReleased = [this](KeyCode key, Event* e) {
            e->stopPropagation();
            if (key == KeyCode::KEY_BACK) finish(false);
        };
        // Held here too: a teardown of the dispatcher must not leave them dangling.
        _touches->retain();
        _keys->retain();
        EventDispatcher* events = d->getEventDispatcher();
        events->addEventListenerWithFixedPriority(_touches, VIDEO_PRIORITY);
        events->addEventListenerWithFixedPriority(_keys, VIDEO_PRIORITY);
        scheduleUpdate();
        return true;
    }

    void update(float dt) override {
        if (_finished) return;
        _elapsed += dt;
        if (_elapsed >= DesktopPlatform::VIDEO_SECONDS) {
            finish(true);
            return;
        }
        // Rounded up, so 0.5 s elapsed leaves 4.5 and shows 5, while 1.2 s leaves 3.8 and shows 4.
        // The text is set again only when this number changes.
        int left = int(std::ceil(DesktopPlatform::VIDEO_SECONDS - _elapsed));
        if (left != _shown && _count) {
            _shown = left;
            _count->setString(std::to_string(left));
        }
        drawBar();
    }

    // Takes effect once, whether time or the back key comes first. Removal from the parent and the
    // platform's release inside done can drop the other references, so the layer retains itself
    // and its final release is the last use of this.
    void finish(bool watched) {
        if (_finished) return;
        _finished = true;
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        events->removeEventListener(_touches);
        events->removeEventListener(_keys);
        unscheduleUpdate();
        auto done = std::move(_done);
        retain();
        removeFromParent();
        if (done) done(watched);
        release();
    }

    // Listeners of a fixed priority outlive their node unless removed.
    ~VideoStandIn() override {
        // finish has already removed the listeners, so only a layer destroyed before finishing
        // does it here. The releases match the retains in init.
        EventDispatcher* events = Director::getInstance()->getEventDispatcher();
        if (!_finished && events) {
            events->removeEventListener(_touches);
            events->removeEventListener(_keys);
        }
        _touches->release();
        _keys->release();
    }

private:
    void drawBar() {
        // Shapes add up in a draw node, so the old bar goes first. At width 640 the track runs
        // from 96 to 544; after 2.5 s the fill ends at 320.
        _bar->clear();
        float bw = _w * 0.7f, x0 = (_w - bw) / 2, y0 = _h / 2 - 150;
        _bar->drawSolidRect(Vec2(x0, y0), Vec2(x0 + bw, y0 + 12), Color4F(0.3f, 0.3f, 0.35f, 1));
        float k = std::min(1.0f, _elapsed / DesktopPlatform::VIDEO_SECONDS);
        if (k > 0) _bar->drawSolidRect(Vec2(x0, y0), Vec2(x0 + bw * k, y0 + 12), Color4F(1, 0.75f, 0.3f, 1));
    }

    std::function<void(bool)> _done;
    EventListenerTouchOneByOne* _touches = nullptr;
    EventListenerKeyboard* _keys = nullptr;
    Label* _count = nullptr;
    DrawNode* _bar = nullptr;
    float _w = 0, _h = 0, _elapsed = 0;
    int _shown = 5;
    bool _finished = false;
};

} // namespace

DesktopPlatform::DesktopPlatform() {
    // The handler captures this, so the destructor must take the entry out again.
    Bridge::registerStatic(ACTIVITY, "KexCallJava", "(Ljava/lang/String;)V", [this](const BridgeArgs& args) {
        onMessage(args.empty() ? std::string() : args[0].asString());
        return BridgeValue();
    });
}

DesktopPlatform::~DesktopPlatform() {
    Bridge::unregisterStatic(ACTIVITY, "KexCallJava", "(Ljava/lang/String;)V");
    if (_video) _video->release();
}

bool DesktopPlatform::videoPlaying() const {
    return _video != nullptr;
}

void DesktopPlatform::sendCode(int code) {
    _codes.push_back(code);
    Java_vostrel_KivroMainActivity_KexCallC(nullptr, nullptr, code);
}

// Runs inside the game's own call, so after a yes to "Quit" code 50 arrives before that call
// returns.
void DesktopPlatform::onMessage(const std::string& message) {
    _messages.push_back(message);
    logTagged("Platform", "message from the game: %s", message.c_str());
    if (message == "ShowVideo") {
        startVideo();
    } else if (message == "Quit") {
        if (askYesNo("Oden Stall", "结束应用程序吗？")) sendCode(50);
    }
}

void DesktopPlatform::startVideo() {
    Scene* scene = Director::getInstance()->getRunningScene();
    // A request without a running scene or during a video is dropped, and no code answers it.
    if (!scene || _video) return;
    auto* video = VideoStandIn::create([this](bool watched) { videoFinished(watched); });
    _video = video;
    _video->retain();
    scene->addChild(video, 1 << 24);
    logTagged("Platform", "stand-in video started");
}

void DesktopPlatform::videoFinished(bool watched) {
    // Cleared before the code is sent, so a game that asks for another video while handling code 1
    // is not turned away by startVideo. The layer survives this release because finish still holds
    // it.
    if (_video) {
        _video->release();
        _video = nullptr;
    }
    logTagged("Platform", "stand-in video %s", watched ? "watched: reward" : "closed early: no reward");
    if (watched) sendCode(1);
}

} // namespace oden
