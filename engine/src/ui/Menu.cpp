/*
 * Runs a menu whose items light up under the finger and fire a callback on release. Menu owns the
 * touch listener: a touch that begins on an item starts tracking, moves pass the selection from
 * item to item through select, and the end activates the item selected last. Items do no touch
 * handling themselves; they react to selected, unselected and activate. Picture items keep up to
 * three child nodes and show one according to the enabled and selected flags. The menu's init must
 * run before onEnter, which registers the listener made there.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Sprite.h"

namespace engine {

// ---- MenuItem ---------------------------------------------------------------------

MenuItem::MenuItem() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

MenuItem* MenuItem::create(Callback callback) {
    return makeAutoreleasedWith<MenuItem>(
        [&](MenuItem* m) { return m->initWithCallback(std::move(callback)); });
}

bool MenuItem::initWithCallback(Callback callback) {
    _callback = std::move(callback);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void MenuItem::activate() {
    // A disabled item, or one without a callback, ignores activation silently.
    if (!_enabled || !_callback) return;
    // The callback may remove this item or replace the callback itself.
    Callback cb = _callback;
    // Keeps the item alive until the callback returns, even if the callback removes it from its
    // menu.
    retain();
    cb(this);
    release();
}

// ---- MenuItemSprite -----------------------------------------------------------------

namespace {
enum ImageTag { NORMAL_TAG = 0x4E01, SELECTED_TAG, DISABLED_TAG };
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    return makeAutoreleasedWith<MenuItemSprite>(
        [&](MenuItemSprite* m) { return m->initWithNodes(normal, selected, disabled, std::move(callback)); });
}

bool MenuItemSprite::initWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback) {
    // Only the normal picture is required; the other two may be null and are then replaced by it
    // when shown.
    if (!normal) return false;
    initWithCallback(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// The slot is a plain pointer without a retain of its own; the child list is what keeps the
// picture alive. Passing null empties the slot.
void MenuItemSprite::replace(Node*& slot, Node* image, int tag) {
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->removeFromParent();
        // Anchored at the corner and placed at zero, a picture starts at the item's origin, where
        // the menu's hit rectangle starts too.
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        image->setPosition(Vec2::ZERO);
        addChild(image, 0, tag);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replace(_normal, image, NORMAL_TAG);
    // The normal picture alone sets the item's size and so its touch area; a larger selected
    // picture does not widen it. Clearing the normal picture keeps the last size.
    if (_normal) setContentSize(_normal->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replace(_selectedImage, image, SELECTED_TAG);
}
void MenuItemSprite::setDisabledImage(Node* image) {
    replace(_disabled, image, DISABLED_TAG);
}

void MenuItemSprite::selected() {
    // The base call comes first because the picture is chosen from the state it updates.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    Node* shown = _normal;
    // A disabled item never shows the selected picture: without a disabled one it falls back to
    // normal, even while selected.
    if (!_enabled && _disabled)
        shown = _disabled;
    else if (_enabled && _selected && _selectedImage)
        shown = _selectedImage;
    for (Node* n : {_normal, _selectedImage, _disabled})
        if (n) n->setVisible(n == shown);
}

// ---- MenuItemImage ------------------------------------------------------------------

namespace {
Node* picture(const std::string& file) {
    // No file name means no picture for that state. For the normal picture this makes
    // initWithNodes fail.
    return file.empty() ? nullptr : Sprite::create(file);
}
} // namespace

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     Callback callback) {
    return create(normal, selected, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback) {
    return makeAutoreleasedWith<MenuItemImage>(
        [&](MenuItemImage* m) { return m->initWithFiles(normal, selected, disabled, std::move(callback)); });
}

bool MenuItemImage::initWithFiles(const std::string& normal, const std::string& selected,
                                  const std::string& disabled, Callback callback) {
    return initWithNodes(picture(normal), picture(selected), picture(disabled), std::move(callback));
}

// ---- Menu ---------------------------------------------------------------------------

Menu::Menu() = default;

Menu::~Menu() {
    // Destroying the menu in mid-press leaves the reference taken by select, which is given back
    // here.
    if (_selectedItem) _selectedItem->release();
    if (_listener) _listener->release();
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return makeAutoreleasedWith<Menu>([&](Menu* m) { return m->initWithArray(items); });
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    Layer::init();
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    // Items are placed relative to the screen centre unless the menu is moved.
    Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    // Null entries are skipped. All items share z-order 0, so where two overlap the later one is
    // on top.
    for (MenuItem* item : items)
        if (item) addChild(item, 0);
    _listener = EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    _listener->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    _listener->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    _listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    return true;
}

void Menu::onEnter() {
    Layer::onEnter();
    // The listener stays registered between entries, so this check keeps it from being added
    // twice.
    if (!_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                              this);
}

MenuItem* Menu::getItemAt(const Vec2& world) {
    const auto& kids = getSortedChildren();
    // Walks the draw order backwards so that the topmost item wins where items overlap. Hidden and
    // disabled items are passed over, which lets an item beneath them take the touch.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space lets a rotated or scaled item be hit by its real shape.
        Vec2 p = item->convertToNodeSpace(world);
        if (Rect(Vec2::ZERO, item->getContentSize()).containsPoint(p)) return item;
    }
    return nullptr;
}

// Keeps one item selected at a time and holds a reference to it, since the item may be taken off
// the menu during the press. Null just clears the selection.
void Menu::select(MenuItem* item) {
    if (item == _selectedItem) return;
    if (_selectedItem) {
        _selectedItem->unselected();
        _selectedItem->release();
    }
    _selectedItem = item;
    if (item) {
        item->retain();
        item->selected();
    }
}

bool Menu::onTouchBegan(Touch* touch) {
    if (_tracking || !_enabled || !_visible) return false;
    MenuItem* item = getItemAt(touch->getLocation());
    // A touch that misses the items is not claimed, so it stays available to other listeners.
    if (!item) return false;
    select(item);
    _tracking = true;
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!_tracking) return;
    // Sliding onto another item selects that one, and sliding off clears the selection. Tracking
    // goes on either way, so the finger can return.
    select(getItemAt(touch->getLocation()));
}

// The release position is not tested again; the item selected by the last begin or move counts.
void Menu::onTouchEnded(Touch*) {
    if (!_tracking) return;
    _tracking = false;
    MenuItem* item = _selectedItem;
    if (!item) return;
    // The reference held by the selection passes to the local pointer and is released after
    // activation. Emptying the field first lets the callback find the menu with no press in
    // progress.
    _selectedItem = nullptr;
    item->unselected();
    // Still one of ours: it may have been taken off the menu while pressed.
    retain();
    // An item moved elsewhere, or a menu disabled during the press, ends without a callback.
    if (item->getParent() == this && _enabled) item->activate();
    item->release();
    // The menu is released last, since the callback may have removed it and this may be its final
    // reference.
    release();
}

void Menu::onTouchCancelled() {
    _tracking = false;
    // Drops the highlight and the held reference without activating the item.
    select(nullptr);
}

} // namespace engine
