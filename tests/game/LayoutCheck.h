// What a player sees and touches, read from the node tree of the running scene:
// every visible label, mark ("system/new.png", "system/complete.png",
// "system/caution.png") and control (buttons, menu items, the offer picture),
// with its box in world space, in drawing order. Something drawn later and opaque
// over an item's centre hides it: it is not on this screen.
//
//   LayoutCheck check(scene);
//   std::vector<std::string> flaws = check.Flaws(ALLOWED);
//
// A flaw is a label overlapping another label, a mark or a control; a label's
// plate (the small picture right under it) running over a picture beside it on
// the same parent; two controls overlapping; a control that cannot be touched
// (its centre off the screen, or under another control or mark). Allowed
// overlaps name both sides.
#pragma once

#include "engine/Node.h"
#include "engine/Types.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

struct LayoutItem {
    enum Kind { LABEL, MARK, CONTROL, COVER } kind = COVER;
    engine::Node* node = nullptr;
    engine::Rect box;    // world space
    engine::Vec2 centre; // design units: screen centre origin, y up
    std::string name;    // a label's text or a picture's file
    int order = 0;       // drawing order
    bool drifting = false;
    bool hidden = false;
};

struct AllowedOverlap {
    // Why the two may meet: the position a fixed coordinate gives each of them.
    const char* why;
    std::function<bool(const LayoutItem&)> a, b;
};

class LayoutCheck {
public:
    // `drifting`: labels that float over the screen by design (balloon teasers).
    explicit LayoutCheck(engine::Node* root, const std::set<engine::Node*>& drifting = {});
    std::vector<std::string> Flaws(const std::vector<AllowedOverlap>& allowed) const;
    const std::vector<LayoutItem>& Items() const { return _items; }
    // The items of one kind on this screen (not hidden).
    std::vector<const LayoutItem*> Shown(LayoutItem::Kind kind) const;

    static std::string Describe(const LayoutItem& item);

private:
    void Collect(engine::Node* node, const std::set<engine::Node*>& drifting);
    bool Opaque(const LayoutItem& cover, const engine::Vec2& world) const;

    std::vector<LayoutItem> _items;
    engine::Rect _screen;
    engine::Vec2 _origin;
    float _scale = 1;
};

// A node's content rectangle in world space (the axis-aligned hull).
engine::Rect WorldBox(const engine::Node* node);
// Boxes that share more than a pixel each way; edges that touch do not meet.
bool Meet(const engine::Rect& a, const engine::Rect& b);

// Matchers for allowed overlaps.
std::function<bool(const LayoutItem&)> IsPicture(const std::string& file);
std::function<bool(const LayoutItem&)> IsAt(LayoutItem::Kind kind, float x, float y, float tolerance = 2);
std::function<bool(const LayoutItem&)> IsKind(LayoutItem::Kind kind);
