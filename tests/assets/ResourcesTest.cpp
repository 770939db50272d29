// Every resource of the manifest is where the game looks for it, decodes, and
// has the size and the cells the game cuts out of it; sounds are short, loud
// enough, unclipped and loop without a jump; the font carries the game's text.
#include "AssetManifest.h"

#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using assets::Entry;

// Where a picture must lie. The lookup test compares against this path, and the sheet test loads
// from it directly, without the engine.
std::string hdpiPath(const std::string& name) {
    return std::string(ODEN_RESOURCE_DIR) + "/drawable/hdpi/" + name;
}

// A cell in pixels, with y counted downwards from the sheet's top row, as SDL stores a surface.
struct Rect {
    int x, y, w, h;
};

// The cells the game cuts from its sheets, by the same formulas the game uses.
std::map<std::string, std::vector<Rect>> sheetCells() {
    std::map<std::string, std::vector<Rect>> cells;
    // On three of these sheets the 18 cells form groups of six, each three across and two down.
    // Cell 10 is in the second group, second column, second row: x is 13 + 544 + 176 = 733 and y
    // is 13 + 232 = 245. On od2_01 they form one plain grid of three columns and six rows without
    // gaps.
    for (int i = 0; i < 18; ++i) {
        Rect siire{13 + 544 * (i / 6) + 176 * (i % 3), 13 + 232 * ((i % 6) / 3), 166, 214};
        cells["oden/od0_01.png"].push_back(siire);
        cells["oden/od0_02.png"].push_back(siire);
        cells["oden/od2_01.png"].push_back({8 + 200 * (i % 3), 8 + 200 * (i / 3), 200, 200});
        cells["oden/od3.png"].push_back(
            {16 + 424 * (i / 6) + 136 * (i % 3), 16 + 152 * ((i % 6) / 3), 120, 120});
    }
    // Three sheets, each with a row for every g and a column for every level. For g 2 and level 3
    // the cell starts at x 16 + 864 = 880 and y 16 + 608 = 624. The steps are larger than the
    // cells, which leaves gaps of 16 across and 64 down that must stay empty.
    for (int s = 0; s < 3; ++s)
        for (int g = 0; g < 4; ++g)
            for (int level = 0; level < 4; ++level)
                cells["chara/ch2_0" + std::to_string(s + 1) + ".png"].push_back(
                    {16 + 288 * level, 16 + 304 * g, 272, 240});
    for (int g = 0; g < 12; ++g)
        cells["chara/ch4.png"].push_back({80 * (g % 6), 80 * (g / 6), 80, 80});
    // Digits stand side by side in one row, so the 7 starts at x 147 on the first sheet and at 112
    // on the second.
    for (int d = 0; d < 10; ++d) {
        cells["system/number01.png"].push_back({21 * d, 0, 21, 32});
        cells["system/number02.png"].push_back({16 * d, 0, 16, 28});
    }
    for (int band = 0; band < 4; ++band)
        cells["system/level.png"].push_back({0, 40 * band, 224, 40});
    return cells;
}

// Holds SDL_image open for the whole suite and gives the tests direct access to pixels through
// load and alphaAt.
class Pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG); }
    static void TearDownTestSuite() { IMG_Quit(); }

    // Returns null when the file cannot be read or converted; otherwise the caller must free the
    // surface.
    static SDL_Surface* load(const std::string& path) {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw) return nullptr;
        // This format stores the bytes as red, green, blue, alpha on any byte order, and alphaAt
        // relies on that for its offset of 3.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        return rgba;
    }
    static uint8_t alphaAt(SDL_Surface* s, int x, int y) {
        // Rows are stepped by pitch, in bytes, because a row may be padded beyond four bytes a
        // pixel.
        return static_cast<uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
    }
};

TEST_F(Pictures, EveryNameResolvesThroughTheGameLookupAndHasItsSize) {
    auto* fu = assets::gameLookup();
    int count = 0;
    for (const Entry& e : assets::readManifest()) {
        if (e.kind != "png") continue;
        ++count;
        std::string path = fu->fullPathForFilename(e.name);
        // Comparing the full path, not just whether something was found, also catches a file of
        // the same name picked up from another search directory.
        ASSERT_EQ(path, hdpiPath(e.name))
            << e.name << " is not found where the game looks (run tools/assets/generate)";
        // decoded by the engine's own loader, by name, as the game asks for it
        engine::Texture2D* t = engine::TextureCache::getInstance()->addImage(e.name);
        ASSERT_NE(t, nullptr) << e.name << " does not decode";
        EXPECT_EQ(t->getPixelsWide(), e.width) << e.name;
        EXPECT_EQ(t->getPixelsHigh(), e.height) << e.name;
        // Takes the picture out of the cache before the next one loads, so they do not all pile up
        // in memory.
        engine::TextureCache::getInstance()->removeTexture(t);
        // no frame loop here to drain the pool that holds the new texture
        engine::AutoreleasePool::getInstance()->clear();
    }
    // Without a lower bound, a manifest that is missing or cut short would pass with few pictures
    // checked or none.
    EXPECT_GT(count, 200);
    engine::TextureCache::destroyInstance();
}

TEST_F(Pictures, SheetsHoldSomethingInEveryCellAndNothingBetweenThem) {
    for (const auto& [name, cells] : sheetCells()) {
        SDL_Surface* s = load(hdpiPath(name));
        ASSERT_NE(s, nullptr) << name;
        // One byte for each pixel, row by row. The cells mark what they cover, and the stray count
        // below looks at whatever stayed 0.
        std::vector<uint8_t> inside(static_cast<size_t>(s->w) * s->h, 0);
        for (size_t k = 0; k < cells.size(); ++k) {
            const Rect& r = cells[k];
            // These must stop the test rather than just report, since the loop below would
            // otherwise read outside the surface.
            ASSERT_LE(r.x + r.w, s->w) << name << " cell " << k;
            ASSERT_LE(r.y + r.h, s->h) << name << " cell " << k;
            int opaque = 0;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) {
                    inside[static_cast<size_t>(y) * s->w + x] = 1;
                    if (alphaAt(s, x, y) > 128) ++opaque;
                }
            // More than a twentieth of the cell must be mostly opaque: for a cell of 120 by 120
            // that is over 720 of its 14400 pixels.
            EXPECT_GT(opaque, r.w * r.h / 20) << name << " cell " << k << " is (nearly) empty";
        }
        // Whatever lies outside the cells would never be shown: art there has
        // slipped out of its rectangle.
        int stray = 0;
        // Alpha up to 8 is let pass here, so a barely visible fringe does not count as art.
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                if (!inside[static_cast<size_t>(y) * s->w + x] && alphaAt(s, x, y) > 8) ++stray;
        EXPECT_EQ(stray, 0) << name << " has pixels outside its cells";
        SDL_FreeSurface(s);
    }
}

// A file the manifest no longer names (a renamed picture, say) would still be
// found by the game and hide the missing name.
TEST(ResourceTree, HoldsOnlyWhatTheManifestNames) {
    namespace fs = std::filesystem;
    const fs::path root(ODEN_RESOURCE_DIR);
    // The licence is no manifest entry, so it is put in by hand; any other extra file in these
    // folders fails the test.
    std::set<std::string> expected = {"custom-fonts/NotoSansCJKsc-Medium.LICENSE.txt"};
    for (const Entry& e : assets::readManifest()) {
        if (e.kind == "png") expected.insert("drawable/hdpi/" + e.name);
        if (e.kind == "ogg") expected.insert("sound/" + e.name);
        if (e.kind == "otf") expected.insert("custom-fonts/" + e.name);
    }
    for (const char* top : {"drawable", "sound", "custom-fonts", "txt"}) {
        // An absent folder is no error here, because this test looks only for surplus files.
        // Missing ones show up in the tests that resolve each name.
        if (!fs::exists(root / top)) continue;
        for (const auto& f : fs::recursive_directory_iterator(root / top)) {
            if (!f.is_regular_file()) continue;
            // The generic form uses forward slashes on every platform, like the names in the
            // expected set.
            EXPECT_TRUE(expected.count(f.path().lexically_relative(root).generic_string()))
                << f.path() << " is not in the manifest";
        }
    }
}

// ------------------------------------------------------------------ sounds

struct Pcm {
    std::vector<int16_t> samples; // interleaved stereo
    // Two samples make one stereo frame, so 88200 samples last one second. The rate is the one the
    // mixer is opened with below.
    double seconds() const { return samples.size() / 2.0 / 44100.0; }
};

// Opens the mixer once for the suite. Its output format is also the format decode returns, so the
// rate, sample type and channel count here must agree with Pcm and activeRms.
class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must be set before SDL_Init picks a driver; the dummy one lets the tests run on a
        // machine without a sound device.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    static bool decode(const std::string& path, Pcm& out) {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) return false;
        const auto* p = reinterpret_cast<const int16_t*>(chunk->abuf);
        // alen counts bytes and a sample has two. The samples are copied, so the chunk can be
        // freed right after.
        out.samples.assign(p, p + chunk->alen / 2);
        Mix_FreeChunk(chunk);
        return true;
    }
    // RMS in dBFS over the 10 ms frames that actually sound (as the generator measures it).
    static double activeRms(const Pcm& pcm) {
        // 441 frames are 10 ms at 44100 Hz, and with two channels that makes 882 samples. A
        // shorter rest at the end is dropped.
        const size_t win = 441 * 2;
        std::vector<double> frames;
        for (size_t i = 0; i + win <= pcm.samples.size(); i += win) {
            double acc = 0;
            for (size_t k = i; k < i + win; k += 2) {
                // Both channels are averaged to mono and scaled to the range from -1 to 1.
                double m = (pcm.samples[k] + pcm.samples[k + 1]) / 2.0 / 32768.0;
                acc += m * m;
            }
            frames.push_back(std::sqrt(acc / (win / 2)));
        }
        // Needs at least one full window. The caller makes sure of it by first asking for more
        // than 4410 samples, which fill five.
        double top = *std::max_element(frames.begin(), frames.end());
        double acc = 0;
        int n = 0;
        // Windows below 3 percent of the loudest, about 30 dB down, are left out, so pauses and
        // fading tails do not pull the average down.
        for (double f : frames)
            if (f > top * 0.03) acc += f * f, ++n;
        // Full scale is 0 dB, so an average of 0.1 comes out as -20.
        return 20 * std::log10(std::sqrt(acc / n));
    }
};

TEST_F(Sounds, EverySoundDecodesAndIsLoudnessMatched) {
    const std::map<std::string, double> target = {
        {"effect", -17.0}, {"jingle", -18.0}, {"voice", -17.0}, {"music", -21.0}};
    auto* fu = assets::gameLookup();
    int count = 0;
    for (const Entry& e : assets::readManifest()) {
        if (e.kind != "ogg") continue;
        ++count;
        std::string path = fu->fullPathForFilename(e.name);
        ASSERT_EQ(path, std::string(ODEN_RESOURCE_DIR) + "/sound/" + e.name) << e.name;
        Pcm pcm;
        ASSERT_TRUE(decode(path, pcm)) << e.name << ": " << Mix_GetError();
        ASSERT_GT(pcm.samples.size(), 4410u) << e.name;
        if (e.role == "effect") {
            EXPECT_LT(pcm.seconds(), 1.0) << e.name;
        } else if (e.role == "music") {
            EXPECT_GT(pcm.seconds(), 10.0) << e.name;
        } else {
            EXPECT_LT(pcm.seconds(), 2.5) << e.name;
        }
        // Within 2 dB either way, so an effect may lie between -19 and -15. A role that is not in
        // the table makes at() throw, so it cannot slip through.
        EXPECT_NEAR(activeRms(pcm), target.at(e.role), 2.0) << e.name;
        int peak = 0;
        for (int16_t v : pcm.samples)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_LT(peak, 32000) << e.name << " clips";
    }
    // An exact count, to be changed together with the manifest when a sound is added or removed.
    EXPECT_EQ(count, 15);
}

TEST_F(Sounds, MusicStreamsAndLoopsWithoutAJump) {
    auto* fu = assets::gameLookup();
    for (const Entry& e : assets::readManifest()) {
        if (e.kind != "ogg" || e.role != "music") continue;
        std::string path = fu->fullPathForFilename(e.name);
        // Opens the file as a music stream, a different way in from the chunk decoding below,
        // which is needed to get at the samples themselves.
        Mix_Music* mus = Mix_LoadMUS(path.c_str());
        EXPECT_NE(mus, nullptr) << e.name << ": " << Mix_GetError();
        if (mus) Mix_FreeMusic(mus);

        Pcm pcm;
        ASSERT_TRUE(decode(path, pcm)) << e.name;
        // The step from the last sample back to the first must look like any
        // other step of the piece, not like a click.
        for (int ch = 0; ch < 2; ++ch) {
            std::vector<int> steps;
            // Stepping by two stays within one channel, since left and right samples alternate.
            for (size_t i = ch + 2; i < pcm.samples.size(); i += 2)
                steps.push_back(std::abs(pcm.samples[i] - pcm.samples[i - 2]));
            // Only the element at the 99 percent mark has to be in its sorted place, so a full
            // sort is not needed. With 1000 steps it is the one at index 990, and a few extreme
            // steps do not raise the limit.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            int p99 = steps[steps.size() * 99 / 100];
            // Compares the channel's first sample with its last: with 1000 samples, channel 1
            // compares index 1 with index 999.
            int seam = std::abs(pcm.samples[ch] - pcm.samples[pcm.samples.size() - 2 + ch]);
            EXPECT_LE(seam, p99) << e.name << " channel " << ch;
        }
    }
}

// ------------------------------------------------------------------ font

TEST(Font, IsNotoSansCjkScMediumWithTheGameTextAndItsLicence) {
    auto* fu = assets::gameLookup();
    std::string path = fu->fullPathForFilename("NotoSansCJKsc-Medium.otf");
    ASSERT_EQ(path, std::string(ODEN_RESOURCE_DIR) + "/custom-fonts/NotoSansCJKsc-Medium.otf");
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    TTF_Font* font = TTF_OpenFont(path.c_str(), 30);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    // Reads the family name from inside the font, so another font saved under this file name is
    // noticed.
    EXPECT_NE(std::string(TTF_FontFaceFamilyName(font)).find("Noto Sans CJK SC"), std::string::npos)
        << TTF_FontFaceFamilyName(font);
    // A sample of characters is enough to notice a font cut down to too few glyphs; a missing one
    // is reported by its hexadecimal code.
    for (Uint32 ch :
         {0x6B22u, 0x8FCEu, 0x5149u, 0x4E34u, 0x5173u, 0x4E1Cu, 0x716Eu, 0x5143u, 0xFF01u, 0x3000u})
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, ch)) << std::hex << ch;
    TTF_CloseFont(font);
    TTF_Quit();

    std::ifstream lic(std::string(ODEN_RESOURCE_DIR) + "/custom-fonts/NotoSansCJKsc-Medium.LICENSE.txt");
    // A missing licence file gives an empty text, so the check below fails for that as well as for
    // wrong contents. The extra parentheses keep this from being read as a function declaration.
    std::string text((std::istreambuf_iterator<char>(lic)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("SIL OPEN FONT LICENSE"), std::string::npos);
}

} // namespace
