// Background music and sound effects on SDL_mixer (OGG, WAV).
//
//   auto* audio = SimpleAudioEngine::getInstance();
//   audio->preloadBackgroundMusic("BGM_Stall.ogg");
//   audio->playBackgroundMusic("BGM_Stall.ogg", true);
//   unsigned id = audio->playEffect("SE_Tap_Fix.ogg");
//
// Names are found through FileUtils. The device opens on first use; with no
// audio device at all the engine logs one line and carries on silently, with
// the same state and records. A missing file logs one line and plays nothing.
// Every request is recorded (getRecords()) so tests can check what was asked
// for; the list holds the most recent 1024 entries.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct AudioRecord {
    enum Kind { MUSIC, EFFECT };
    enum Op { PRELOAD, PLAY, STOP, PAUSE, RESUME, VOLUME };
    Kind kind = MUSIC;
    Op op = PLAY;
    std::string file;  // as asked; empty for STOP/PAUSE/RESUME/VOLUME of music
    bool found = true; // the file was found (PRELOAD, PLAY)
    bool loop = false;
    float volume = 1.0f; // music or effects volume in force (VOLUME: the new one)
    float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
    unsigned id = 0; // effect id (PLAY, STOP of an effect)
};

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Stops everything, frees the sounds and closes the device.
    static void end();

    void preloadBackgroundMusic(const char* file);
    // Replaces the music that plays.
    void playBackgroundMusic(const char* file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True while music plays and is not paused.
    bool isBackgroundMusicPlaying() const;
    // 0..1; applies at once to music that plays.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return _musicVolume; }

    void preloadEffect(const char* file);
    // Decodes the effect on a helper thread (opening the device here), so
    // that a later play or preload only waits for what is left; records
    // nothing. Without threads it does nothing.
    void prefetchEffect(const char* file);
    // pitch 0.25..4 plays that many times faster and higher (a resampled copy,
    // cached); other values log once and play at 1;
    // pan -1 (left) .. 1 (right); gain 0..1 on top of the effects volume.
    // Returns the effect's id (also when silent for want of a device), 0 when
    // the file is missing or cannot be decoded.
    unsigned playEffect(const char* file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return _effectsVolume; }

    // False when no device could be opened (sound is then silent).
    bool hasDevice();

    const std::vector<AudioRecord>& getRecords() const { return _records; }
    void clearRecords() { _records.clear(); }
    // The last music asked to play; "" before any.
    const std::string& getCurrentMusic() const { return _musicFile; }

private:
    SimpleAudioEngine() = default;
    ~SimpleAudioEngine();
    bool ensureDevice();
    std::string resolve(const char* file, const char* what);
    Mix_Music* loadMusic(const std::string& path);
    Mix_Chunk* loadChunk(const std::string& path);
    struct Decoded {
        Mix_Chunk* chunk = nullptr;
        std::string error; // the decoder's, when chunk is null
    };
    static Decoded decodeChunk(const std::string& path);
    // The chunk to play for pitch in hundredths (100: the decoded chunk itself).
    Mix_Chunk* pitchedChunk(const std::string& path, Mix_Chunk* chunk, int hundredths);
    bool isPlaying(const Mix_Chunk* chunk) const;
    void record(AudioRecord r);
    void applyEffectVolume(int channel, float gain);

    enum class DeviceState { UNTRIED, OPEN, NONE };
    DeviceState _device = DeviceState::UNTRIED;
    bool _ownsSubsystem = false;

    std::map<std::string, Mix_Music*> _music; // by full path
    std::map<std::string, Mix_Chunk*> _chunks;
    // Decodes under way, by full path.
    std::map<std::string, std::future<Decoded>> _decoding;
    struct Pitched {
        Mix_Chunk* chunk = nullptr;
        unsigned long long lastUse = 0;
    };
    // Resampled copies by (full path, pitch in hundredths), at most a few.
    std::map<std::pair<std::string, int>, Pitched> _pitched;
    unsigned long long _useCount = 0;
    std::string _musicFile;
    std::string _musicPath;
    enum class MusicState { STOPPED, PLAYING, PAUSED };
    MusicState _musicState = MusicState::STOPPED;
    bool _musicLoop = false;
    float _musicVolume = 1.0f;
    float _effectsVolume = 1.0f;

    unsigned _nextId = 1;
    std::vector<unsigned> _channelIds; // effect id playing on each channel
    std::vector<float> _channelGain;
    std::vector<AudioRecord> _records;
};

} // namespace engine
