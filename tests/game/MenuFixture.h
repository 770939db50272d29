// The stall with the first-start help already seen, and what menu tests need on
// top of the stall fixture's finger: taps on controls by node, the sounds heard,
// and a menu opened and settled.
//
//   openStall();                        // a saved game with money, on the stall
//   gm()->SetMenu(GameMan::MENU_SIIRE);
//   settle();                           // banners slid in, scrolling at rest
//   tapNode(gm()->GetBuyButton());
#pragma once

#include "StallFixture.h"

#include "Food.h"
#include "GameMan.h"
#include "Guest.h"

#include "engine/Audio.h"
#include "engine/ControlButton.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <string>

class MenuFixture : public StallFixture {
protected:
    // The splash loads the picture sheets in the game.
    void SetUp() override {
        StallFixture::SetUp();
        Guest::Init();
        Food::Init();
    }
    // A record past its first start (no help) with `money`, the stall running.
    GameMan* openStall(int money = 0) {
        startStall();
        record().firstPlay = 0;
        record().money = money;
        GameMan* gm = restartStall();
        step();
        return gm;
    }
    GameMan* gm() const { return _game; }

    // The centre of a node's box in game-layer coordinates.
    engine::Vec2 centreOf(const engine::Node* node) const {
        engine::Rect box = node->getBoundingBox();
        engine::Vec2 mid(box.getMidX(), box.getMidY());
        engine::Vec2 world = node->getParent() ? node->getParent()->convertToWorldSpace(mid) : mid;
        return _layer->convertToNodeSpace(world);
    }
    void tapNode(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAt(centreOf(node));
    }
    // Frames at 60 per second.
    void frames(int n) { step(1.0f / 60, n); }
    void settle() { frames(40); }

    int timesPlayed(const std::string& file) const {
        int n = 0;
        for (auto& r : engine::SimpleAudioEngine::getInstance()->getRecords())
            if (r.kind == engine::AudioRecord::EFFECT && r.op == engine::AudioRecord::PLAY && r.file == file)
                ++n;
        return n;
    }
    void forgetSounds() { engine::SimpleAudioEngine::getInstance()->clearRecords(); }
};
