/*
 * Checks the core's settings and sound by what they leave behind: the rows in the key-value store
 * and the audio engine's log of calls. The core reads its settings when it is created, so a test
 * that needs other values writes them to the store before its first getInstance. Setters change
 * the running core, SaveConfig carries them to the disk, and restart shows which of the two
 * happened. Sound requests, direct or through the game manager, are judged by counting log
 * records.
 */
#include "GameFixture.h"
#include "StoreDamage.h"

#include "KivroCore.h"

#include "engine/Audio.h"
#include "engine/KeyValueStore.h"

#include <string>

using engine::AudioRecord;
using engine::KeyValueStore;
using engine::SimpleAudioEngine;
using kivro::KivroCore;

namespace {

// Counts the log records of one kind and operation; an empty file name matches any file.
int count(AudioRecord::Kind kind, AudioRecord::Op op, const std::string& file = "") {
    int n = 0;
    for (auto& r : SimpleAudioEngine::getInstance()->getRecords())
        if (r.kind == kind && r.op == op && (file.empty() || r.file == file)) ++n;
    return n;
}

} // namespace

class KivroCoreTest : public GameFixture {
protected:
    // A new process: the store read again from disk, the core made anew.
    KivroCore* restart() {
        // The core goes first and is made again last, so that it reads its settings from the
        // reopened store. The old instance is gone afterwards: callers must go on with the
        // returned pointer.
        KivroCore::destroyInstance();
        reopenStore();
        return KivroCore::getInstance();
    }
};

TEST_F(KivroCoreTest, DefaultsOnAnEmptyStore) {
    // Moved away from full volume first, so that the 1.0 expected below shows the core setting it
    // and not the engine's own state.
    SimpleAudioEngine::getInstance()->setBackgroundMusicVolume(0.3f);
    KivroCore* core = KivroCore::getInstance();
    EXPECT_EQ(KivroCore::getInstance(), core);
    EXPECT_TRUE(core->isBgm());
    EXPECT_TRUE(core->isSe());
    EXPECT_TRUE(core->isPush());
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(core->getAdBannerHeight(), 130.0f);
    EXPECT_EQ(core->getAdInterstitialpContoller(), nullptr);
}

TEST_F(KivroCoreTest, SettingsPersistOnlyThroughSaveConfig) {
    KivroCore* core = KivroCore::getInstance();
    // Without SaveConfig the change lives in this instance only, so after the restart the default
    // true is back.
    core->setSe(false);
    EXPECT_FALSE(core->isSe());
    core = restart();
    EXPECT_TRUE(core->isSe());

    core->setBgm(false);
    core->setSe(false);
    core->setPush(false);
    core->SaveConfig();
    // On the disk at once, with the store still open: a kill now keeps them.
    EXPECT_EQ(storedamage::sql(storePath(),
                               "SELECT group_concat(key || '=' || value, ' ') FROM "
                               "(SELECT key, value FROM kv WHERE key IN ('bgm', 'se', 'push') ORDER BY key)"),
              "bgm=0 push=0 se=0");
    core = restart();
    EXPECT_FALSE(core->isBgm());
    EXPECT_FALSE(core->isSe());
    EXPECT_FALSE(core->isPush());
    auto* kv = KeyValueStore::getInstance();
    // The fallback passed is true, so a false can come only from a stored value and not from a
    // missing key.
    EXPECT_FALSE(kv->getBoolForKey("bgm", true));
    EXPECT_FALSE(kv->getBoolForKey("se", true));
    EXPECT_FALSE(kv->getBoolForKey("push", true));
}

TEST_F(KivroCoreTest, MusicOffPlaysSilentlyAndSwitchingOnIsAVolumeChange) {
    // Written straight to the store while no core exists yet, so the core starts with music off.
    // Off means volume 0: a track asked for is still started, and turning the volume up makes it
    // heard without another play.
    KeyValueStore::getInstance()->setBoolForKey("bgm", false);
    KeyValueStore::getInstance()->flush();
    KivroCore* core = KivroCore::getInstance();
    auto* audio = SimpleAudioEngine::getInstance();
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);

    core->PlayBGM("BGM_Game.ogg", true);
    EXPECT_EQ(count(AudioRecord::MUSIC, AudioRecord::PLAY, "BGM_Game.ogg"), 1);
    EXPECT_EQ(audio->getCurrentMusic(), "BGM_Game.ogg");

    // The flag and its saving leave the volume and the track alone: the
    // settings screen sets the volume itself.
    core->setBgm(!core->isBgm());
    core->SaveConfig();
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(count(AudioRecord::MUSIC, AudioRecord::PLAY), 1);
    // The next start reads the setting back and sets the volume from it.
    EXPECT_TRUE(restart()->isBgm());
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
}

TEST_F(KivroCoreTest, PlayBGMComparesByText) {
    KivroCore* core = KivroCore::getInstance();
    std::string a = "BGM_Game.ogg", b = "BGM_Game.ogg";
    // Equal text in two separate buffers. A comparison of pointers would take the second request
    // for a new track and start the music over.
    ASSERT_NE(a.c_str(), b.c_str());
    core->PlayBGM(a.c_str(), true);
    core->PlayBGM(b.c_str(), true);
    EXPECT_EQ(count(AudioRecord::MUSIC, AudioRecord::PLAY), 1);
    EXPECT_EQ(count(AudioRecord::MUSIC, AudioRecord::PRELOAD, "BGM_Game.ogg"), 1);

    // A null name is ignored and leaves the current track playing.
    core->PlayBGM(nullptr, true);
    EXPECT_EQ(count(AudioRecord::MUSIC, AudioRecord::PLAY), 1);

    core->PlayBGM("bgm_Ending_Normal.ogg", false);
    EXPECT_EQ(count(AudioRecord::MUSIC, AudioRecord::PLAY, "bgm_Ending_Normal.ogg"), 1);
    EXPECT_EQ(SimpleAudioEngine::getInstance()->getCurrentMusic(), "bgm_Ending_Normal.ogg");
    // Back to the first track: it is not the current one any more, so it starts again.
    core->PlayBGM("BGM_Game.ogg", true);
    EXPECT_EQ(count(AudioRecord::MUSIC, AudioRecord::PLAY, "BGM_Game.ogg"), 2);
}

TEST_F(KivroCoreTest, EffectsFollowTheirSetting) {
    KivroCore* core = KivroCore::getInstance();
    core->PlaySE("SE_Tap_Fix.ogg");
    ASSERT_EQ(count(AudioRecord::EFFECT, AudioRecord::PLAY, "SE_Tap_Fix.ogg"), 1);
    for (auto& r : SimpleAudioEngine::getInstance()->getRecords()) {
        // The log holds music records too, and those may loop; only effects must play once with
        // neutral pitch, pan and gain.
        if (r.kind != AudioRecord::EFFECT) continue;
        EXPECT_FALSE(r.loop);
        EXPECT_EQ(r.pitch, 1.0f);
        EXPECT_EQ(r.pan, 0.0f);
        EXPECT_EQ(r.gain, 1.0f);
    }
    core->setSe(false);
    core->PlaySE("SE_Tap_Fix.ogg");
    // Counts any file, so it still finds just the play from before the setting went off.
    EXPECT_EQ(count(AudioRecord::EFFECT, AudioRecord::PLAY), 1);
}

TEST_F(KivroCoreTest, GameManagerSoundGoesThroughTheCore) {
    GameMan* gm = startGame();
    gm->PlayBGM("BGM_Game.ogg");
    gm->PlayBGM("BGM_Game.ogg");
    // Counts music starts of any track in the log, so the repeated request must not add a second
    // one, and neither may a different track.
    int plays = 0;
    for (auto& r : SimpleAudioEngine::getInstance()->getRecords())
        if (r.kind == AudioRecord::MUSIC && r.op == AudioRecord::PLAY) {
            ++plays;
            // The manager's call names no loop flag; the core must still be asked for a looping
            // track.
            EXPECT_TRUE(r.loop);
        }
    EXPECT_EQ(plays, 1);
    KivroCore::getInstance()->setSe(false);
    gm->PlaySE("SE_CoinCount.ogg");
    EXPECT_EQ(count(AudioRecord::EFFECT, AudioRecord::PLAY), 0);
}
