/*
 * Builds a window from a root node with a picture and labels, and runs it through fade-in, shown,
 * fade-out and finished. Update drives the states by elapsed time and sets the opacity of the
 * root's children. When the fade-out ends it releases the nodes before reporting the end, and
 * after that the methods that need the root do nothing.
 */
#include "FontWindow.h"

#include "GameMan.h"

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <algorithm>

using namespace engine;

FontWindow* FontWindow::create(const char* picture, const char* text, int x, int y, int labelX, int labelY,
                               int labelZ) {
    FontWindow* w = new FontWindow();
    // The window holds its root until DeleteResource, attached or not.
    w->_root = Node::create();
    // Balanced by the release in DeleteResource.
    w->_root->retain();
    w->_root->setPosition(float(x), float(y));
    w->_background = Sprite::create(picture);
    if (w->_background) w->_root->addChild(w->_background, 0);
    if (text) {
        Label* label = w->AddLabel(text, labelX, labelY, labelZ);
        Rect box = label->getBoundingBox();
        // The label's box is in root coordinates, so it is converted to the parent's before being
        // compared with the visible edges.
        AffineTransform t = w->_root->getNodeToParentTransform();
        float left = t.apply(box.origin).x;
        float right = t.apply(Vec2(box.getMaxX(), box.origin.y)).x;
        float shift = 0;
        if (left < -VISIBLE_HALF_WIDTH)
            shift = -VISIBLE_HALF_WIDTH - left;
        else if (right > VISIBLE_HALF_WIDTH)
            shift = -(right - VISIBLE_HALF_WIDTH);
        if (shift != 0) {
            if (w->_background) w->_background->setPositionX(w->_background->getPositionX() + shift);
            label->setPositionX(label->getPositionX() + shift);
        }
    }
    return w;
}

FontWindow* FontWindow::createWithTail(const char* picture, const char* text, int x, int y, int labelX,
                                       int labelY, int labelZ) {
    FontWindow* w = create(picture, text, x, y, labelX, labelY, labelZ);
    if (Sprite* tail = Sprite::create("window/win03.png")) {
        float bodyH = w->_background ? w->_background->getContentSize().height : 0;
        float tailH = tail->getContentSize().height;
        // A body 100 high and a tail 20 high give y = -60 + 4.5 = -55.5, so centred pictures
        // overlap by 4.5 and no gap shows. The tail is added after the shift in create and keeps x
        // 0, even if the body moved.
        tail->setPosition(0, -(bodyH + tailH) / 2 + 4.5f);
        w->_root->addChild(tail, 1);
    }
    return w;
}

FontWindow::~FontWindow() {
    DeleteResource();
}

Label* FontWindow::AddLabel(const char* text, int x, int y, int z) {
    Label* label =
        Label::createWithTTF(GameMan::GetInstance()->GetCommonFontAtlas(), text, TextHAlignment::CENTER);
    label->setTextColor(Color4B(0, 0, 0, 255));
    label->setPosition(float(x), float(y));
    if (_root) _root->addChild(label, z);
    return label;
}

void FontWindow::AddChild(Node* node, int z) {
    if (_root && node) _root->addChild(node, z);
}

void FontWindow::OffsetChildren(int dx, int dy) {
    if (!_root) return;
    for (Node* c : _root->getChildren()) {
        // The body stays in place while labels, the tail and other nodes move.
        if (c == _background) continue;
        c->setPosition(c->getPositionX() + float(dx), c->getPositionY() + float(dy));
    }
}

void FontWindow::Attach(Node* parent, float z) {
    if (_root && parent) parent->addChild(_root, int(z));
}

void FontWindow::setPosition(const Vec2& p) {
    if (_root) _root->setPosition(p);
}

void FontWindow::FadeOut() {
    _fadeTime = 0;
    _state = FW_FADE_OUT;
}

void FontWindow::SetChildrenOpacity(int opacity) {
    if (!_root) return;
    // Clamped before the cast, because 256 would wrap to 0 in a uint8_t.
    uint8_t o = uint8_t(std::clamp(opacity, 0, 255));
    for (Node* c : _root->getChildren())
        c->setOpacity(o);
}

void FontWindow::Update(float dt) {
    _fadeTime += dt;
    switch (_state) {
    case FW_FADE_IN:
        if (_fadeTime >= FADE_TIME) {
            // Capped so the last step gives exactly 255 even after a long frame.
            _fadeTime = FADE_TIME;
            _state = FW_SHOWN;
        }
        SetChildrenOpacity(int(_fadeTime * 255 / FADE_TIME));
        break;
    case FW_SHOWN:
        _shownTime += dt;
        // A term of 0 keeps the window up until FadeOut is called. The time counts from the end of
        // the fade-in.
        if (_term > 0 && _term <= _shownTime) {
            _fadeTime = 0;
            _state = FW_FADE_OUT;
        }
        break;
    case FW_FADE_OUT:
        // Halfway, at 0.25 s, this gives 127. A frame that overshoots would go negative, hence the
        // max.
        SetChildrenOpacity(std::max(0, int((FADE_TIME - _fadeTime) * 255 / FADE_TIME)));
        if (_fadeTime >= FADE_TIME) {
            DeleteResource();
            _fadeTime = 0;
            _state = FW_TERM;
        }
        break;
    default:
        break;
    }
}

void FontWindow::DeleteResource() {
    // Makes a second call harmless, as the destructor calls this again after a finished fade-out.
    if (!_root) return;
    _root->stopAllActions();
    _root->removeFromParent();
    _root->release();
    _root = nullptr;
    // The picture was a child of the root, so its pointer must not outlive it.
    _background = nullptr;
}
