/*
 * Writes small sound files into a temporary folder, plays them through SimpleAudioEngine and
 * compares the outcome with three things: the engine's own records, the log lines, and the chunks
 * SDL_mixer really has on its channels. SetUp points FileUtils at the folder before it opens a new
 * engine, and TearDown undoes this in reverse. The pitch tests go through playTone, which leaves
 * one looped chunk playing; equal chunk pointers then mean a shared cached sound, and the sample
 * bytes show how it was resampled.
 */
#include "EngineFixture.h"

#include "engine/Audio.h"
#include "engine/FileUtils.h"

#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

using namespace engine;

namespace {

// A mono 16-bit sine tone.
void writeWav(const std::string& path, double seconds) {
    // The size fields follow from the sample count at two bytes each: 2.0 s gives n = 44100, so
    // 88200 bytes of data and a RIFF size of 36 + 88200 = 88236, the 36 being the header bytes
    // behind that field.
    const int rate = 22050;
    auto n = uint32_t(rate * seconds);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, one channel, the rate, bytes per second, bytes per
    // frame and bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(n * 2);
    for (uint32_t i = 0; i < n; ++i)
        u16(uint16_t(int16_t(8000 * std::sin(i * 0.06))));
}

class AudioTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = tempDir() + "/res";
        std::filesystem::create_directories(dir + "/sound");
        writeWav(dir + "/sound/tone.wav", 2.0);
        writeWav(dir + "/sound/short.wav", 0.05);
        FileUtils::getInstance()->setResourceRoot(dir);
        FileUtils::getInstance()->setSearchPaths({"sound"});
        // Closing first makes getInstance open a new engine, so the tests that count records start
        // from none.
        SimpleAudioEngine::end();
        audio = SimpleAudioEngine::getInstance();
    }
    void TearDown() override {
        SimpleAudioEngine::end();
        FileUtils::destroyInstance();
        EngineFixture::TearDown();
    }
    // The chunks the mixer plays now.
    static std::vector<Mix_Chunk*> playing() {
        std::vector<Mix_Chunk*> out;
        // -1 asks for the channel count without changing it. Mix_GetChunk also returns the last
        // chunk of a finished channel, so Mix_Playing has to filter first.
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
            if (Mix_Playing(ch)) out.push_back(Mix_GetChunk(ch));
        return out;
    }
    // Plays the long tone looped, alone, and returns the chunk the mixer was given.
    Mix_Chunk* playTone(float pitch) {
        // Stopping the rest first leaves a single busy channel, and looping keeps it busy while
        // the test reads the chunk. Each call therefore leaves two records, a stop and then a
        // play.
        audio->stopAllEffects();
        EXPECT_NE(audio->playEffect("tone.wav", true, pitch), 0u);
        auto now = playing();
        EXPECT_EQ(now.size(), 1u);
        return now.empty() ? nullptr : now[0];
    }
    static size_t frameBytes() {
        int rate = 0, channels = 0;
        Uint16 fmt = 0;
        Mix_QuerySpec(&rate, &fmt, &channels);
        return size_t(SDL_AUDIO_BITSIZE(fmt) / 8) * size_t(channels);
    }
    std::string dir;
    SimpleAudioEngine* audio = nullptr;
};

} // namespace

TEST_F(AudioTest, PlaysAndRecordsWhatItWasAskedFor) {
    ASSERT_TRUE(audio->hasDevice()) << "the dummy driver should open";
    audio->preloadBackgroundMusic("tone.wav");
    audio->setBackgroundMusicVolume(0.0f);
    audio->playBackgroundMusic("tone.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getCurrentMusic(), "tone.wav");
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setBackgroundMusicVolume(1.5f); // clamped
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);

    audio->setEffectsVolume(0.5f);
    unsigned a = audio->playEffect("short.wav", false, 1.2f, -0.5f, 0.8f);
    unsigned b = audio->playEffect("tone.wav", true);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    audio->stopEffect(b);

    using R = AudioRecord;
    // A record carries the volume in force after its operation: PRELOAD sees the initial 1, PLAY
    // the 0 set before it, and the request for 1.5 appears as 1. Operations without a file still
    // count as found, and asking whether music plays adds no record.
    struct Want {
        R::Kind kind;
        R::Op op;
        const char* file;
        bool loop;
        float volume;
    } want[] = {
        {R::MUSIC, R::PRELOAD, "tone.wav", false, 1.0f}, {R::MUSIC, R::VOLUME, "", false, 0.0f},
        {R::MUSIC, R::PLAY, "tone.wav", true, 0.0f},     {R::MUSIC, R::PAUSE, "", false, 0.0f},
        {R::MUSIC, R::RESUME, "", false, 0.0f},          {R::MUSIC, R::VOLUME, "", false, 1.0f},
        {R::EFFECT, R::VOLUME, "", false, 0.5f},         {R::EFFECT, R::PLAY, "short.wav", false, 0.5f},
        {R::EFFECT, R::PLAY, "tone.wav", true, 0.5f},    {R::EFFECT, R::STOP, "", false, 0.5f},
    };
    auto& got = audio->getRecords();
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].op, want[i].op);
        EXPECT_EQ(got[i].file, want[i].file);
        EXPECT_EQ(got[i].loop, want[i].loop);
        EXPECT_FLOAT_EQ(got[i].volume, want[i].volume);
        EXPECT_TRUE(got[i].found);
    }
    // Index 7 is the play of short.wav and 9 the stop, which names the id it ended.
    EXPECT_FLOAT_EQ(got[7].pitch, 1.2f);
    EXPECT_FLOAT_EQ(got[7].pan, -0.5f);
    EXPECT_FLOAT_EQ(got[7].gain, 0.8f);
    EXPECT_EQ(got[7].id, a);
    EXPECT_EQ(got[9].id, b);
    audio->clearRecords();
    EXPECT_TRUE(audio->getRecords().empty());
}

TEST_F(AudioTest, MissingFileLogsOnceAndPlaysNothing) {
    audio->playBackgroundMusic("tone.wav", true);
    _lines.clear();
    audio->playBackgroundMusic("nope.ogg", true);
    EXPECT_EQ(audio->playEffect("nope-se.ogg"), 0u);
    EXPECT_EQ(logLines().size(), 2u);
    EXPECT_TRUE(logged("nope.ogg"));
    EXPECT_TRUE(logged("nope-se.ogg"));
    // The track that played goes on.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getCurrentMusic(), "tone.wav");
    auto& got = audio->getRecords();
    ASSERT_GE(got.size(), 2u);
    // A failed request is still recorded, the music at size - 2 and the effect last.
    EXPECT_FALSE(got[got.size() - 2].found);
    EXPECT_FALSE(got.back().found);

    // A file that is there but is no sound.
    std::ofstream(dir + "/sound/bad.ogg") << "not a sound";
    _lines.clear();
    EXPECT_EQ(audio->playEffect("bad.ogg"), 0u);
    audio->playBackgroundMusic("bad.ogg", true);
    EXPECT_EQ(logLines().size(), 2u);
    EXPECT_TRUE(logged("cannot decode effect"));
    EXPECT_TRUE(logged("cannot decode music"));
    EXPECT_EQ(audio->getCurrentMusic(), "tone.wav");
}

TEST_F(AudioTest, MusicPlayedOnceEndsByItself) {
    audio->playBackgroundMusic("short.wav", false);
    // The bound only ends a hang; a busy machine may take its time.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (audio->isBackgroundMusicPlaying() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, OggFromTheEncoder) {
    if (std::system("command -v oggenc >/dev/null 2>&1") != 0) GTEST_SKIP() << "oggenc is not installed";
    std::string cmd = "oggenc -Q -o '" + dir + "/sound/tone.ogg' '" + dir + "/sound/tone.wav'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    audio->playBackgroundMusic("tone.ogg", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_NE(audio->playEffect("tone.ogg"), 0u);
    EXPECT_FALSE(logged("cannot"));
}

TEST_F(AudioTest, NoDeviceKeepsGoingSilently) {
    SimpleAudioEngine::end();
    const char* was = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer from getenv. The old value is put back
    // right after the engine opens, before the skip can leave the test.
    std::string saved = was ? was : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    audio = SimpleAudioEngine::getInstance();
    bool device = audio->hasDevice();
    if (was)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    if (device) GTEST_SKIP() << "audio was already set up by someone else in this process";

    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(logged("no audio device"));
    audio->playBackgroundMusic("tone.wav", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_NE(audio->playEffect("short.wav"), 0u);
    audio->stopAllEffects();
    // Play, pause, effect play and stop-all are recorded as with a device, and none of them adds a
    // log line.
    EXPECT_EQ(audio->getRecords().size(), 4u);
    EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(AudioTest, PitchPlaysAResampledCopy) {
    ASSERT_TRUE(audio->hasDevice());
    int rate = 0, channels = 0;
    Uint16 fmt = 0;
    Mix_QuerySpec(&rate, &fmt, &channels);
    // The sample lambda reads two-byte values, so another output format would make the comparison
    // meaningless.
    ASSERT_EQ(fmt, AUDIO_S16SYS);
    const size_t fb = frameBytes();
    Mix_Chunk* orig = playTone(1.0f);
    ASSERT_NE(orig, nullptr);
    const size_t n = orig->alen / fb;
    auto sample = [&](const Mix_Chunk* c, size_t frame, int channel) {
        Sint16 v;
        std::memcpy(&v, c->abuf + frame * fb + size_t(channel) * 2, 2);
        return int(v);
    };

    // Pitch is reckoned in hundredths with whole-number division: for n = 1000 and pitch 1.5 the
    // copy has 1000 * 100 / 150 = 666 frames.
    struct Case {
        float pitch;
        size_t frames;
    } cases[] = {{2.0f, n / 2}, {0.5f, n * 2}, {1.5f, n * 100 / 150}, {0.25f, n * 4}, {4.0f, n / 4}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        Mix_Chunk* got = playTone(c.pitch);
        ASSERT_NE(got, nullptr);
        ASSERT_NE(got, orig);
        EXPECT_EQ(got->alen % fb, 0u);
        EXPECT_EQ(got->alen / fb, c.frames);
        // Output frame i sits at input position i * pitch, between its two neighbours.
        for (size_t i = 0; i < c.frames; i += 97) {
            double pos = i * double(c.pitch);
            // Near the end both neighbours are held at the last input frame: at pitch 0.25 the
            // last output frame sits at n - 0.25, whose right neighbour would be n. The 0.51 below
            // allows for rounding to a whole sample.
            auto i0 = std::min(size_t(pos), n - 1), i1 = std::min(i0 + 1, n - 1);
            double f = pos - double(i0);
            for (int ch = 0; ch < channels; ++ch) {
                double want = sample(orig, i0, ch) * (1 - f) + sample(orig, i1, ch) * f;
                ASSERT_NEAR(sample(got, i, ch), want, 0.51) << "frame " << i;
            }
        }
    }
    // Whole-number pitches pick input frames exactly.
    Mix_Chunk* twice = playTone(2.0f);
    for (size_t i = 0; i < n / 2; ++i)
        ASSERT_EQ(std::memcmp(twice->abuf + i * fb, orig->abuf + 2 * i * fb, fb), 0) << "frame " << i;
}

TEST_F(AudioTest, PitchOneIsTheDecodedSoundAndCopiesAreCached) {
    ASSERT_TRUE(audio->hasDevice());
    Mix_Chunk* orig = playTone(1.0f);
    ASSERT_NE(orig, nullptr);
    // The same bytes as a plain decode of the file: no resampling on the way.
    Mix_Chunk* plain = Mix_LoadWAV((dir + "/sound/tone.wav").c_str());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(orig->alen, plain->alen);
    // Mix_LoadWAV converts to the device format too, so the bytes can be compared. The shorter
    // length bounds the comparison, because a failed length check above does not stop the test.
    EXPECT_EQ(std::memcmp(orig->abuf, plain->abuf, std::min(orig->alen, plain->alen)), 0);
    Mix_FreeChunk(plain);

    Mix_Chunk* high = playTone(2.0f);
    EXPECT_NE(high, orig);
    EXPECT_EQ(playTone(2.0f), high);
    // 2.004 rounds to 2.00 and 1.003 to 1.00, so the first finds the cached copy and the second
    // the decoded sound itself.
    EXPECT_EQ(playTone(2.004f), high) << "pitch is cached to the hundredth";
    EXPECT_EQ(playTone(1.003f), orig);
    EXPECT_EQ(playTone(1.0f), orig);

    // Two at once share the copy.
    audio->stopAllEffects();
    audio->playEffect("tone.wav", true, 2.0f);
    audio->playEffect("tone.wav", true, 2.0f);
    auto both = playing();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], high);
    EXPECT_EQ(both[1], high);

    // Many other pitches push old copies out of the cache, but not the one still playing.
    audio->stopAllEffects();
    unsigned looped = audio->playEffect("tone.wav", true, 0.75f);
    // The pitches run from 0.5 to 2.45 in steps of 0.05, and each sound is stopped at once,
    // leaving its copy free to be dropped while the looped one stays in use.
    for (int i = 0; i < 40; ++i) {
        unsigned id = audio->playEffect("short.wav", false, 0.5f + 0.05f * float(i));
        EXPECT_NE(id, 0u);
        audio->stopEffect(id);
    }
    auto left = playing();
    ASSERT_EQ(left.size(), 1u);
    // The length shows that the surviving chunk is still the 0.75 copy: n frames become n * 100 /
    // 75, so 900 would turn into 1200.
    EXPECT_EQ(left[0]->alen / frameBytes(), orig->alen / frameBytes() * 100 / 75);
    audio->stopEffect(looped);
    EXPECT_FALSE(logged("Audio"));
}

// An effect decoded on a helper thread plays the file's own sound and leaves
// no record of its own; one that cannot be decoded says so when played, and a
// decode still under way at the end is freed with the rest.
TEST_F(AudioTest, PrefetchedEffectPlaysTheFilesSound) {
    ASSERT_TRUE(audio->hasDevice());
    std::ofstream(dir + "/sound/bad.ogg") << "not a sound";
    audio->prefetchEffect("tone.wav");
    audio->prefetchEffect("bad.ogg");
    audio->prefetchEffect("nope.ogg");
    // Neither the undecodable nor the absent file is reported at this point; the complaint waits
    // for the play.
    EXPECT_TRUE(audio->getRecords().empty());
    EXPECT_TRUE(logLines().empty());
    Mix_Chunk* got = playTone(1.0f);
    ASSERT_NE(got, nullptr);
    Mix_Chunk* plain = Mix_LoadWAV((dir + "/sound/tone.wav").c_str());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(got->alen, plain->alen);
    EXPECT_EQ(std::memcmp(got->abuf, plain->abuf, std::min(got->alen, plain->alen)), 0);
    Mix_FreeChunk(plain);
    EXPECT_EQ(audio->getRecords().size(), 2u); // the stop and the play

    EXPECT_EQ(audio->playEffect("bad.ogg"), 0u);
    EXPECT_EQ(logLines().size(), 1u);
    EXPECT_TRUE(logged("cannot decode effect"));
    EXPECT_EQ(audio->playEffect("bad.ogg"), 0u);

    // The engine is closed right behind the request, so the decode may still be running. It is
    // opened again afterwards because audio would otherwise point to the closed engine.
    audio->prefetchEffect("short.wav");
    SimpleAudioEngine::end();
    audio = SimpleAudioEngine::getInstance();
}

TEST_F(AudioTest, PitchOutOfRangeLogsOnceAndPlaysAtOne) {
    ASSERT_TRUE(audio->hasDevice());
    Mix_Chunk* orig = playTone(1.0f);
    ASSERT_NE(orig, nullptr);
    // 0.25 and 4 are accepted as pitches in the resampling test, so 0.2 and 4.5 probe close
    // outside them. NaN needs its own entry because ordered comparisons with it are false, and a
    // test like p < low || p > high would let it through.
    const float bad[] = {0.0f,
                         -1.0f,
                         0.2f,
                         4.5f,
                         100.0f,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    for (float p : bad) {
        SCOPED_TRACE(p);
        _lines.clear();
        audio->clearRecords();
        EXPECT_EQ(playTone(p), orig);
        EXPECT_EQ(logLines().size(), 1u);
        EXPECT_TRUE(logged("pitch"));
        // The record keeps what was asked.
        auto& got = audio->getRecords();
        ASSERT_FALSE(got.empty());
        // NaN is not equal to itself, so EXPECT_EQ would fail here even with the right value.
        if (std::isnan(p))
            EXPECT_TRUE(std::isnan(got.back().pitch));
        else
            EXPECT_EQ(got.back().pitch, p);
    }
}
