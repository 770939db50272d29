// What the story, settings and ending tests need on top of the menu fixture:
// texts collected and guests met in the record, the back button, the music
// heard, and a software renderer for pictures of the views.
//
//   GameMan* gm = openStall();
//   meet(0); collect(1002);
//   gm->SetMenu(GameMan::MENU_GUEST);
//   tapAt(backButtonAt());
#pragma once

#include "MenuFixture.h"

#include "BalloonData.h"
#include "BalloonMan.h"

#include "engine/Audio.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/Platform.h"
#include "engine/Renderer.h"

#include <memory>
#include <string>

class MenuViewFixture : public MenuFixture {
protected:
    void TearDown() override {
        engine::Director::getInstance()->setRenderer(nullptr);
        MenuFixture::TearDown();
        _renderer.reset();
    }

    engine::Vec2 backButtonAt() const { return centreOf(_game->GetBackButton()); }

    void collect(int textId, int count = 1) {
        const BalloonData* d = BalloonMan::GetBalloonData(textId);
        record().textCount[d->GetGuest()][d->GetIndex()] = count;
    }
    // A guest who has come, with `points` regular points.
    void meet(int guest, int points = 0) { record().guestPoints[guest] = points; }

    // The music asked for last.
    std::string lastMusic() const {
        std::string music;
        for (auto& r : engine::SimpleAudioEngine::getInstance()->getRecords())
            if (r.kind == engine::AudioRecord::MUSIC && r.op == engine::AudioRecord::PLAY) music = r.file;
        return music;
    }

    // Draws with SDL's software renderer from now on, for saveShot.
    void useSoftwareRenderer() {
        auto* d = engine::Director::getInstance();
        d->getOpenGLView()->setFrameSize(640, 1136);
        _renderer = engine::createSoftwareRenderer(640, 1136);
        ASSERT_TRUE(_renderer);
        d->setRenderer(_renderer.get());
    }
    std::unique_ptr<engine::Renderer> _renderer;
};
