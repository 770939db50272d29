/*
 * Holds the player's settings in memory and applies the sound ones to the audio engine. The
 * constructor reads them from the store and sets the music volume from them; afterwards the memory
 * copy counts, and SaveConfig() writes it back. Effects are checked against their setting at each
 * PlaySE(), while music started with its setting off still plays, at volume 0.
 */
#include "KivroCore.h"

#include "Util.h"

#include "engine/Audio.h"
#include "engine/KeyValueStore.h"

namespace kivro {

KivroCore* KivroCore::_instance = nullptr;

KivroCore* KivroCore::getInstance() {
    if (!_instance) _instance = new KivroCore();
    return _instance;
}

void KivroCore::destroyInstance() {
    delete _instance;
    // Cleared so that the next getInstance() builds a new object instead of returning the deleted
    // one.
    _instance = nullptr;
}

KivroCore::KivroCore() {
    _currentMusic.clear();
    _adBannerHeight = Util::getAdBannerHeight();
    LoadConfig();
    // Needs LoadConfig() to have run, since the volume follows the stored setting.
    engine::SimpleAudioEngine::getInstance()->setBackgroundMusicVolume(_bgm ? 1.0f : 0.0f);
}

void KivroCore::LoadConfig() {
    auto* store = engine::KeyValueStore::getInstance();
    // A setting that was never saved counts as on.
    _bgm = store->getBoolForKey("bgm", true);
    _se = store->getBoolForKey("se", true);
    _push = store->getBoolForKey("push", true);
}

void KivroCore::SaveConfig() {
    auto* store = engine::KeyValueStore::getInstance();
    store->setBoolForKey("bgm", _bgm);
    store->setBoolForKey("se", _se);
    store->setBoolForKey("push", _push);
    // The store holds writes until a flush; settings should not wait for the next save.
    store->flush();
}

void KivroCore::PlaySE(const char* name) {
    if (!_se || !name) return;
    engine::SimpleAudioEngine::getInstance()->playEffect(name, false, 1.0f, 0.0f, 1.0f);
}

void KivroCore::PlayBGM(const char* name, bool loop) {
    if (!name) return;
    // Compared by text: the same track asked for again keeps playing.
    if (!_currentMusic.empty() && _currentMusic == name) return;
    _currentMusic = name;
    auto* audio = engine::SimpleAudioEngine::getInstance();
    audio->preloadBackgroundMusic(name);
    audio->playBackgroundMusic(name, loop);
}

} // namespace kivro
