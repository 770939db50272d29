/*
 * Finds layout faults in a node tree without looking at the rendered image. The constructor has
 * Collect walk the tree and list what is drawn, in drawing order and with world boxes, then marks
 * as hidden what is off the screen or under something opaque. Shown and Flaws read that finished
 * list, and Flaws turns each bad pair into a line of text unless a pair of predicates, such as
 * those built at the end, allows it. The items keep plain node pointers, so the tree has to
 * outlive the check and stay unchanged.
 */
#include "LayoutCheck.h"

#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace engine;

namespace {

// Small pictures set apart from the others: they hide nothing beneath them, and a label running
// into one is a flaw.
const char* const MARKS[] = {"system/new.png", "system/complete.png", "system/caution.png"};
// The offer's picture is its button: the node takes touches on it.
const char* const TOUCHED_PICTURES[] = {"KexADBTN.png", "Kextaptap.png"};

bool endsWith(const std::string& s, const char* tail) {
    std::string t(tail);
    // The size test comes first, because the subtraction would wrap round for a text shorter than
    // the tail.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// N is deduced from the array, so a name can be added to a list without keeping a count.
template <size_t N> bool isOneOf(const std::string& path, const char* const (&names)[N]) {
    for (const char* n : names)
        if (endsWith(path, n)) return true;
    return false;
}

} // namespace

// Transforms all four corners and takes their extremes, because under rotation or mirroring any
// corner can be the outermost. A 100 by 20 node turned by 90 degrees gives a box 20 wide and 100
// high.
Rect WorldBox(const Node* node) {
    const Size& s = node->getContentSize();
    AffineTransform t = node->getNodeToWorldTransform();
    Vec2 p[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(s.width, 0)), t.apply(Vec2(0, s.height)),
                 t.apply(Vec2(s.width, s.height))};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// An overlap of one unit or less in either direction does not count, so neighbours sharing an edge
// or a rounding error pass. Boxes apart give a negative width or height.
bool Meet(const Rect& a, const Rect& b) {
    float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > 1 && h > 1;
}

namespace {

Vec2 mid(const Rect& r) {
    return Vec2(r.getMidX(), r.getMidY());
}

const char* kindName(LayoutItem::Kind k) {
    switch (k) {
    case LayoutItem::LABEL:
        return "label";
    case LayoutItem::MARK:
        return "mark";
    case LayoutItem::CONTROL:
        return "control";
    default:
        return "picture";
    }
}

} // namespace

LayoutCheck::LayoutCheck(Node* root, const std::set<Node*>& drifting) {
    Size visible = Director::getInstance()->getVisibleSize();
    _screen = Rect(0, 0, visible.width, visible.height);
    _origin = Vec2(visible.width / 2, visible.height / 2);
    // Centres are reported from the middle of the screen in a layout 640 wide. On a screen 1280
    // wide the scale is 2, and world x 960 becomes (960 - 640) / 2 = 160. A width of zero falls
    // back to 1 to avoid a division by zero.
    _scale = visible.width > 0 ? visible.width / 640 : 1;
    // A null root leaves the list empty, and so without flaws.
    if (root) Collect(root, drifting);
    // Hidden: something opaque drawn later over the item's centre.
    for (LayoutItem& item : _items) {
        // A control with its centre off the screen stays in while its box still touches the
        // screen, so that Flaws can report it. Other items in that position are dropped.
        Vec2 c = mid(item.box);
        // Scrolled away, or a strip's page beside the screen.
        if (!_screen.intersectsRect(item.box) ||
            (item.kind != LayoutItem::CONTROL && !_screen.containsPoint(c)))
            item.hidden = true;
        for (const LayoutItem& cover : _items) {
            if (item.hidden) break;
            // Only pictures and dimmers drawn later can hide an item; labels, marks and controls
            // on top are left for Flaws to judge. A cover that is hidden itself still counts.
            if (cover.order <= item.order || cover.kind != LayoutItem::COVER) continue;
            if (cover.box.containsPoint(c) && Opaque(cover, c)) item.hidden = true;
        }
    }
}

void LayoutCheck::Collect(Node* node, const std::set<Node*>& drifting) {
    // An invisible node takes its whole subtree with it, as in drawing.
    if (!node->isVisible()) return;
    const std::vector<Node*> children = node->getSortedChildren();
    // Follows the drawing order: children with negative z, then the node, then the rest. k is kept
    // between the two loops so that the second goes on where the first stopped. Hiding relies on
    // this order.
    size_t k = 0;
    for (; k < children.size() && children[k]->getLocalZOrder() < 0; ++k)
        Collect(children[k], drifting);

    LayoutItem item;
    item.node = node;
    item.box = WorldBox(node);
    Vec2 c = mid(item.box);
    item.centre = Vec2((c.x - _origin.x) / _scale, (c.y - _origin.y) / _scale);
    // Equals the item's index once it is listed; if it is not, the next item gets the same number.
    item.order = int(_items.size());
    item.drifting = drifting.count(node) > 0;
    bool inside = false; // a control's own pictures and title are part of it
    // Something transparent or without size is not listed, but its children are still visited.
    bool drawn = node->getDisplayedOpacity() > 0 && item.box.size.width > 0 && item.box.size.height > 0;
    // The first cast that fits decides the kind, so a more special type has to be tested before
    // its base.
    if (auto* label = dynamic_cast<Label*>(node)) {
        item.kind = LayoutItem::LABEL;
        item.name = label->getString();
        drawn = drawn && !item.name.empty();
    } else if (auto* button = dynamic_cast<ControlButton*>(node)) {
        item.kind = LayoutItem::CONTROL;
        item.name = "button";
        // A disabled control takes no touch and is left out, yet inside is still set, so its title
        // and pictures do not turn up as loose items.
        drawn = drawn && button->isEnabled();
        inside = true;
    } else if (auto* menuItem = dynamic_cast<MenuItem*>(node)) {
        item.kind = LayoutItem::CONTROL;
        item.name = "menu item";
        drawn = drawn && menuItem->isEnabled();
        inside = true;
    } else if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        item.name = sprite->getTexture() ? sprite->getTexture()->getPath() : "";
        size_t folder = item.name.find("/hdpi/");
        // Skips the six characters of the folder, so a path ending in "/hdpi/system/new.png"
        // becomes "system/new.png".
        if (folder != std::string::npos) item.name = item.name.substr(folder + 6);
        item.kind = isOneOf(item.name, MARKS)              ? LayoutItem::MARK
                    : isOneOf(item.name, TOUCHED_PICTURES) ? LayoutItem::CONTROL
                                                           : LayoutItem::COVER;
    } else if (dynamic_cast<LayerColor*>(node) || dynamic_cast<DrawNode*>(node)) {
        // The dimmers of the modal views: what lies under them is not this screen's.
        item.kind = LayoutItem::COVER;
        item.name = "dimmer";
        // A colour layer keeps its own box, while a listed draw node counts as covering the whole
        // screen. Having no texture to look into, it hides each earlier item whose centre is on
        // the screen.
        if (dynamic_cast<DrawNode*>(node)) item.box = _screen;
    } else {
        drawn = false;
    }
    if (drawn) _items.push_back(item);
    if (inside) return;
    for (; k < children.size(); ++k)
        Collect(children[k], drifting);
}

// Looks up the texture pixel that the cover shows at a world point, so that an item seen through a
// hole or a clear margin is not taken for hidden. Without a sprite, a size or pixel data to go by,
// the answer is opaque.
bool LayoutCheck::Opaque(const LayoutItem& cover, const Vec2& world) const {
    auto* sprite = dynamic_cast<Sprite*>(cover.node);
    if (!sprite) return true;
    Texture2D* t = sprite->getTexture();
    const Size& size = sprite->getContentSize();
    if (!t || size.width <= 0 || size.height <= 0) return true;
    const std::vector<uint8_t>& rgba = t->getRGBA();
    if (rgba.empty()) return true;
    Vec2 local = sprite->convertToNodeSpace(world);
    const Rect& r = sprite->getTextureRect();
    // Node y runs upwards and texture rows downwards, hence the 1 - for v. In a 100 by 50 sprite
    // the point (25, 40) gives u 0.25 and v 0.2; with a texture rectangle of that size at (10, 20)
    // this is pixel (35, 30).
    float u = local.x / size.width, v = 1 - local.y / size.height;
    // The world box of a turned sprite is larger than the sprite, so a point in the box can still
    // miss the picture.
    if (u < 0 || u >= 1 || v < 0 || v >= 1) return false;
    if (sprite->isFlippedX()) u = 1 - u;
    if (sprite->isFlippedY()) v = 1 - v;
    // A flip can turn u = 0 into exactly 1, one pixel past the end; the clamp keeps the index
    // inside the texture.
    int px = std::clamp(int(r.origin.x + u * r.size.width), 0, t->getPixelsWide() - 1);
    int py = std::clamp(int(r.origin.y + v * r.size.height), 0, t->getPixelsHigh() - 1);
    int alpha = rgba[(size_t(py) * size_t(t->getPixelsWide()) + size_t(px)) * 4 + 3];
    // Pixel alpha and node opacity together must reach about half: 255 at opacity 128 just passes
    // with 32640, while 200 at 150 gives 30000 and lets the item show through.
    return alpha * sprite->getDisplayedOpacity() >= 128 * 255;
}

// The pointers lead into this object's own list and are valid only as long as it lives.
std::vector<const LayoutItem*> LayoutCheck::Shown(LayoutItem::Kind kind) const {
    std::vector<const LayoutItem*> out;
    for (const LayoutItem& i : _items)
        if (i.kind == kind && !i.hidden) out.push_back(&i);
    return out;
}

std::string LayoutCheck::Describe(const LayoutItem& item) {
    char where[64];
    std::snprintf(where, sizeof where, " at (%.0f, %.0f)", item.centre.x, item.centre.y);
    std::string name = item.name;
    // Line breaks in a label become spaces, so each flaw stays on one line.
    for (char& ch : name)
        if (ch == '\n') ch = ' ';
    return std::string(kindName(item.kind)) + " \"" + name + "\"" + where;
}

std::vector<std::string> LayoutCheck::Flaws(const std::vector<AllowedOverlap>& allowed) const {
    std::vector<std::string> flaws;
    // An allowance works in either order of the pair, and a drifting item is excused from overlaps
    // altogether.
    auto isAllowed = [&](const LayoutItem& x, const LayoutItem& y) {
        if (x.drifting || y.drifting) return true;
        for (const AllowedOverlap& a : allowed)
            if ((a.a(x) && a.b(y)) || (a.a(y) && a.b(x))) return true;
        return false;
    };
    std::vector<const LayoutItem*> shown;
    for (const LayoutItem& i : _items)
        if (!i.hidden && i.kind != LayoutItem::COVER) shown.push_back(&i);
    for (size_t i = 0; i < shown.size(); ++i) {
        const LayoutItem& x = *shown[i];
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const LayoutItem& y = *shown[j];
            // One label is enough for a pair to count, whatever the other is. Two marks, or a mark
            // on a control, pass here; a mark over a control's centre is caught by the last check.
            bool labelPair = x.kind == LayoutItem::LABEL || y.kind == LayoutItem::LABEL;
            bool controls = x.kind == LayoutItem::CONTROL && y.kind == LayoutItem::CONTROL;
            if (!(labelPair || controls) || !Meet(x.box, y.box) || isAllowed(x, y)) continue;
            flaws.push_back(Describe(x) + " overlaps " + Describe(y));
        }
    }
    // A text's plate (the small picture right under it) meets no picture beside it on the
    // same parent, unless one holds the other: a title tag running over a guest's picture.
    const float small = _screen.size.width * _screen.size.height / 4;
    auto area = [](const Rect& r) { return r.size.width * r.size.height; };
    for (const LayoutItem* label : shown) {
        if (label->kind != LayoutItem::LABEL || label->drifting) continue;
        // The list is in drawing order and later matches overwrite earlier ones, so this ends as
        // the topmost small picture under the text's centre. Pictures above a quarter of the
        // screen's area count as background.
        const LayoutItem* plate = nullptr;
        for (const LayoutItem& p : _items)
            if (p.order < label->order && p.kind == LayoutItem::COVER && !p.hidden && !p.drifting &&
                area(p.box) <= small && p.box.containsPoint(mid(label->box)) && dynamic_cast<Sprite*>(p.node))
                plate = &p;
        if (!plate) continue;
        for (const LayoutItem& other : _items) {
            if (&other == plate || other.order > label->order || other.kind != LayoutItem::COVER ||
                other.hidden || other.drifting || other.node->getParent() != plate->node->getParent() ||
                area(other.box) > small)
                continue;
            const Rect &a = plate->box, &b = other.box;
            // Two opposite corners inside an upright box mean that the whole other box is inside,
            // such as an icon lying on its plate.
            bool holds = (a.containsPoint(b.origin) && a.containsPoint(Vec2(b.getMaxX(), b.getMaxY()))) ||
                         (b.containsPoint(a.origin) && b.containsPoint(Vec2(a.getMaxX(), a.getMaxY())));
            if (Meet(a, b) && !holds && !isAllowed(*plate, other))
                flaws.push_back("the plate of " + Describe(*label) + ", " + Describe(*plate) + ", overlaps " +
                                Describe(other));
        }
    }
    // A control is touched where it is seen: on the screen, nothing drawn over its centre.
    for (const LayoutItem* c : shown) {
        if (c->kind != LayoutItem::CONTROL) continue;
        Vec2 centre = mid(c->box);
        if (!_screen.containsPoint(centre)) {
            // The control is paired with itself, so an allowance excuses it only if both of its
            // predicates match it.
            if (!isAllowed(*c, *c)) flaws.push_back(Describe(*c) + " is off the screen");
            continue;
        }
        for (const LayoutItem* over : shown) {
            // Labels over a control were already reported as overlaps. An opaque picture over the
            // centre has made the control hidden, so it is not in this list at all; what remains
            // here are marks and other controls.
            if (over->order <= c->order || over->kind == LayoutItem::LABEL) continue;
            if (over->box.containsPoint(centre) && !isAllowed(*c, *over))
                flaws.push_back(Describe(*c) + " cannot be touched under " + Describe(*over));
        }
    }
    return flaws;
}

// The name is captured by value, since the predicate may outlive the argument. Only the end of the
// name is compared and not the kind, so a label whose text ends the same way matches too.
std::function<bool(const LayoutItem&)> IsPicture(const std::string& file) {
    return [file](const LayoutItem& i) { return endsWith(i.name, file.c_str()); };
}

// x and y are in the centred layout units of LayoutItem::centre, and the tolerance holds for each
// axis separately, which makes a square and not a circle.
std::function<bool(const LayoutItem&)> IsAt(LayoutItem::Kind kind, float x, float y, float tolerance) {
    return [=](const LayoutItem& i) {
        return i.kind == kind && std::fabs(i.centre.x - x) <= tolerance &&
               std::fabs(i.centre.y - y) <= tolerance;
    };
}

std::function<bool(const LayoutItem&)> IsKind(LayoutItem::Kind kind) {
    return [kind](const LayoutItem& i) { return i.kind == kind; };
}
