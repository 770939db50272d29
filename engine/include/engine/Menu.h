// Image menu items and the menu that tracks touches for them.
//
//   auto* ok = MenuItemImage::create("KexShowADOff.png", "KexShowADOn.png", [](Ref*) { ... });
//   ok->setPosition(180, 420);
//   auto* menu = Menu::create(ok, no);   // a full-screen layer, centred by default
//   menu->setPosition(Vec2::ZERO);
//   layer->addChild(menu, 3);
//
// The menu listens to touches (scene-graph priority, swallowing the touches it
// takes). A touch that begins on an enabled, visible item selects it (the pressed
// picture shows); moving onto another item moves the selection, moving off
// clears it; lifting activates the item still selected, which runs its callback.
// Items are tried from the top-most drawn down. A callback may remove the menu.
// Opacity and colour of the menu and of each item cascade to what they hold.
#pragma once

#include "engine/Scene.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class EventListenerTouchOneByOne;
class Touch;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    static MenuItem* create(Callback callback = nullptr);
    bool initWithCallback(Callback callback);

    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool isSelected() const { return _selected; }
    void setCallback(Callback callback) { _callback = std::move(callback); }

    MenuItem();

protected:
    ~MenuItem() override = default;
    Callback _callback;
    bool _enabled = true;
    bool _selected = false;
};

// An item shown by one of up to three nodes: normal, selected (pressed) and disabled.
// A missing selected or disabled node shows the normal one.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    bool initWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback);

    Node* getNormalImage() const { return _normal; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabled; }
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    ~MenuItemSprite() override = default;
    void replace(Node*& slot, Node* image, int tag);
    void updateImagesVisibility();
    Node* _normal = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabled = nullptr;
};

// The same with pictures loaded by name. Null (and a log line) when the normal picture is missing.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 Callback callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Callback callback);
    bool initWithFiles(const std::string& normal, const std::string& selected, const std::string& disabled,
                       Callback callback);

protected:
    ~MenuItemImage() override = default;
};

class Menu : public Layer {
public:
    static Menu* create() { return createWithArray({}); }
    // Menu::create(a, b, c); null items are skipped.
    template <typename... Items> static Menu* create(MenuItem* first, Items... rest) {
        return createWithArray(std::vector<MenuItem*>{first, static_cast<MenuItem*>(rest)...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // The item being pressed, or null.
    MenuItem* getSelectedItem() const { return _selectedItem; }
    // The top-most enabled, visible item under a world point.
    MenuItem* getItemAt(const Vec2& world);

    void onEnter() override;

    Menu();

protected:
    ~Menu() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    void select(MenuItem* item);

    bool _enabled = true;
    bool _tracking = false;
    MenuItem* _selectedItem = nullptr;
    EventListenerTouchOneByOne* _listener = nullptr;
};

} // namespace engine
