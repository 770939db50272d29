/*
 * Shows two scenes that lead to each other, built from pictures computed pixel by pixel and labels
 * in one font. Launching sets up the view, the design size and the font search path, then runs the
 * first scene. Each switch builds the other scene anew inside the tap or key callback, so no
 * state, such as the tap count, carries over. The helpers may return null for a label or button,
 * and the scenes then go on without it.
 */
#include "SampleApp.h"

#include "engine/Actions.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Platform.h"
#include "engine/Scale9Sprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A bare file name, found through the search path that applicationDidFinishLaunching() sets before
// any label is made.
const char* const kFont = "NotoSansCJKsc-Medium.otf";

// Pictures are drawn here so the sample needs no resource files.
// shape: 0 a shaded ball, 1 a triangle, 2 a rounded square (also the button).
Texture2D* makePicture(int shape, int size, Color3B c) {
    // Four bytes a pixel, red, green, blue and alpha, with the top row first.
    std::vector<uint8_t> px(size_t(size) * size * 4);
    float r = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre to the picture's centre: for size 140, x = 0 gives
            // -69.5 and x = 139 gives 69.5.
            float fx = x + 0.5f - r, fy = y + 0.5f - r;
            float cover = 0, shade = 1;
            if (shape == 0) {
                float d = std::sqrt(fx * fx + fy * fy);
                // Distance inside the rim, cut to 0..1, so the edge fades over one pixel instead
                // of showing steps.
                cover = std::clamp(r - d, 0.f, 1.f);
                // Brightest at a point up and left of the centre. For size 140 that is (-24.5,
                // -24.5), where shade is 1.1; it falls to about 0.73 at the far rim.
                shade = 1.1f - 0.5f * std::hypot(fx + r * 0.35f, fy + r * 0.35f) / size;
            } else if (shape == 1) {
                // Point up: the edges narrow towards the top row.
                float half = (y + 0.5f) / size * r;
                // The half width grows from 0.25 in the top row to 69.75 in the bottom one for
                // size 140.
                cover = std::clamp(half - std::fabs(fx), 0.f, 1.f);
                shade = 0.8f + 0.3f * (1 - float(y) / size);
            } else {
                float k = size * 0.2f;
                // How far the pixel lies past the inner square, zero within it. Comparing that
                // distance with k rounds the corners: for size 60, k is 12 and the inner square
                // reaches 18 from the centre, so the corner pixel at 29.5, 29.5 is about 16.3 away
                // and stays clear.
                float qx = std::max(std::fabs(fx) - (r - k), 0.f),
                      qy = std::max(std::fabs(fy) - (r - k), 0.f);
                cover = std::clamp(k - std::sqrt(qx * qx + qy * qy), 0.f, 1.f);
                shade = 1.05f - 0.25f * (y / float(size));
            }
            uint8_t* p = &px[(size_t(y) * size + x) * 4];
            // Shade can exceed 1, so the product is capped before the cast to a byte. The colour
            // is not multiplied by cover; only alpha carries the soft edge.
            p[0] = uint8_t(std::min(255.f, c.r * shade));
            p[1] = uint8_t(std::min(255.f, c.g * shade));
            p[2] = uint8_t(std::min(255.f, c.b * shade));
            p[3] = uint8_t(cover * 255);
        }
    return Texture2D::createWithRGBA(px.data(), size, size);
}

Label* makeLabel(const std::string& text, float size, Color4B color) {
    Label* l = Label::createWithTTF(TTFConfig(kFont, size), text, TextHAlignment::CENTER);
    // A label that could not be made is passed on as null, so callers test the result before
    // placing it.
    if (l) l->setTextColor(color);
    return l;
}

ControlButton* makeButton(const std::string& text, const std::function<void()>& onTap) {
    Texture2D* bg = makePicture(2, 60, Color3B(214, 92, 52));
    // The insets cut the 60 pixel picture into thirds. Its corner radius of 12 fits inside the 20
    // pixel border, so stretching to 260 by 90 leaves the corners' shape alone.
    auto* normal = Scale9Sprite::createWithTexture(bg, Rect::ZERO, Rect(20, 20, 20, 20));
    auto* pressed = Scale9Sprite::createWithTexture(bg, Rect::ZERO, Rect(20, 20, 20, 20));
    if (!normal || !pressed) return nullptr;
    // Both states share one texture; the tint alone tells the pressed one apart.
    pressed->setColor(Color3B(255, 210, 120));
    ControlButton* b = ControlButton::create(makeLabel(text, 34, Color4B::WHITE), normal);
    b->setBackgroundSpriteForState(pressed, ControlButton::State::HIGH_LIGHTED);
    b->setPreferredSize(Size(260, 90));
    b->setZoomOnTouchDown(true);
    b->addTouchUpInside([onTap](Ref*, ControlEvent) { onTap(); });
    return b;
}

// Declared early because the two scenes refer to each other.
Scene* createSecondScene();

Scene* createFirstScene() {
    Scene* scene = Scene::create();
    Size size = Director::getInstance()->getVisibleSize();
    scene->addChild(LayerColor::create(Color4B(24, 28, 58, 255)));

    if (Label* title = makeLabel("关东煮小摊\n引擎示例", 52, Color4B(255, 236, 200, 255))) {
        title->setPosition(size.width / 2, size.height - 160);
        scene->addChild(title, 2);
    }

    // Three ingredients turning at their own speeds and breathing in and out.
    const Color3B colors[] = {{236, 196, 120}, {150, 110, 90}, {245, 245, 235}};
    std::vector<Sprite*> turning;
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::createWithTexture(makePicture(i, 140, colors[i]));
        // Centres at 0.22, 0.50 and 0.78 of the width. The fades take 1.2, 1.5 and 1.8 seconds
        // each way, so the three drift out of step.
        s->setPosition(size.width * (0.22f + 0.28f * i), size.height * 0.58f);
        s->runAction(RepeatForever::create(
            Sequence::create(FadeTo::create(1.2f + 0.3f * i, 70), FadeTo::create(1.2f + 0.3f * i, 255))));
        scene->addChild(s, 1);
        turning.push_back(s);
    }
    scene->schedule(
        [turning](float dt) {
            // The step is scaled by dt, giving 40, 90 and 140 degrees a second whatever the frame
            // rate, and fmod keeps the angle from growing without end. The captured pointers are
            // not owned here: they hold because the sprites are children of the scene this is
            // scheduled on.
            for (size_t i = 0; i < turning.size(); ++i)
                turning[i]->setRotation(std::fmod(turning[i]->getRotation() + dt * (40.f + 50.f * i), 360.f));
        },
        0, "turn");

    Label* count = makeLabel("点一下按钮", 30, Color4B(200, 210, 255, 255));
    if (count) {
        count->setPosition(size.width / 2, size.height * 0.32f);
        scene->addChild(count, 2);
    }
    // Shared ownership lets the counter outlive this function and stay one number even if the
    // callback is copied.
    auto taps = std::make_shared<int>(0);
    if (ControlButton* tap = makeButton("点我", [count, taps] {
            ++*taps;
            if (count) count->setString("已点 " + std::to_string(*taps) + " 次");
        })) {
        tap->setPosition(size.width / 2, size.height * 0.24f);
        scene->addChild(tap, 3);
    }
    // The second scene is created on the tap, not here; building it up front would have each scene
    // create the other endlessly.
    if (ControlButton* next = makeButton("下一幕", [] {
            Director::getInstance()->replaceScene(createTransitionFade(0.5f, createSecondScene()));
        })) {
        next->setPosition(size.width / 2, size.height * 0.12f);
        scene->addChild(next, 3);
    }

    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode k, Event*) {
        if (k == KeyCode::KEY_BACK) requestQuit();
    };
    // Tied to the scene, so the key's meaning changes along with the scene shown.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    return scene;
}

Scene* createSecondScene() {
    Scene* scene = Scene::create();
    Size size = Director::getInstance()->getVisibleSize();
    scene->addChild(LayerColor::create(Color4B(70, 30, 36, 255)));

    // A concave star with a border, and a half-transparent band across it.
    DrawNode* star = DrawNode::create();
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting straight up, alternate between radius 200 and 80
        // to make five tips: i = 0 is (0, 200) and i = 1 about (-47, 65).
        float a = float(M_PI) / 2 + i * float(M_PI) / 5, rr = i % 2 ? 80.f : 200.f;
        pts.emplace_back(rr * std::cos(a), rr * std::sin(a));
    }
    star->drawPolygon(pts, Color4F(1.f, 0.8f, 0.2f, 1), 4, Color4F(1, 1, 1, 1));
    star->setPosition(size.width / 2, size.height * 0.55f);
    star->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.8f, 1.15f), ScaleTo::create(0.8f, 1.0f))));
    scene->addChild(star, 1);
    DrawNode* band = DrawNode::create();
    // Spans 0.5 to 0.6 of the height, so it is centred on the star at 0.55; its higher z order
    // puts it in front.
    band->drawSolidRect(Vec2(0, size.height * 0.5f), Vec2(size.width, size.height * 0.6f),
                        Color4F(0.2f, 0.6f, 1, 0.45f));
    scene->addChild(band, 2);

    if (Label* l = makeLabel("第二幕：多边形与淡入淡出", 36, Color4B::WHITE)) {
        l->setPosition(size.width / 2, size.height - 140);
        scene->addChild(l, 3);
    }
    // One action shared by the button and the back key.
    auto back = [] { Director::getInstance()->replaceScene(createTransitionFade(0.5f, createFirstScene())); };
    if (ControlButton* b = makeButton("返回", back)) {
        b->setPosition(size.width / 2, size.height * 0.15f);
        scene->addChild(b, 3);
    }
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [back](KeyCode k, Event*) {
        if (k == KeyCode::KEY_BACK) back();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
    return scene;
}

} // namespace

bool SampleApp::applicationDidFinishLaunching() {
    Director* d = Director::getInstance();
    // A view that is already set is kept.
    if (!d->getOpenGLView()) d->setOpenGLView(GLView::create("Oden Stall"));
    // The design size and search path come before createFirstScene(), which lays itself out by the
    // visible size and loads the font.
    d->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::SHOW_ALL);
    d->setAnimationInterval(1.0 / 60);
    FileUtils::getInstance()->setSearchPaths({"custom-fonts"});
    d->runWithScene(createFirstScene());
    return true;
}

void SampleApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    logTagged("Sample", "in the background");
}

void SampleApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    logTagged("Sample", "back in the foreground");
}
