#ifndef KIVRO_CORE_H
#define KIVRO_CORE_H

// The framework's core object: the player's three settings (music, sound
// effects, notifications) kept in the key-value store under "bgm", "se" and
// "push", and sound played with those settings applied. Created by the first
// getInstance() and kept until the process ends.
//
//   auto* core = kivro::KivroCore::getInstance();
//   core->PlayBGM("BGM_Game.ogg", true);      // a track already playing goes on
//   core->setSe(false); core->SaveConfig();   // setters change memory only

#include <string>

namespace kivro {

class KivroCore {
public:
    static KivroCore* getInstance();

    void LoadConfig();
    void SaveConfig();

    bool isBgm() const { return _bgm; }
    bool isSe() const { return _se; }
    bool isPush() const { return _push; }
    void setBgm(bool on) { _bgm = on; }
    void setSe(bool on) { _se = on; }
    void setPush(bool on) { _push = on; }

    void PlaySE(const char* name);
    void PlayBGM(const char* name, bool loop);

    // Frame pixels; divide by the GL view's vertical scale for design units.
    float getAdBannerHeight() const { return _adBannerHeight; }
    void* getAdInterstitialpContoller() const { return _interstitial; }

    // Forgets the instance so the next getInstance() reads the store again; for tests.
    static void destroyInstance();

private:
    KivroCore();

    static KivroCore* _instance;

    void* _interstitial = nullptr;
    float _adBannerHeight = 0;
    bool _bgm = true;
    bool _se = true;
    bool _push = true;
    std::string _currentMusic;
};

} // namespace kivro

#endif
