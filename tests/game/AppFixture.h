// The whole app on the session driver, as the runner plays it: the start
// entry, the delegate, the splash, the title and the game scene, on a virtual
// clock with a fixed seed and a store of the test's own.
//
//   TEST_F(AppFixture, Something) {
//       boot();
//       toGame();                    // splash, title, a tap, the stall built
//       driver().tap(-216, -366);    // design units, centre origin, y up
//   }
#pragma once

#include "GameMan.h"
#include "GameScene.h"
#include "KexADVideoBTN.h"
#include "KexADVideoLayer.h"
#include "Kexmanager.h"
#include "KivroCore.h"
#include "PlayerRecord.h"
#include "SessionDriver.h"
#include "Splash.h"
#include "Title.h"

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class AppFixture : public ::testing::Test {
protected:
    static constexpr int64_t START = 1767225600; // 2026-01-01 00:00 UTC
    static constexpr uint32_t SEED = 4242u;

    void SetUp() override {
        engine::Director::reset();
        engine::KeyValueStore::destroyInstance();
        kivro::KivroCore::destroyInstance();
        Kexmanager::getInstance()->Reset();
        engine::SimpleAudioEngine::getInstance()->clearRecords();
        _lines.clear();
        engine::setLogSink([this](const std::string&, const std::string& l) { _lines.push_back(l); }, true);
        if (!_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(_dir, ec);
        }
        const char* base = std::getenv("ODEN_TEST_TMP");
        std::filesystem::path root = base ? base : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "app-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        _dir = mkdtemp(buf.data()) ? buf.data() : root.string();
    }

    void TearDown() override {
        _driver.reset();
        engine::Director::reset();
        engine::Clock::useSystem();
        engine::Clock::setOffset(0);
        GameMan::ClearFixedSeed();
        kivro::KivroCore::destroyInstance();
        engine::KeyValueStore::destroyInstance();
        Kexmanager::getInstance()->Reset();
        engine::FileUtils::getInstance()->setWritablePath("");
        engine::setLogSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
        _dir.clear();
    }

    void boot(int width = 640, int height = 1136, const std::string& dir = "") {
        oden::SessionDriver::Config c;
        c.width = width;
        c.height = height;
        c.hasSeed = true;
        c.seed = SEED;
        c.hasClock = true;
        c.clock = _clock;
        c.dataDir = dir.empty() ? _dir : dir;
        _driver = std::make_unique<oden::SessionDriver>(c);
        ASSERT_TRUE(_driver->boot());
    }
    // Ends this session as a quit does, and starts another on the same store.
    void reboot() {
        _clock = int64_t(engine::Clock::now().seconds) + 1;
        _driver->quit();
        _driver.reset();
        engine::KeyValueStore::destroyInstance();
        kivro::KivroCore::destroyInstance();
        Kexmanager::getInstance()->Reset();
        boot();
    }

    oden::SessionDriver& driver() { return *_driver; }
    void seconds(double s) { _driver->frames(int(std::lround(s * 60))); }

    std::string scene() const { return _driver->state().scene; }
    template <typename T> T* layerOf() const {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        if (!s) return nullptr;
        for (engine::Node* c : s->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <typename T> T* childOf(engine::Node* parent) const {
        if (!parent) return nullptr;
        for (engine::Node* c : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }

    // Splash over (1 s) and the fade to the title done.
    void toTitle() {
        seconds(1.6);
        ASSERT_NE(layerOf<Title>(), nullptr);
    }
    // The title faded in, a tap, the fade to the game, the stall built.
    void toGame() {
        toTitle();
        seconds(1.6);
        _driver->tap(0, 0);
        seconds(0.6);
        ASSERT_NE(layerOf<GameScene>(), nullptr);
        ASSERT_TRUE(layerOf<GameScene>()->IsBuilt());
    }

    // The stall with nothing open (a first start opens the help; back closes it).
    void toIdleStall() {
        toGame();
        for (int i = 0; i < 5 && GameMan::GetInstance()->GetUIState() != GameMan::UI_FREE; ++i) {
            _driver->backKey();
            seconds(1);
        }
        ASSERT_EQ(GameMan::GetInstance()->GetUIState(), GameMan::UI_FREE);
    }
    GameScene* game() const { return layerOf<GameScene>(); }
    KexADVideoBTN* offerButton() const { return childOf<KexADVideoBTN>(game()); }
    KexADVideoLayer* offerLayer() const { return childOf<KexADVideoLayer>(game()); }
    // The stall's menu button at x (-216, -72, 72, 216), or null.
    engine::ControlButton* stallButton(float x) const {
        GameScene* g = game();
        if (!g) return nullptr;
        for (engine::Node* c : g->getChildren())
            if (auto* b = dynamic_cast<engine::ControlButton*>(c))
                if (b->getLocalZOrder() == 500 && b->getPositionX() == x) return b;
        return nullptr;
    }
    // Whether a touch at (x, y) reaches the first stall button (it is pressed while held).
    bool firstButtonTakesTouch() {
        engine::ControlButton* b = stallButton(-216);
        if (!b) return false;
        float y = b->getPositionY();
        _driver->touchBegan(-216, y);
        _driver->frame();
        bool pushed = b->isPushed();
        _driver->touchEnded(-216 + 400, y);
        _driver->frame();
        return pushed;
    }
    // Runs frames until `done` holds or `limit` seconds have passed; the seconds it took.
    template <typename F> double until(F done, double limit) {
        int frames = 0;
        while (!done() && frames < int(limit * 60)) {
            _driver->frame();
            ++frames;
        }
        return frames / 60.0;
    }
    // The offer picture's centre in the game layer's units (centre origin, y up).
    engine::Vec2 offerPicturePoint() const {
        KexADVideoBTN* b = offerButton();
        engine::Vec2 p = b->GetPicture()->getPosition() + b->getPosition();
        return p;
    }
    // Ends the process without another save: the store as it is on disk now
    // is copied aside, the session dropped, and a new one booted on the copy.
    void killAndBootFromDisk(int64_t clock) {
        std::string killed = _dir + "/killed";
        std::filesystem::create_directories(killed);
        engine::KeyValueStore::getInstance()->close();
        std::filesystem::copy_file(_dir + "/store.sqlite", killed + "/store.sqlite",
                                   std::filesystem::copy_options::overwrite_existing);
        _driver.reset();
        engine::KeyValueStore::destroyInstance();
        kivro::KivroCore::destroyInstance();
        Kexmanager::getInstance()->Reset();
        _clock = clock;
        boot(640, 1136, killed);
    }

    int effectsPlayed(const std::string& file) const {
        int n = 0;
        for (const auto& r : engine::SimpleAudioEngine::getInstance()->getRecords())
            if (r.kind == engine::AudioRecord::EFFECT && r.op == engine::AudioRecord::PLAY && r.file == file)
                ++n;
        return n;
    }
    int logged(const std::string& fragment) const {
        int n = 0;
        for (const auto& l : _lines)
            if (l.find(fragment) != std::string::npos) ++n;
        return n;
    }
    int messages(const std::string& m) const {
        int n = 0;
        for (const auto& s : _driver->platform().messages())
            n += s == m;
        return n;
    }
    int storedInt(const char* key) { return engine::KeyValueStore::getInstance()->getIntegerForKey(key, 0); }
    uint32_t now() const { return uint32_t(engine::Clock::now().seconds); }

    std::unique_ptr<oden::SessionDriver> _driver;
    std::vector<std::string> _lines;
    std::string _dir;
    int64_t _clock = START;
};
