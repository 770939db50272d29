/*
 * Plays music and sound effects through SDL_mixer and logs play, stop, volume and similar requests
 * as AudioRecords. The device is opened by the first call that needs it, through ensureDevice;
 * when that fails, requests are still recorded and music state is still tracked, so callers see
 * the same behaviour without sound. A file name is resolved to a full path, which keys the caches
 * of decoded music and effects, and an effect may then pass through a resampled copy before it
 * gets a channel. Two arrays indexed by channel remember the id and the gain of the effect last
 * started there, which is how stopEffect and setEffectsVolume find their targets.
 */
#include "engine/Audio.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace engine {

namespace {

const char* const TAG = "Audio";
const int CHANNELS = 32;
// Once the log is this long, record drops the oldest entry for each new one.
const size_t MAX_RECORDS = 1024;
// Limit on resampled copies kept by pitchedChunk; the unpitched chunks in _chunks are not counted.
const size_t MAX_PITCHED = 16;
// Both ends are accepted. The lower bound also keeps the divisor in resample at 25 or more.
const float MIN_PITCH = 0.25f, MAX_PITCH = 4.0f;

// Created by getInstance and deleted by end; a getInstance after end builds a fresh engine with
// empty caches.
SimpleAudioEngine* g_instance = nullptr;

float clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
// Adding 0.5 before the cast rounds to the nearest step: with a maximum of 128, 0.7 gives 89.6 +
// 0.5, cut to 90. Out-of-range input is clamped first.
int mixVolume(float v) {
    return int(clamp01(v) * MIX_MAX_VOLUME + 0.5f);
}

// Null stands for requests without a file, such as stop or pause, and is stored as an empty
// string. The fields not set here are filled in by the caller.
AudioRecord entry(AudioRecord::Kind kind, AudioRecord::Op op, float volume, const char* file = nullptr) {
    AudioRecord r;
    r.kind = kind;
    r.op = op;
    r.volume = volume;
    r.file = file ? file : "";
    return r;
}

// One sample of the mixer's format, as -1..1 (or the integer range for 32-bit).
double readSample(const Uint8* p, SDL_AudioFormat fmt) {
    // The bytes are gathered into a Uint32 by the format's own byte order, so the result does not
    // depend on the byte order of the machine.
    int bytes = SDL_AUDIO_BITSIZE(fmt) / 8;
    Uint32 raw = 0;
    for (int i = 0; i < bytes; ++i) {
        int shift = SDL_AUDIO_ISBIGENDIAN(fmt) ? (bytes - 1 - i) * 8 : i * 8;
        raw |= Uint32(p[i]) << shift;
    }
    if (SDL_AUDIO_ISFLOAT(fmt)) {
        float f;
        std::memcpy(&f, &raw, 4);
        return f;
    }
    // Unsigned formats are shifted so that silence is 0: an unsigned 8-bit 128 reads as 0 and 200
    // as 72. Without the shift, interpolation would still work, but writeSample adds the same
    // offset back and must stay its mirror.
    if (bytes == 1) return SDL_AUDIO_ISSIGNED(fmt) ? double(Sint8(raw)) : double(raw) - 128;
    if (bytes == 2) return SDL_AUDIO_ISSIGNED(fmt) ? double(Sint16(raw)) : double(raw) - 32768;
    return double(Sint32(raw));
}

// The inverse of readSample: the same units go in, and unsigned formats get their midpoint added
// again, so 72 becomes 200 in unsigned 8-bit.
void writeSample(Uint8* p, SDL_AudioFormat fmt, double v) {
    int bytes = SDL_AUDIO_BITSIZE(fmt) / 8;
    Uint32 raw;
    if (SDL_AUDIO_ISFLOAT(fmt)) {
        auto f = float(v);
        std::memcpy(&raw, &f, 4);
    } else {
        // Interpolating between two samples stays within their range; rounding is all that is left.
        double r = std::floor(v + 0.5);
        if (bytes == 1)
            raw = SDL_AUDIO_ISSIGNED(fmt) ? Uint32(Uint8(Sint8(r))) : Uint32(r + 128);
        else if (bytes == 2)
            raw = SDL_AUDIO_ISSIGNED(fmt) ? Uint32(Uint16(Sint16(r))) : Uint32(r + 32768);
        else
            raw = Uint32(Sint32(std::max(-2147483648.0, std::min(2147483647.0, r))));
    }
    for (int i = 0; i < bytes; ++i) {
        int shift = SDL_AUDIO_ISBIGENDIAN(fmt) ? (bytes - 1 - i) * 8 : i * 8;
        p[i] = Uint8(raw >> shift);
    }
}

// A copy of chunk played `hundredths`/100 times as fast (and as high), by linear
// interpolation between frames; nullptr when the mixer's format is unknown.
Mix_Chunk* resample(const Mix_Chunk* chunk, int hundredths) {
    int rate = 0, channels = 0;
    Uint16 fmt = 0;
    // The chunk was converted to the device's format when it was loaded, so that format describes
    // its bytes. Mix_QuerySpec gives 0 while no device is open.
    if (!Mix_QuerySpec(&rate, &fmt, &channels) || channels <= 0) return nullptr;
    int sampleBytes = SDL_AUDIO_BITSIZE(fmt) / 8;
    if (sampleBytes != 1 && sampleBytes != 2 && sampleBytes != 4) return nullptr;
    auto frameBytes = size_t(sampleBytes) * size_t(channels);
    // Counted in whole frames, one sample per channel; a trailing partial frame is left out.
    size_t in = chunk->alen / frameBytes;
    if (in == 0) return nullptr;
    // A higher pitch needs fewer frames: 1000 frames at 200 give 500, at 50 they give 2000. At
    // least one frame is kept so a very short sound does not become empty.
    size_t out = std::max<size_t>(1, in * 100 / size_t(hundredths));
    auto* buf = static_cast<Uint8*>(SDL_malloc(out * frameBytes));
    if (!buf) return nullptr;
    for (size_t i = 0; i < out; ++i) {
        // Integer positions keep whole-number pitches sample-exact.
        size_t pos = i * size_t(hundredths);
        // The position is in hundredths of a source frame. At 150, output frame 3 has pos 450, so
        // it lies halfway between source frames 4 and 5. Both indexes are held at the last frame,
        // which is repeated when there is no next one.
        size_t i0 = std::min(pos / 100, in - 1);
        size_t i1 = std::min(i0 + 1, in - 1);
        double f = double(pos % 100) / 100.0;
        for (int c = 0; c < channels; ++c) {
            size_t off = size_t(c) * size_t(sampleBytes);
            double a = readSample(chunk->abuf + i0 * frameBytes + off, fmt);
            double b = readSample(chunk->abuf + i1 * frameBytes + off, fmt);
            writeSample(buf + i * frameBytes + off, fmt, f == 0 ? a : a + (b - a) * f);
        }
    }
    // The chunk refers to buf without copying it, so buf must live as long as the chunk and is
    // freed here only on failure. It comes from SDL_malloc because Mix_FreeChunk releases it with
    // SDL's own allocator.
    Mix_Chunk* copy = Mix_QuickLoad_RAW(buf, Uint32(out * frameBytes));
    if (!copy) {
        SDL_free(buf);
        return nullptr;
    }
    copy->allocated = 1; // Mix_FreeChunk frees the samples too
    copy->volume = chunk->volume;
    return copy;
}

} // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (!g_instance) g_instance = new SimpleAudioEngine();
    return g_instance;
}

void SimpleAudioEngine::end() {
    delete g_instance;
    g_instance = nullptr;
}

SimpleAudioEngine::~SimpleAudioEngine() {
    // Waits for each background decode and moves its chunk into _chunks, so the loop below frees
    // it and no worker is still using the mixer when it closes. A path is never in both maps, so
    // no chunk is lost to a duplicate key.
    for (auto& [path, pending] : _decoding)
        if (Mix_Chunk* c = pending.get().chunk) _chunks.emplace(path, c);
    if (_device == DeviceState::OPEN) {
        // Playback stops before any sample data is freed, and the data is freed before the device
        // closes.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [key, pitched] : _pitched)
            Mix_FreeChunk(pitched.chunk);
        for (auto& [path, chunk] : _chunks)
            Mix_FreeChunk(chunk);
        for (auto& [path, music] : _music)
            Mix_FreeMusic(music);
        Mix_CloseAudio();
        Mix_Quit();
    }
    // Only an audio subsystem started by ensureDevice is shut down; one that was already running
    // belongs to the host program.
    if (_ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SimpleAudioEngine::hasDevice() {
    return ensureDevice();
}

// Tries to open the device once and remembers the outcome.
bool SimpleAudioEngine::ensureDevice() {
    if (_device != DeviceState::UNTRIED) return _device == DeviceState::OPEN;
    // Set before the attempt, so each early return below leaves NONE behind and later calls
    // neither retry nor log again.
    _device = DeviceState::NONE;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logTagged(TAG, "no audio device (%s): sound is off", SDL_GetError());
            return false;
        }
        _ownsSubsystem = true;
    }
    // Missing OGG support is only logged, since other formats can still play.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        logTagged(TAG, "OGG decoding unavailable (%s)", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logTagged(TAG, "no audio device (%s): sound is off", Mix_GetError());
        Mix_Quit();
        return false;
    }
    Mix_AllocateChannels(CHANNELS);
    // These arrays must have one slot per mixer channel. Id 0 means that no effect can be stopped
    // through that slot.
    _channelIds.assign(CHANNELS, 0);
    _channelGain.assign(CHANNELS, 1.0f);
    // The volume may have been set before there was a device; this applies the remembered value.
    Mix_VolumeMusic(mixVolume(_musicVolume));
    _device = DeviceState::OPEN;
    return true;
}

// Returns an empty path for a null or unknown file, after logging it. Callers take the empty path
// as "not found".
std::string SimpleAudioEngine::resolve(const char* file, const char* what) {
    std::string path = file ? FileUtils::getInstance()->fullPathForFilename(file) : "";
    if (path.empty()) logTagged(TAG, "%s not found: %s", what, file ? file : "(null)");
    return path;
}

// Returns the cached music or decodes and caches it. _music owns the result, so callers must not
// free it. A failure is not cached, and the next request tries again.
Mix_Music* SimpleAudioEngine::loadMusic(const std::string& path) {
    if (auto it = _music.find(path); it != _music.end()) return it->second;
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m) {
        logTagged(TAG, "cannot decode music %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    _music.emplace(path, m);
    return m;
}

// Runs on the caller's thread or on a prefetch worker, so it uses no member data.
SimpleAudioEngine::Decoded SimpleAudioEngine::decodeChunk(const std::string& path) {
    // Closed here: SDL_mixer leaks the stream of a file it cannot decode when told to close it.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    // The error text is copied on the thread that decoded, because another thread asking SDL later
    // would get its own text instead.
    return {c, c ? "" : Mix_GetError()};
}

// Looks in the cache, then among the background decodes, and decodes here only if neither has the
// path. _chunks owns what is returned.
Mix_Chunk* SimpleAudioEngine::loadChunk(const std::string& path) {
    if (auto it = _chunks.find(path); it != _chunks.end()) return it->second;
    Decoded d;
    if (auto pending = _decoding.find(path); pending != _decoding.end()) {
        // Blocks until the worker is done. The entry is removed even when decoding failed, so a
        // later request starts a new decode instead of reading a spent future.
        d = pending->second.get();
        _decoding.erase(pending);
    } else {
        d = decodeChunk(path);
    }
    if (!d.chunk) {
        logTagged(TAG, "cannot decode effect %s: %s", path.c_str(), d.error.c_str());
        return nullptr;
    }
    _chunks.emplace(path, d.chunk);
    return d.chunk;
}

// Starts decoding on another thread so that a later loadChunk finds the work done or under way. It
// adds no record, unlike preloadEffect.
void SimpleAudioEngine::prefetchEffect(const char* file) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A page without threads: loadChunk decodes it when asked.
    (void)file;
    return;
#endif
    std::string path = file ? FileUtils::getInstance()->fullPathForFilename(file) : "";
    // A missing file is reported when played.
    if (path.empty() || _chunks.count(path) || _decoding.count(path) || !ensureDevice()) return;
    try {
        // The worker gets its own copy of the path and hands the result back through the future;
        // only the calling thread touches the maps.
        _decoding.emplace(path, std::async(std::launch::async, [path] {
                              Decoded d = decodeChunk(path);
                              // SDL keeps its error text per thread; this one is not SDL's to clean up.
                              SDL_TLSCleanup();
                              return d;
                          }));
    } catch (const std::system_error& e) {
        // No thread could be started, so nothing was added to _decoding and loadChunk will decode
        // the file itself.
        logTagged(TAG, "cannot decode %s in the background: %s", file, e.what());
    }
}

bool SimpleAudioEngine::isPlaying(const Mix_Chunk* chunk) const {
    // Mix_GetChunk still names the last chunk of a finished channel, so Mix_Playing has to be
    // asked as well. A paused channel counts as playing.
    for (int ch = 0; ch < CHANNELS; ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) return true;
    return false;
}

// Gives the chunk to play at this pitch: the original at 100 or when resampling fails, otherwise a
// copy cached by path and pitch. Copies belong to _pitched and may be freed by a later call, so
// the result is for immediate use.
Mix_Chunk* SimpleAudioEngine::pitchedChunk(const std::string& path, Mix_Chunk* chunk, int hundredths) {
    if (hundredths == 100) return chunk;
    auto key = std::make_pair(path, hundredths);
    if (auto it = _pitched.find(key); it != _pitched.end()) {
        // _useCount serves as a clock: a higher lastUse means a more recent use.
        it->second.lastUse = ++_useCount;
        return it->second.chunk;
    }
    Mix_Chunk* copy = resample(chunk, hundredths);
    if (!copy) {
        logTagged(TAG, "cannot change the pitch of %s: played at 1", path.c_str());
        return chunk;
    }
    if (_pitched.size() >= MAX_PITCHED) {
        // The copy used longest ago goes, one that is silent if any: freeing a chunk stops it.
        auto victim = _pitched.end();
        bool victimPlays = true;
        for (auto it = _pitched.begin(); it != _pitched.end(); ++it) {
            bool plays = isPlaying(it->second.chunk);
            // Take A playing with lastUse 1, B silent with 5 and C silent with 3, met in that
            // order. A is taken first, B replaces it for being silent, and C replaces B for being
            // older, so C goes.
            if (victim == _pitched.end() || (victimPlays && !plays) ||
                (victimPlays == plays && it->second.lastUse < victim->second.lastUse)) {
                victim = it;
                victimPlays = plays;
            }
        }
        Mix_FreeChunk(victim->second.chunk);
        _pitched.erase(victim);
    }
    _pitched.emplace(key, Pitched{copy, ++_useCount});
    return copy;
}

void SimpleAudioEngine::record(AudioRecord r) {
    if (_records.size() >= MAX_RECORDS) _records.erase(_records.begin());
    _records.push_back(std::move(r));
}

// ---- music ----------------------------------------------------------------

void SimpleAudioEngine::preloadBackgroundMusic(const char* file) {
    AudioRecord r = entry(AudioRecord::MUSIC, AudioRecord::PRELOAD, _musicVolume, file);
    std::string path = resolve(file, "music");
    r.found = !path.empty();
    record(r);
    // The record is made before loading: found tells that the file exists, not that it can be
    // decoded.
    if (r.found && ensureDevice()) loadMusic(path);
}

void SimpleAudioEngine::playBackgroundMusic(const char* file, bool loop) {
    AudioRecord r = entry(AudioRecord::MUSIC, AudioRecord::PLAY, _musicVolume, file);
    r.loop = loop;
    std::string path = resolve(file, "music");
    r.found = !path.empty();
    record(r);
    if (!r.found) return;

    if (ensureDevice()) {
        // The new music is loaded before the old is halted, so a file that cannot be decoded
        // leaves the current music playing.
        Mix_Music* m = loadMusic(path);
        if (!m) return;
        Mix_HaltMusic();
        // For music the count is the number of plays, so 1 plays once; -1 repeats until halted.
        if (Mix_PlayMusic(m, loop ? -1 : 1) != 0) {
            logTagged(TAG, "cannot play music %s: %s", path.c_str(), Mix_GetError());
            return;
        }
        Mix_VolumeMusic(mixVolume(_musicVolume));
    }
    // Reached without a device too, so the state then reads as playing although nothing sounds.
    _musicFile = r.file;
    _musicPath = path;
    _musicLoop = loop;
    _musicState = MusicState::PLAYING;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    AudioRecord r = entry(AudioRecord::MUSIC, AudioRecord::STOP, _musicVolume);
    record(r);
    if (_device == DeviceState::OPEN) {
        Mix_HaltMusic();
        // With releaseData the music started last is also dropped from the cache, after the halt,
        // and must be decoded again to play. Without it the file stays loaded for a quick restart.
        if (releaseData) {
            if (auto it = _music.find(_musicPath); it != _music.end()) {
                Mix_FreeMusic(it->second);
                _music.erase(it);
            }
        }
    }
    _musicState = MusicState::STOPPED;
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    AudioRecord r = entry(AudioRecord::MUSIC, AudioRecord::PAUSE, _musicVolume);
    record(r);
    // The request is recorded either way, but only playing music can be paused; otherwise a later
    // resume would turn stopped music into playing.
    if (_musicState != MusicState::PLAYING) return;
    if (_device == DeviceState::OPEN) Mix_PauseMusic();
    _musicState = MusicState::PAUSED;
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    AudioRecord r = entry(AudioRecord::MUSIC, AudioRecord::RESUME, _musicVolume);
    record(r);
    if (_musicState != MusicState::PAUSED) return;
    if (_device == DeviceState::OPEN) Mix_ResumeMusic();
    _musicState = MusicState::PLAYING;
}

// With a device, the mixer tells whether unlooped music has run out. Without one there is no such
// end, so music counts as playing until it is paused or stopped.
bool SimpleAudioEngine::isBackgroundMusicPlaying() const {
    if (_musicState != MusicState::PLAYING) return false;
    // Music that was not looped ends by itself.
    return _device != DeviceState::OPEN || Mix_PlayingMusic();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped first, so the record holds the volume in effect. Without a device the value waits
    // for ensureDevice.
    _musicVolume = clamp01(volume);
    AudioRecord r = entry(AudioRecord::MUSIC, AudioRecord::VOLUME, _musicVolume);
    record(r);
    if (_device == DeviceState::OPEN) Mix_VolumeMusic(mixVolume(_musicVolume));
}

// ---- effects --------------------------------------------------------------

void SimpleAudioEngine::preloadEffect(const char* file) {
    AudioRecord r = entry(AudioRecord::EFFECT, AudioRecord::PRELOAD, _effectsVolume, file);
    std::string path = resolve(file, "effect");
    r.found = !path.empty();
    record(r);
    // Decodes before returning, or waits for a prefetch of the same file that is still running.
    if (r.found && ensureDevice()) loadChunk(path);
}

// Gain and overall volume multiply: 0.5 and 0.5 give 0.25, which is step 32 of 128.
void SimpleAudioEngine::applyEffectVolume(int channel, float gain) {
    Mix_Volume(channel, mixVolume(gain * _effectsVolume));
}

// Starts an effect and returns its id for stopEffect, or 0 when the file is missing, cannot be
// decoded or finds no free channel. Without a device a found file still gets an id.
unsigned SimpleAudioEngine::playEffect(const char* file, bool loop, float pitch, float pan, float gain) {
    AudioRecord r = entry(AudioRecord::EFFECT, AudioRecord::PLAY, _effectsVolume, file);
    r.loop = loop;
    r.pitch = pitch;
    r.pan = pan;
    r.gain = gain;
    std::string path = resolve(file, "effect");
    r.found = !path.empty();
    if (!r.found) {
        record(r);
        return 0;
    }
    int hundredths = 100;
    // NaN fails both comparisons and so takes the fallback to 1 as well. Rounding to hundredths
    // lets nearly equal pitches share one cached copy: 1.258 becomes 126.
    if (pitch >= MIN_PITCH && pitch <= MAX_PITCH) {
        hundredths = int(std::lround(pitch * 100));
    } else {
        logTagged(TAG, "effect pitch %g outside %g..%g, played at 1: %s", double(pitch), double(MIN_PITCH),
                  double(MAX_PITCH), r.file.c_str());
    }
    unsigned id = 0;
    if (!ensureDevice()) {
        id = _nextId++;
    } else if (Mix_Chunk* chunk = loadChunk(path)) {
        chunk = pitchedChunk(path, chunk, hundredths);
        // -1 picks the first free channel. For effects the count is of extra repeats, so 0 plays
        // once, unlike the music call.
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch >= 0 && ch < CHANNELS) {
            id = _nextId++;
            _channelIds[size_t(ch)] = id;
            // The gain is kept apart from the overall volume so that setEffectsVolume can work out
            // the channel's level again.
            _channelGain[size_t(ch)] = clamp01(gain);
            applyEffectVolume(ch, clamp01(gain));
            float p = std::max(-1.0f, std::min(1.0f, pan));
            // Panning lowers the far side and keeps the near side full: pan 0.5 gives left 127 and
            // right 255, pan -1 gives left 255 and right 0.
            auto left = Uint8(255 * (p <= 0 ? 1 : 1 - p));
            auto right = Uint8(255 * (p >= 0 ? 1 : 1 + p));
            // 255/255 also clears the panning left on a reused channel.
            Mix_SetPanning(ch, left, right);
        }
    }
    r.id = id;
    // Recorded last, unlike the other requests, because the id is known only now.
    record(r);
    return id;
}

void SimpleAudioEngine::stopEffect(unsigned id) {
    AudioRecord r = entry(AudioRecord::EFFECT, AudioRecord::STOP, _effectsVolume);
    r.id = id;
    record(r);
    // Id 0 must stop here: it marks unused slots, and the loop would halt each channel whose slot
    // holds it.
    if (_device != DeviceState::OPEN || id == 0) return;
    for (int ch = 0; ch < CHANNELS; ++ch) {
        // A channel that was reused since carries another id and is left alone.
        if (_channelIds[size_t(ch)] == id) {
            Mix_HaltChannel(ch);
            _channelIds[size_t(ch)] = 0;
        }
    }
}

void SimpleAudioEngine::stopAllEffects() {
    AudioRecord r = entry(AudioRecord::EFFECT, AudioRecord::STOP, _effectsVolume);
    record(r);
    if (_device != DeviceState::OPEN) return;
    Mix_HaltChannel(-1);
    // Clearing the ids makes a later stopEffect with an old id find nothing.
    std::fill(_channelIds.begin(), _channelIds.end(), 0);
}

void SimpleAudioEngine::pauseAllEffects() {
    AudioRecord r = entry(AudioRecord::EFFECT, AudioRecord::PAUSE, _effectsVolume);
    record(r);
    if (_device == DeviceState::OPEN) Mix_Pause(-1);
}

void SimpleAudioEngine::resumeAllEffects() {
    AudioRecord r = entry(AudioRecord::EFFECT, AudioRecord::RESUME, _effectsVolume);
    record(r);
    if (_device == DeviceState::OPEN) Mix_Resume(-1);
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    _effectsVolume = clamp01(volume);
    AudioRecord r = entry(AudioRecord::EFFECT, AudioRecord::VOLUME, _effectsVolume);
    record(r);
    if (_device != DeviceState::OPEN) return;
    // Levels are worked out from the stored gains, not from the channels' current volumes, so
    // going to 0 and back to 1 restores each effect's own loudness.
    for (int ch = 0; ch < CHANNELS; ++ch)
        applyEffectVolume(ch, _channelGain[size_t(ch)]);
}

} // namespace engine
